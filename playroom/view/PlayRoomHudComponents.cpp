/*
 * Registers the play room's HUD component classes with the engine's component registry, each under
 * a string equal to its class name.
 */
#include "playroom/view/PlayRoomHudComponents.h"

#include "platform/engine/Layout.h"
#include "playroom/view/CountdownAperture.h"
#include "playroom/view/PlayRoomHealth.h"
#include "playroom/view/PlayRoomResultNodes.h"
#include "playroom/view/PlayRoomReviveAlertContainer.h"
#include "playroom/view/PlayRoomTime.h"

namespace Korvo::Game::PlayRoom {

void RegisterPlayRoomHudComponents() {
    using Quorlin::Platform::ComponentRegistry;
    // Nothing ties the string to the template argument, so renaming a class does not change its
    // registered name.
    ComponentRegistry::Register<PlayRoomResultNodes>("PlayRoomResultNodes");
    ComponentRegistry::Register<PlayRoomHealth>("PlayRoomHealth");
    ComponentRegistry::Register<PlayRoomTime>("PlayRoomTime");
    ComponentRegistry::Register<PlayRoomReviveAlertContainer>("PlayRoomReviveAlertContainer");
    ComponentRegistry::Register<CountdownAperture>("CountdownAperture");
}

} // namespace Korvo::Game::PlayRoom

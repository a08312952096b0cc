/*
 * Ties each HUD component class to the name string under which the engine's registry knows it.
 */
#include "playroom/view/hud/PlayRoomHudComponents.h"

#include "platform/engine/Layout.h"
#include "playroom/view/hud/CountdownAperture.h"
#include "playroom/view/hud/HitErrorBar.h"
#include "playroom/view/hud/PlayRoomHealth.h"
#include "playroom/view/hud/PlayRoomLocalizedText.h"
#include "playroom/view/hud/PlayRoomResultNodes.h"
#include "playroom/view/hud/PlayRoomReviveAlertContainer.h"
#include "playroom/view/hud/PlayRoomStartPanel.h"
#include "playroom/view/hud/PlayRoomTime.h"

namespace Korvo::Game::PlayRoom {

// Has to run before a layout that names these types is loaded. Layouts go by the string and not by
// the C++ class, so changing a string means changing the layouts that use it, while a class can be
// renamed freely if its string stays. A new HUD component needs its own line here.
void RegisterPlayRoomHudComponents() {
    using Quorlin::Platform::ComponentRegistry;
    ComponentRegistry::Register<PlayRoomResultNodes>("PlayRoomResultNodes");
    ComponentRegistry::Register<PlayRoomHealth>("PlayRoomHealth");
    ComponentRegistry::Register<PlayRoomTime>("PlayRoomTime");
    ComponentRegistry::Register<PlayRoomReviveAlertContainer>("PlayRoomReviveAlertContainer");
    ComponentRegistry::Register<CountdownAperture>("CountdownAperture");
    ComponentRegistry::Register<PlayRoomStartPanel>("PlayRoomStartPanel");
    ComponentRegistry::Register<PlayRoomLocalizedText>("PlayRoomLocalizedText");
    ComponentRegistry::Register<HitErrorBar>("HitErrorBar");
}

} // namespace Korvo::Game::PlayRoom

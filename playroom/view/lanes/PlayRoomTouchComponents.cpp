/*
 * Binds each lane input class to the name a layout uses for it; these strings have to keep
 * matching the layouts even if a class is renamed.
 */
#include "playroom/view/lanes/PlayRoomTouchComponents.h"

#include "platform/engine/Layout.h"
#include "playroom/view/lanes/PlayRoomLeanTouches.h"
#include "playroom/view/lanes/PlayRoomTouches.h"

namespace Korvo::Game {

void RegisterPlayRoomTouchComponents() {
    using Quorlin::Platform::ComponentRegistry;
    ComponentRegistry::Register<PlayRoomLeanTouches>("PlayRoomLeanTouches");
    ComponentRegistry::Register<PlayRoomTouches>("PlayRoomTouches");
    ComponentRegistry::Register<PlayRoomTouchButton>("PlayRoomTouchButton");
}

} // namespace Korvo::Game

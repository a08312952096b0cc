#pragma once
// Makes the play room's touch components known to the layout loader under their class names.
namespace Korvo::Game {

// "PlayRoomLeanTouches", "PlayRoomTouches", "PlayRoomTouchButton". Safe to call more than once.
void RegisterPlayRoomTouchComponents();

} // namespace Korvo::Game

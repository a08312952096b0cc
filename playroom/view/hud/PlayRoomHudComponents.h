#pragma once
// Makes the HUD components known to the layout loader under their class names, so the play
// room scene can name them. Safe to call more than once.
namespace Korvo::Game::PlayRoom {

void RegisterPlayRoomHudComponents();

} // namespace Korvo::Game::PlayRoom

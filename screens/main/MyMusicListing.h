#pragma once
// After My music changed (a song added or removed): the catalogue joins the store again, and the
// main list on screen, when there is one, builds its categories and rows from it at once, so the
// "My music" category comes with the first song and goes with the last.
namespace Korvo::Game {

void RelistMyMusic();

} // namespace Korvo::Game

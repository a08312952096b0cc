#pragma once
// Moments of the game a scripted run can stop at (`--quit-at NAME`, a developer aid): the run
// then ends through the same shutdown as a closed window, in exactly that state. The shutdown
// tests use it to end the real program in every scene.
//
//   loading    the loading scene is active
//   start      the play room's start panel is open (the room waits for the player)
//   countdown  the play room's countdown is running (before the play, or after a pause)
//   playing    the play room is playing: not paused, no countdown, the music clock past 0
//   paused     the pause screen is open
//   revive     the revive offer (its countdown or its alert) is open
//   mainroom   the main list ("MainRoom") is active
//   ad         an advertisement's card is on screen (the window's house ads)
//   songs      the main list shows the songs of the loaded catalogue
#include <optional>
#include <string_view>

namespace Quorlin::Play {

enum class PlayMoment { Loading, Start, Countdown, Playing, Paused, Revive, MainRoom, Settings, Ad, Songs };

std::optional<PlayMoment> ParsePlayMoment(std::string_view name);
// "loading, start, countdown, playing, paused, revive, mainroom, settings, ad, songs" (for error messages).
const char* PlayMomentNames();

// Whether the game is at `moment` now (main thread, between frames or inside one).
bool IsAtPlayMoment(PlayMoment moment);

} // namespace Quorlin::Play

#pragma once
// What a push view's buttons start for a song, the way the main list starts a row: a locked
// song (unlock type 1, not unlocked) goes through a rewarded advertisement and the server's
// unlock report before it plays; any other song plays its first difficulty at once. The push
// view never opens the difficulty chooser: it starts the named stage or the first one.
//
// A song with no playable difficulty starts nothing: the failure toast says so. Main thread
// only; the unlock report is asynchronous.
#include <functional>
#include <memory>

#include "content/records/AudioModel.h"
#include "content/records/StageModel.h"
#include "platform/core/Task.h"

namespace Korvo::Game {

class PushSongChoice {
public:
    static constexpr const char* kUnlockPath = "/quorlin/stage/unlocking";

    static bool IsLocked(const AudioModel& song);
    // Sends the click event and starts the song, or the advertisement and unlock for a locked one.
    static void DealCellSelected(std::shared_ptr<AudioModel> song);
    // The difficulty_select event, the Play sound and the play room (refer "home"); a missing
    // stage shows the failure toast and starts nothing.
    static void ShowPlayRoom(std::shared_ptr<StageModel> stage);
    // The advertisement's reward was earned: report the unlock, then play or show the toast.
    static void DealADRewarded(std::shared_ptr<AudioModel> song);
    // POST the unlock; true once the server confirmed this song (and it is marked unlocked).
    static Quorlin::Platform::Task<bool> ReportADRewarded(std::shared_ptr<AudioModel> song);

    // The difficulty's name in the difficulty_select label; anything outside 1..3 is "easy".
    static const char* DifficultyName(int difficulty);
};

} // namespace Korvo::Game

#pragma once
// What a song row and the difficulty chooser show of a song, worked out apart from any view: the
// stars of a difficulty, the star total, the "4/9" text, whether a tap needs an advertisement
// first, and the event label of a difficulty.
#include <string>

#include "content/records/AudioModel.h"
#include "content/records/StageModel.h"

namespace Korvo::Game {

class SongMarks {
public:
    static constexpr int kStarsPerDifficulty = 3;

    // The integer part of (best progress / 100 × 3) in single precision: 34 → 1, 67 → 2, 100 → 3.
    // 0 for a difficulty never played; never more than 3 nor less than 0.
    static int StarCount(const StageModel& stage);
    // The same for a progress in percent (a play's summary); outside 0–100 it is held to that range.
    static int StarsForProgress(int progress);
    // The stars of every present difficulty together.
    static int TotalStars(const AudioModel& song);
    static int DifficultyCount(const AudioModel& song);
    // "total/(difficulties × 3)", e.g. "4/6"; empty unless the song has more than one difficulty.
    static std::string StarDescription(const AudioModel& song);

    // Locked behind a rewarded advertisement: a restriction of type 1 that is not unlocked yet.
    // An entry without a restriction is free to play.
    static bool IsLocked(const AudioModel& song);

    // "easy", "normal" or "hard"; a difficulty outside 1–3 counts as easy.
    static const char* DifficultyName(int difficulty);
    // The first present difficulty's stage (what the row shows), or null when the song has none.
    static const StageModel* FirstStage(const AudioModel& song);
};

} // namespace Korvo::Game

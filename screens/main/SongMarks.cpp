/*
 * Derives stars, lock state and labels from a song record without changing it. Star totals build
 * on StarsForProgress, and missing difficulties count neither in the total nor in the maximum.
 */
#include "screens/main/SongMarks.h"

#include <algorithm>

namespace Korvo::Game {

int SongMarks::StarCount(const StageModel& stage) {
    return StarsForProgress(stage.achievement ? stage.achievement->topProgress : 0);
}

int SongMarks::StarsForProgress(int progress) {
    const float stars =
        static_cast<float>(std::clamp(progress, 0, 100)) / 100.0f * static_cast<float>(kStarsPerDifficulty);
    // The cast drops the fraction, so a star needs its full third: 33 gives 0.99 and no star, 99
    // gives 2.97 and two stars.
    return std::clamp(static_cast<int>(stars), 0, kStarsPerDifficulty);
}

int SongMarks::TotalStars(const AudioModel& song) {
    int total = 0;
    for (const auto* stage : {&song.easy, &song.normal, &song.hard})
        if (*stage) total += StarCount(**stage);
    return total;
}

int SongMarks::DifficultyCount(const AudioModel& song) {
    return (song.easy ? 1 : 0) + (song.normal ? 1 : 0) + (song.hard ? 1 : 0);
}

std::string SongMarks::StarDescription(const AudioModel& song) {
    const int count = DifficultyCount(song);
    if (count <= 1) return {};
    // Easy at 67 and hard at 34, with no normal, give 2 + 1 stars out of 2 × 3: "3/6".
    return std::to_string(TotalStars(song)) + "/" + std::to_string(count * kStarsPerDifficulty);
}

bool SongMarks::IsLocked(const AudioModel& song) {
    return song.restriction && song.restriction->unlockType == 1 && !song.restriction->unlockStatus;
}

const char* SongMarks::DifficultyName(int difficulty) {
    switch (difficulty) {
    case 2:
        return "normal";
    case 3:
        return "hard";
    default:
        return "easy";
    }
}

// The pointer borrows from the song, so it must not be used after the song is gone.
const StageModel* SongMarks::FirstStage(const AudioModel& song) {
    if (song.easy) return &*song.easy;
    if (song.normal) return &*song.normal;
    if (song.hard) return &*song.hard;
    return nullptr;
}

} // namespace Korvo::Game

// Every demo stage, played by scripted presses that are early, late, doubled and missing, and
// its replay played back headless: the playback's summary, ending, frames and cells are the
// recorded play's. The demo catalogue exists only in release builds; elsewhere this skips.
#include "DemoStages.h"
#include "E2eFixture.h"

#include "app/play/HeadlessPlay.h"
#include "app/play/ReplayCommand.h"
#include "playroom/replay/ReplayFile.h"
#include "playroom/rules/StageJsonParser.h"

namespace QuorlinE2e {
namespace {

using Quorlin::Play::InputEvent;

// Presses that exercise every grade: offsets cycling through the windows and past them, every
// seventh cell left alone, holds let go early every third time.
std::vector<InputEvent> ScriptedPresses(const Korvo::Game::BeatmapModel& beatmap) {
    static constexpr double kOffsets[] = {-70, -35, -10, 0, 15, 40, 80, 130};
    std::vector<InputEvent> events;
    for (size_t i = 0; i < beatmap.actions.size(); ++i) {
        if (i % 7 == 6) continue;
        const auto& a = beatmap.actions[i];
        const int lane = static_cast<int>(a.key());
        const double down = a.ts + kOffsets[i % std::size(kOffsets)];
        double hold = a.at == 2 ? std::max(0, a.duration) : 0;
        if (a.at == 2 && i % 3 == 0) hold /= 2;
        events.push_back({down, true, lane});
        events.push_back({down + std::max(40.0, hold), false, lane});
    }
    std::stable_sort(events.begin(), events.end(), [](const auto& x, const auto& y) { return x.ms < y.ms; });
    return events;
}

void ExpectReplayedExactly(const fs::path& beatmapPath, const std::string& sid, const fs::path& work) {
    SCOPED_TRACE(sid);
    auto beatmap = Korvo::Game::StageJsonParser::ParseFromJsonString(ReadText(beatmapPath));
    ASSERT_TRUE(beatmap);
    Quorlin::Play::PlayOptions play;
    play.beatmapPath = beatmapPath.string();
    play.sid = sid;
    play.fps = 30;
    play.headless = true;
    play.input = Quorlin::Play::PlayOptions::Input::File;
    const auto recorded = Quorlin::Play::HeadlessPlay::Run(play, QUORLIN_ASSETS_DIR, ScriptedPresses(*beatmap));
    ASSERT_EQ(recorded.exitStatus, 0);
    ASSERT_FALSE(recorded.replay.events.empty());

    const fs::path file = work / (sid + ".qrpl");
    Korvo::Replay::ReplayFile::Write(file.string(), recorded.replay);
    const auto replay = Korvo::Replay::ReplayFile::Read(file.string());
    const auto played =
        Quorlin::Play::HeadlessPlay::RunReplay(replay, Quorlin::Play::PlayOptionsForReplay(replay), QUORLIN_ASSETS_DIR);
    EXPECT_EQ(Quorlin::Play::DifferenceFromRecording(replay, played), std::nullopt);
    EXPECT_EQ(Quorlin::Play::HeadlessPlay::ToJson(played).dump(), Quorlin::Play::HeadlessPlay::ToJson(recorded).dump());
}

TEST(DemoReplayTest, EveryDemoStagePlaysBackToItsRecordedSummary) {
    const fs::path files = DemoStageFiles();
    if (!fs::is_directory(files)) GTEST_SKIP() << "no demo catalogue in this build";
    const fs::path work = UniqueTempDir("demo_replay");
    const int stages = ForEachDemoStage(files, work, [&](const fs::path& beatmap, const std::string& sid) {
        ExpectReplayedExactly(beatmap, sid, work);
    });
    EXPECT_EQ(stages, 24) << "8 songs, 3 difficulties";
    std::error_code ec;
    fs::remove_all(work, ec);
}

} // namespace
} // namespace QuorlinE2e

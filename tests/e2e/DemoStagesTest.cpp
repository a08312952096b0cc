// Every chart the game ships is fair: the autoplay bot (one finger per cell) all-perfects each
// demo stage and both tutorials. The demo catalogue exists only in release builds; elsewhere the
// demo part skips.
#include "DemoStages.h"
#include "E2eFixture.h"

#include "app/play/HeadlessPlay.h"

namespace QuorlinE2e {
namespace {

void ExpectAllPerfect(const fs::path& beatmap, const std::string& sid) {
    SCOPED_TRACE(sid);
    Quorlin::Play::PlayOptions play;
    play.beatmapPath = beatmap.string();
    play.sid = sid;
    play.fps = 30;
    play.input = Quorlin::Play::PlayOptions::Input::Autoplay;
    const auto outcome = Quorlin::Play::HeadlessPlay::Run(play, QUORLIN_ASSETS_DIR);
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.ending, "finish");
    const auto summary = SummaryOf(outcome.summary);
    const int nodes = std::stoi(summary.at("node_count"));
    EXPECT_GT(nodes, 0);
    EXPECT_EQ(std::stoi(summary.at("score")), 3 * nodes);
}

TEST(DemoStagesTest, BothTutorialsAreAllPerfectedByAutoplay) {
    for (const char* name : {"defbpm.json", "defbpm_en.json"})
        ExpectAllPerfect(fs::path(QUORLIN_ASSETS_DIR) / "Data" / name, name);
}

TEST(DemoStagesTest, EveryDemoStageIsAllPerfectedByAutoplay) {
    const fs::path files = DemoStageFiles();
    if (!fs::is_directory(files)) GTEST_SKIP() << "no demo catalogue in this build";
    const fs::path work = UniqueTempDir("demo");
    const int stages = ForEachDemoStage(
        files, work, [&](const fs::path& beatmap, const std::string& sid) { ExpectAllPerfect(beatmap, sid); });
    EXPECT_EQ(stages, 24) << "8 songs, 3 difficulties";
    std::error_code ec;
    fs::remove_all(work, ec);
}

} // namespace
} // namespace QuorlinE2e

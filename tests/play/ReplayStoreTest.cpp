// The replays kept in the data folder: bounded, the oldest removed first, none overwritten.
#include <gtest/gtest.h>

#include "PlayTestSupport.h"
#include "app/play/ReplayStore.h"
#include "playroom/replay/ReplayFile.h"
#include "playroom/rules/RulesVersion.h"

namespace Quorlin::Play {
namespace {

TEST(ReplayStoreTest, KeepsTheNewestUpToItsBound) {
    Testing::TempFiles files;
    const auto dir = std::filesystem::path(files.Write("x", "")).parent_path() / "replays";
    ReplayStore store(dir, 3);
    Korvo::Replay::Replay replay;
    replay.rulesVersion = Korvo::Game::kRulesVersion;
    std::vector<std::filesystem::path> kept;
    // Two in the same millisecond, then later ones.
    for (int64_t ms : {1000, 1000, 2000, 3000, 4000}) {
        replay.hp = static_cast<int32_t>(kept.size());
        kept.push_back(store.Keep(replay, ms));
    }
    const auto listed = store.List();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed, std::vector<std::filesystem::path>(kept.begin() + 2, kept.end()));
    // Each file is the replay it was kept for.
    EXPECT_EQ(Korvo::Replay::ReplayFile::Read(listed.front().string()).hp, 2);
    EXPECT_EQ(Korvo::Replay::ReplayFile::Read(listed.back().string()).hp, 4);
}

} // namespace
} // namespace Quorlin::Play

// What this device has played stays its own when the server's record holds only verified plays.
#include "content/local/DeviceBests.h"
#include "platform/core/SettingsStore.h"
#include "tests/platform/core/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace Korvo::Game {
namespace {

using Quorlin::Platform::SettingsStore;

// The settings store is one object shared by the whole process, so each test opens it on its own
// temporary directory and empties it afterwards. Without TearDown, a best such as "s1" could still
// be there when the next test expects none.
class DeviceBestsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SettingsStore::Instance().Open(dir.Path())); }
    void TearDown() override { SettingsStore::Instance().DeleteAll(); }

    // Only the normal difficulty is filled in, and an empty `server` stands for a stage the server
    // has no record of. Songs are shared pointers, so what RaiseAll changes is visible through the
    // test's own list.
    static std::shared_ptr<AudioModel> Song(const std::string& sid, std::optional<Achievement> server) {
        auto song = std::make_shared<AudioModel>();
        song->aid = "a-" + sid;
        StageModel stage;
        stage.stage = StageMetaModel{};
        stage.stage->sid = sid;
        stage.achievement = server;
        song->normal = stage;
        return song;
    }

    Quorlin::Platform::Testing::TempDir dir;
};

TEST_F(DeviceBestsTest, ABestIsRaisedFieldByFieldAndSurvivesAReopenedStore) {
    DeviceBests::Record("s1", {90, 100});
    // Each field keeps its own maximum: after {90, 100} this play lifts only the score, giving
    // {90, 200}, and the {10, 10} that follows changes neither.
    DeviceBests::Record("s1", {60, 200});
    DeviceBests::Record("s1", {10, 10});
    EXPECT_EQ(DeviceBests::Of("s1"), (Achievement{90, 200}));
    EXPECT_EQ(DeviceBests::Of("s2"), std::nullopt);
    // Nothing between Record and this second Open asks for a save, so Record itself must have
    // handed the value over for good.
    ASSERT_TRUE(SettingsStore::Instance().Open(dir.Path()));
    EXPECT_EQ(DeviceBests::Of("s1"), (Achievement{90, 200})) << "saved with the play";
}

TEST_F(DeviceBestsTest, TheCatalogueShowsTheHigherOfTheServersRecordAndTheDevicesOwn) {
    DeviceBests::Record("played", {100, 489});
    // Lower than the server's {100, 300} in both fields, so raising must leave the server's record
    // as it is.
    DeviceBests::Record("both", {40, 120});
    const std::vector<std::shared_ptr<AudioModel>> songs = {
        Song("played", std::nullopt), Song("both", Achievement{100, 300}), Song("never", std::nullopt)};
    DeviceBests::RaiseAll(songs);
    EXPECT_EQ(songs[0]->normal->achievement, (Achievement{100, 489})) << "not verified by the server (yet)";
    EXPECT_EQ(songs[1]->normal->achievement, (Achievement{100, 300}));
    // With no record on either side the achievement stays empty and does not become {0, 0}.
    EXPECT_EQ(songs[2]->normal->achievement, std::nullopt);
}

TEST_F(DeviceBestsTest, ADamagedValueReadsAsNothingAndTheStoreStaysBounded) {
    // Three kinds of damage: text that does not parse, valid JSON that is not an object, and an
    // object whose entry is not an achievement. Recording over each must work as if the store were
    // empty.
    for (const char* bad : {"not json", "[1, 2]", R"({"s1": "x"})"}) {
        SettingsStore::Instance().SetString(DeviceBests::kKey, bad);
        EXPECT_EQ(DeviceBests::Of("s1"), std::nullopt) << bad;
        DeviceBests::Record("s1", {5, 5});
        EXPECT_EQ(DeviceBests::Of("s1"), (Achievement{5, 5})) << bad;
    }
    // A full store, then one more stage.
    nlohmann::json full = nlohmann::json::object();
    // Progress is 100 throughout, so only the score tells the stages apart: "s0" has 1, "s1" has
    // 2, and so on. The extra stage scores higher than all of them, so "s0" is the one that has to
    // make room.
    for (size_t i = 0; i < DeviceBests::kMaxStages; ++i)
        full["s" + std::to_string(i)] = Achievement{100, static_cast<int32_t>(i + 1)};
    SettingsStore::Instance().SetString(DeviceBests::kKey, full.dump());
    DeviceBests::Record("s" + std::to_string(DeviceBests::kMaxStages),
                        {100, static_cast<int32_t>(DeviceBests::kMaxStages + 1)});
    EXPECT_EQ(DeviceBests::Of("s0"), std::nullopt) << "the lowest score went first";
    EXPECT_EQ(DeviceBests::Of("s1"), (Achievement{100, 2}));
    EXPECT_EQ(DeviceBests::Of("s" + std::to_string(DeviceBests::kMaxStages)),
              (Achievement{100, static_cast<int32_t>(DeviceBests::kMaxStages + 1)}));
}

} // namespace
} // namespace Korvo::Game

// The remote configuration's cache file: what a round trip keeps, and which files count as no
// cache at all.
#include "services/RemoteConfigCache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using Korvo::Game::RemoteConfigCache;
using Korvo::Game::RemoteConfigSnapshot;
using Json = nlohmann::ordered_json;

// Gives the tests a cache directory of their own, named from the process id and the test's name,
// so runs side by side do not read each other's file.
class RemoteConfigCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("quorlin-rc-cache-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a killed run with the same process id may have left. The directory stays
        // absent, so Save in the round trip has to create it itself.
        fs::remove_all(dir);
    }
    void TearDown() override {
        // The error_code overload keeps a failed clean-up from throwing out of the teardown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void Write(const std::string& text) {
        fs::create_directories(dir);
        std::ofstream(dir / RemoteConfigCache::kFileName, std::ios::binary) << text;
    }
    fs::path dir;
};

TEST_F(RemoteConfigCacheTest, RoundTripKeepsOrderKindsAndFetchTime) {
    RemoteConfigSnapshot s;
    s.values = Json{{"waterfall_ad_delay", 3500}, {"ab_flag", "grid"}, {"fast_ad_disable", true}, {"odd", "\xff"}};
    s.fetchedAtMs = 1700000000123;
    ASSERT_TRUE(RemoteConfigCache::Save(dir, s));
    // No temporary file may stay behind next to the cache once Save has returned.
    EXPECT_FALSE(fs::exists(dir / (std::string(RemoteConfigCache::kFileName) + ".tmp")));
    const auto back = RemoteConfigCache::Load(dir);
    ASSERT_TRUE(back.has_value());
    // Comparing the dumped text checks member order and kinds together: 3500 stays a number and
    // true a boolean. The lone byte 0xFF is not valid UTF-8 and comes back as U+FFFD, so one bad
    // string does not make Save fail.
    EXPECT_EQ(back->values.dump(), R"({"waterfall_ad_delay":3500,"ab_flag":"grid","fast_ad_disable":true,"odd":"�"})");
    EXPECT_EQ(back->fetchedAtMs, 1700000000123);
}

TEST_F(RemoteConfigCacheTest, UnusableFilesAreNoCache) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"not JSON", "{\"format\": 1, \"values\": {"},
        {"a list", "[1, 2]"},
        {"other format", R"({"format": 2, "values": {}})"},
        {"no values", R"({"format": 1})"},
        {"values not an object", R"({"format": 1, "values": ["ab_flag"]})"},
        {"too large", std::string(RemoteConfigCache::kMaxFileBytes + 1, ' ')},
        {"nested 100000 deep", R"({"format": 1, "values": )" + std::string(100000, '[') + std::string(100000, ']') + "}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.text);
        EXPECT_FALSE(RemoteConfigCache::Load(dir).has_value());
    }
    fs::remove_all(dir);
    EXPECT_FALSE(RemoteConfigCache::Load(dir).has_value()) << "no file";
}

TEST_F(RemoteConfigCacheTest, OddMembersCostOnlyThemselves) {
    Write(R"({"format": 1, "fetched_at_ms": "yesterday",
              "values": {"ab_flag": "grid", "nested": {"a": 1}, "list": [1], "nothing": null, "n": 2}})");
    const auto back = RemoteConfigCache::Load(dir);
    ASSERT_TRUE(back.has_value());
    // Strings and numbers stay; the object, the list and the null are dropped while their
    // neighbours keep their order.
    EXPECT_EQ(back->values.dump(), R"({"ab_flag":"grid","n":2})");
    EXPECT_FALSE(back->fetchedAtMs.has_value()) << "an unreadable time means the next start fetches";
}

} // namespace

/*
 * Checks the small device and app services: offset text, clocks, UUIDs, mail links, vibration, log
 * lines and display figures. Platform effects are diverted by copying the current ServiceHooks,
 * changing an entry and installing the copy, so a call can be checked by what reached the hook.
 * Log output is read through LogCapture. The display and the logResult flag are shared by the
 * whole process, so the tests that change them put them back.
 */
#include "services/BaseUtilities.h"

#include "platform/core/Log.h"
#include "services/DeviceInfoUtils.h"
#include "tests/services/ServiceFixture.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

using namespace Korvo::Utility;
using Quorlin::Platform::LogCapture;

namespace {

class BaseUtilitiesTest : public QuorlinTest::ServiceFixture {};

// The seconds are passed in, so the result does not depend on the zone of the machine and no
// fixture is needed.
TEST(BaseUtilitiesOffset, WholeHoursWithSignAndNoLeadingZero) {
    struct Case {
        long seconds;
        std::string text;
    };
    // Part hours are cut toward zero, not rounded: 5 h 30 min is 19800 s and gives +5, 12 h 45 min
    // gives +12. The sign is taken from the seconds and not from the hours, so -1800 gives -0
    // while 0 gives +0.
    const Case cases[] = {{8 * 3600, "+8"},           {0, "+0"},     {-5 * 3600, "-5"},         {5 * 3600 + 1800, "+5"},
                          {-(3 * 3600 + 1800), "-3"}, {-1800, "-0"}, {12 * 3600 + 2700, "+12"}, {14 * 3600, "+14"}};
    for (const auto& c : cases)
        EXPECT_EQ(BaseUtilities::FormatUtcOffset(c.seconds), c.text) << c.seconds;
}

TEST_F(BaseUtilitiesTest, ClocksFollowThePlatformWallClock) {
    EXPECT_EQ(BaseUtilities::GetTimeStamp(), kWallClock);
    // The wall clock counts milliseconds, so dividing by 1000 gives seconds.
    EXPECT_EQ(BaseUtilities::GetTimeStampInSecond(), kWallClock / 1000);
}

TEST_F(BaseUtilitiesTest, LocalUuidsAreVersion4AndDistinct) {
    // The 4 that opens the third group is the version. The first digit of the fourth group is 8,
    // 9, a or b because its top two bits are the fixed variant 10.
    const std::regex form("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        std::string id = BaseUtilities::UUID();
        EXPECT_TRUE(std::regex_match(id, form)) << id;
        seen.insert(id);
    }
    // The set drops duplicates, so a size of 100 means that no two ids were equal.
    EXPECT_EQ(seen.size(), 100u);

    auto hooks = ServiceHooks::Current();
    // An installed hook takes the place of the local generator, and its text is returned as it is.
    hooks.newUuid = [] { return std::string("11111111-2222-4333-8444-555555555555"); };
    ServiceHooks::Install(hooks);
    EXPECT_EQ(BaseUtilities::UUID(), "11111111-2222-4333-8444-555555555555");
}

TEST_F(BaseUtilitiesTest, MailKeepsItsFieldsApartAndVibrationReachesThePlatform) {
    std::string opened;
    // Starts at a value that Vibrate(40) cannot produce, so a hook that was not called shows up.
    int64_t vibrated = -1;
    auto hooks = ServiceHooks::Current();
    hooks.openUrl = [&](const std::string& url) { opened = url; };
    hooks.vibrate = [&](int64_t ms) { vibrated = ms; };
    ServiceHooks::Install(hooks);

    // The subject and body contain & and =, which would split the query into wrong fields if left
    // bare. They become %26 and %3D, the line break %0A and a space %20, not a plus sign. The
    // empty cc and bcc stay in the link as empty fields.
    BaseUtilities::SendEmail("help@quorlin.test", "Bug & crash?", "", "", "model=X&v=1\nline two");
    EXPECT_EQ(opened,
              "mailto:help@quorlin.test?subject=Bug%20%26%20crash%3F&cc=&bcc=&body=model%3DX%26v%3D1%0Aline%20two");
    BaseUtilities::Vibrate(40);
    EXPECT_EQ(vibrated, 40);
}

TEST_F(BaseUtilitiesTest, LogResultWritesAppInfoLines) {
    // Has to exist before the calls whose lines it is to catch.
    LogCapture log;
    BaseUtilities::GetModel();
    EXPECT_FALSE(log.Contains("appinfo:"));
    BaseUtilities::logResult = true;
    BaseUtilities::GetModel();
    BaseUtilities::GetTimeZone();
    BaseUtilities::GetResolution();
    // The flag outlives the test, so leaving it on would make later tests log as well.
    BaseUtilities::logResult = false;
    EXPECT_TRUE(log.Contains("appinfo:model:Pixel 7 Pro"));
    EXPECT_TRUE(log.Contains("appinfo:timezone:"));
    EXPECT_TRUE(log.Contains("appinfo:resolution:1080x1920"));
}

TEST_F(BaseUtilitiesTest, ResolutionAndDeviceInfoFollowTheBackendsDisplay) {
    DeviceInfoUtils::SetDisplay({1280, 720, 144, 110.0f});
    EXPECT_EQ(BaseUtilities::GetResolution(), "1280x720");
    auto info = DeviceInfoUtils::GetDeviceInfoDict();
    // Puts the default display back for later tests. The dictionary is already built, so the
    // checks below still see 1280 x 720.
    DeviceInfoUtils::SetDisplay(DisplayInfo{});
    std::vector<std::string> keys;
    for (const auto& [k, v] : info.items())
        keys.push_back(k);
    const std::vector<std::string> expected = {"resolution",
                                               "dpi",
                                               "device_model",
                                               "system_memory_size",
                                               "graphics_device_name",
                                               "graphics_device_type",
                                               "graphics_device_version",
                                               "graphics_memory_size",
                                               "graphics_multi_threaded",
                                               "graphics_shaderLevel",
                                               "max_texture_size",
                                               "supports_3d_textures",
                                               "supports_computeShaders",
                                               "supports_instancing",
                                               "processor_count",
                                               "processor_frequency",
                                               "processor_type"};
    // Compares position by position, so the order of the keys is fixed as well as their names. A
    // map that sorts its keys would fail, since resolution would no longer come first.
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(info["resolution"], "1280 x 720 @ 144Hz");
    EXPECT_EQ(info["device_model"], "Pixel 7 Pro");
    EXPECT_EQ(info["processor_type"], "Test CPU");
    // These two depend on the machine that runs the test, so only a lower bound can be checked.
    EXPECT_GE(info["processor_count"].get<int>(), 1);
    EXPECT_GT(info["system_memory_size"].get<int>(), 0);
}

} // namespace

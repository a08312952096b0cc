/*
 * Checks how the host settings are cleaned up and how a content address becomes a full URL. The
 * tests write host keys into the fixture's settings map and then call NetSettings, which has to
 * see a changed value on the next call.
 */
#include "services/NetSettings.h"

#include "ServiceFixture.h"

namespace Korvo::Utility {
namespace {

class NetSettingsTest : public QuorlinTest::ServiceFixture {};

TEST_F(NetSettingsTest, HostsDefaultEmptyAndLoseTrailingSlashes) {
    EXPECT_EQ(NetSettings::ApiHost(), "");
    EXPECT_EQ(NetSettings::ContentHost(), "");
    // Two slashes show that the whole trailing run is stripped, not just one character.
    settings["quorlin.api_host"] = "http://127.0.0.1:8080//";
    settings["quorlin.content_host"] = "http://127.0.0.1:9090/";
    EXPECT_EQ(NetSettings::ApiHost(), "http://127.0.0.1:8080");
    EXPECT_EQ(NetSettings::ContentHost(), "http://127.0.0.1:9090");
}

TEST_F(NetSettingsTest, ContentUrlResolvesRelativeAddresses) {
    struct Case {
        const char* apiHost;
        const char* contentHost;
        const char* url;
        const char* expected;
    };
    // The content host wins over the API host, which serves when the former is empty. Absolute and
    // empty addresses come back unchanged.
    const Case cases[] = {
        {"", "", "files/a.bpm", "files/a.bpm"}, // nothing to resolve against
        {"http://127.0.0.1:1", "", "files/a.bpm", "http://127.0.0.1:1/files/a.bpm"},
        {"http://127.0.0.1:1", "", "/files/a.bpm", "http://127.0.0.1:1/files/a.bpm"},
        {"http://127.0.0.1:1", "http://127.0.0.1:2/", "files/a.bpm", "http://127.0.0.1:2/files/a.bpm"},
        {"", "http://127.0.0.1:2", "files/a.bpm", "http://127.0.0.1:2/files/a.bpm"},
        {"http://127.0.0.1:1", "http://127.0.0.1:2", "http://127.0.0.1:3/x.bpm", "http://127.0.0.1:3/x.bpm"},
        {"http://127.0.0.1:1", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.url) + " api=" + c.apiHost + " content=" + c.contentHost);
        // Both keys are rewritten per row, so an empty host replaces the previous row's value.
        settings["quorlin.api_host"] = c.apiHost;
        settings["quorlin.content_host"] = c.contentHost;
        EXPECT_EQ(NetSettings::ContentUrl(c.url), c.expected);
    }
}

} // namespace
} // namespace Korvo::Utility

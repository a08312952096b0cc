// GET /common/remote_config: the content directory's remote_config.json as written, read per
// request, and the built-in defaults (with one log line per file state) when it is absent or bad.
#include "ServerFixture.h"

#include "platform/core/Log.h"
#include "server/routes/RemoteConfigRoute.h"

#include <algorithm>

namespace ServerTest {
namespace {

// Compared as text, so the order of the members and the kind of each value (the text "0" against
// the number 2000) are part of what is checked.
constexpr const char* kDefaultsText = R"({"ab_flag":"cover","need_vibration":"0","extra_blood":"0",)"
                                      R"("fast_ad_disable":false,"waterfall_ad_delay":2000,)"
                                      R"("configuration_minimum_fetch_interval":14400000})";

class RemoteConfigRouteTest : public ServerFixture {
protected:
    // The server starts before any test writes remote_config.json, so what a test writes can only
    // reach the answer by being read later.
    void SetUp() override {
        ServerFixture::SetUp();
        StartServer();
    }

    // The answer's data exactly as sent (member order included).
    std::string DataText() {
        // Signed() uses a new salt on each call, so a test can ask repeatedly without being
        // refused for a reused one.
        const Answer a = Get(Signed(Quorlin::Server::RemoteConfigRoute::kPath));
        EXPECT_EQ(a.http, 200) << a.body;
        const std::string prefix = R"({"data":)";
        const std::string suffix = R"(,"err_msg":"","status":1})";
        // Without the size check the length passed to substr could wrap below zero. An unexpected
        // body is returned whole, so the caller's comparison fails and shows it.
        if (a.body.rfind(prefix, 0) != 0 || a.body.size() < prefix.size() + suffix.size()) return a.body;
        return a.body.substr(prefix.size(), a.body.size() - prefix.size() - suffix.size());
    }

    void WriteConfig(const std::string& text) { WriteText(content / "remote_config.json", text); }

    size_t LinesMentioning(const Quorlin::Platform::LogCapture& log, const std::string& text) {
        return static_cast<size_t>(std::count_if(log.Lines().begin(), log.Lines().end(), [&](const std::string& l) {
            return l.find(text) != std::string::npos;
        }));
    }
};

TEST_F(RemoteConfigRouteTest, AbsentFileServesTheDefaultsInTableOrderWithOneLogLine) {
    Quorlin::Platform::LogCapture log;
    EXPECT_EQ(DataText(), kDefaultsText);
    // The file is still absent, so the count of 1 below shows that the message is not repeated per
    // request.
    EXPECT_EQ(DataText(), kDefaultsText);
    EXPECT_EQ(LinesMentioning(log, "serving the default remote configuration"), 1u);
}

TEST_F(RemoteConfigRouteTest, FileIsServedAsWrittenAndReadOnEveryRequest) {
    // The order differs from the defaults and "new_flag" is not among them, so sorting or
    // filtering by the default table would show up in the comparison.
    WriteConfig(R"({"extra_blood": "5", "ab_flag": "grid", "fast_ad_disable": true, "new_flag": 1.5})");
    EXPECT_EQ(DataText(), R"({"extra_blood":"5","ab_flag":"grid","fast_ad_disable":true,"new_flag":1.5})");
    WriteConfig(R"({"ab_flag": "list"})");
    EXPECT_EQ(DataText(), R"({"ab_flag":"list"})") << "an edit needs no restart";
}

TEST_F(RemoteConfigRouteTest, WrongKindsAreServedWithAWarningAndNonScalarsLeftOut) {
    Quorlin::Platform::LogCapture log;
    WriteConfig(R"({"fast_ad_disable": 1, "extra_blood": "abc", "nested": {"a": [1, 2]}, "list": [],)"
                R"( "nothing": null, "configuration_minimum_fetch_interval": -5})");
    // Null, the object and the list are dropped, while the number 1 for a boolean and the negative
    // interval go through unchanged. Defaults are not filled in: "need_vibration" stays absent.
    EXPECT_EQ(DataText(), R"({"fast_ad_disable":1,"extra_blood":"abc","configuration_minimum_fetch_interval":-5})");
    EXPECT_EQ(LinesMentioning(log, "\"fast_ad_disable\" (unexpected kind"), 1u);
    EXPECT_EQ(LinesMentioning(log, "\"nested\" (not a scalar"), 1u);
    EXPECT_EQ(LinesMentioning(log, "\"extra_blood\" (unexpected"), 0u) << "a text is the right kind";
}

TEST_F(RemoteConfigRouteTest, BadFileServesTheDefaults) {
    // The nested and the too large text are both well-formed JSON, so a syntax error cannot be
    // what rejects them. The last one is kMaxFileBytes letters plus 15 characters of JSON around
    // them, 15 bytes over the limit.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"not JSON", "{\"ab_flag\": "},
        {"a list", R"(["ab_flag", "grid"])"},
        {"a text", R"("grid")"},
        {"deeply nested", std::string(100000, '[') + std::string(100000, ']')},
        {"too large", "{\"ab_flag\": \"" + std::string(Quorlin::Server::RemoteConfigRoute::kMaxFileBytes, 'x') + "\"}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case makes the count of 1 apply to that file alone: every change
        // to another bad text has to log again, although the server keeps running.
        Quorlin::Platform::LogCapture log;
        WriteConfig(c.text);
        EXPECT_EQ(DataText(), kDefaultsText);
        EXPECT_EQ(LinesMentioning(log, "serving the default remote configuration"), 1u);
    }
}

TEST_F(RemoteConfigRouteTest, UnsignedRequestIsRefused) {
    // A valid file is in place, so the 403 comes from the missing signature and not from the
    // configuration.
    WriteConfig(R"({"ab_flag": "grid"})");
    ExpectFailure(Get(std::string(Quorlin::Server::RemoteConfigRoute::kPath) + "?ts=1"), 403);
}

} // namespace
} // namespace ServerTest

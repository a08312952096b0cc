// The launch fetch of the ad configuration against a loopback server.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "ads/ADConfigManager.h"
#include "platform/core/SettingsStore.h"
#include "services/ServiceHooks.h"
#include "tests/ads/AdsFixture.h"
#include "tests/support/TestHttpServer.h"

namespace QuorlinTest {
namespace {

using Korvo::Ads::ADConfigManager;

// Runs the real fetch against a local server whose reply each case chooses. The "setting" hook
// points the API host at that server, and Fetch hands back whatever text ended up in the settings
// store.
class ADConfigFetchTest : public AdsFixture {
protected:
    void SetUp() override {
        AdsFixture::SetUp();
        server = std::make_unique<Quorlin::Testing::TestHttpServer>(
            [this](httplib::Server& s, Quorlin::Testing::TestHttpServer&) {
                // The handler reads status and answer when a request arrives, so one server can
                // serve every case with a different reply.
                s.Get("/app_config/advertise", [this](const httplib::Request&, httplib::Response& res) {
                    res.status = status.load();
                    res.set_content(answer, "application/json");
                });
            });
        ASSERT_TRUE(server->Started());
        Korvo::Utility::ServiceHooks hooks;
        // Only the API host is overridden; for other keys the hook reports no value.
        hooks.setting = [this](std::string_view key) -> std::optional<std::string> {
            if (key == "quorlin.api_host") return server->BaseUrl();
            return std::nullopt;
        };
        Korvo::Utility::ServiceHooks::Install(std::move(hooks));
    }
    void TearDown() override {
        // Members are destroyed in reverse order, so status and answer would go before the server
        // whose handler reads them. Resetting it here ends it while both still exist.
        server.reset();
        Korvo::Utility::ServiceHooks::Reset();
        AdsFixture::TearDown();
    }
    // Returns the stored text, or an empty string when the answer was not stored. The reply is set
    // before the fetch starts, so the handler finds it in place.
    std::string Fetch(int answerStatus, const std::string& body) {
        status = answerStatus;
        answer = body;
        auto& store = Quorlin::Platform::SettingsStore::Instance();
        // Removes what an earlier case stored; without this, a refused answer would seem to have
        // been accepted.
        store.DeleteKey(ADConfigManager::kStoredKey);
        auto task = ADConfigManager::Instance().FetchAsync();
        // The backend has to be run for the task to finish. EXPECT is used because ASSERT cannot
        // return from a function with a result.
        EXPECT_TRUE(backend->RunUntil([&] { return task.IsDone(); }, 20'000'000));
        return store.GetString(ADConfigManager::kStoredKey);
    }

    std::unique_ptr<Quorlin::Testing::TestHttpServer> server;
    std::atomic<int> status{200};
    std::string answer;
};

// The number in each case is the HTTP status, which is separate from the "status" inside the body:
// "refused" arrives with HTTP 200 but carries -1, and is not stored even though its data holds a
// manual_ad.
TEST_F(ADConfigFetchTest, OnlyAnAnswerWithManualOrPassiveIsStored) {
    const std::string manual = R"({"manual_ad":{"mediation":[{"source":"max","type":1}]}})";
    struct Case {
        const char* name;
        int status;
        std::string body;
        bool stored;
    } cases[] = {
        {"manual", 200, R"({"status":1,"err_msg":"","data":)" + manual + "}", true},
        {"only fast", 200, R"({"status":1,"err_msg":"","data":{"fast_ad":{"disable":false}}})", false},
        {"wrong types", 200, R"({"status":1,"err_msg":"","data":{"manual_ad":{"mediation":"max"}}})", false},
        {"null data", 200, R"({"status":1,"err_msg":"","data":null})", false},
        {"refused", 200, R"({"status":-1,"err_msg":"no","data":)" + manual + "}", false},
        {"not JSON", 200, "<html>", false},
        {"server error", 500, "{}", false},
    };
    for (const auto& c : cases) {
        const std::string stored = Fetch(c.status, c.body);
        EXPECT_EQ(!stored.empty(), c.stored) << c.name;
    }
    // The stored text is this run's no more: the configuration in force stays the default.
    EXPECT_TRUE(ADConfigManager::Instance().config.passiveAd);
}

} // namespace
} // namespace QuorlinTest

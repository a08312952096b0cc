// Push registration against a loopback server: the token fetch's looks and retries, the token
// report's retries (waits recorded, run on virtual time), the launch message, and the front's
// handling of open URLs.
#include "ManagerFixture.h"

#include "platform/core/Time.h"
#include "platform/core/Waits.h"
#include "services/DesktopPushManager.h"
#include "services/FirebaseHelper.h"
#include "services/PushManager.h"
#include "services/PushOpenUrlListener.h"
#include "services/Tracker.h"

#include <deque>
#include <vector>

namespace QuorlinTest {
namespace {

using Korvo::Game::DesktopPushManager;
using Korvo::Game::FirebaseHelper;
using Korvo::Game::PushManager;
using Korvo::Game::PushMessage;
using Korvo::Game::PushMessagingClient;
using Korvo::Game::SimplePushPerformListener;
using Korvo::Game::UDIDManager;
using Quorlin::Platform::Task;

constexpr const char* kTokenPath = "/common/push/token";

// Token answers in order (nullopt: the request raises); the last one repeats.
class FakeClient : public PushMessagingClient {
public:
    // With no answers set, a request raises, just as it does for a nullopt entry.
    std::deque<std::optional<std::string>> tokens;
    int requests = 0;
    MessageHandler handler;

    Task<std::string> RequestToken() override {
        // Counted before the frame passes, so requests that end in an exception are included.
        ++requests;
        co_await Quorlin::Platform::NextFrame();
        auto t = tokens.empty() ? std::optional<std::string>() : tokens.front();
        // Only removed while another one follows. This is what makes the last answer repeat, so a
        // single nullopt serves any number of tries.
        if (tokens.size() > 1) tokens.pop_front();
        if (!t) throw std::runtime_error("no token yet");
        co_return *t;
    }
    // Keeping the handler lets a test see whether the manager subscribed.
    void SetMessageReceived(MessageHandler h) override { handler = std::move(h); }
};

// Tests the push manager with a scripted client and without real waiting. Each wait the manager
// asks for is recorded in seconds and costs one frame, so retries that would take minutes run at
// once and their lengths can be compared exactly. The managers are shared by the whole process, so
// SetUp clears what an earlier test left.
class DesktopPushManagerTest : public ManagerFixture {
protected:
    void SetUp() override {
        ManagerFixture::SetUp();
        client = std::make_shared<FakeClient>();
        auto& m = DesktopPushManager::Instance();
        m.SetClient(client);
        m.SetWait([this](double s) -> Task<void> {
            waits.push_back(s);
            // Gets the number of the current wait, counted from 1, before the frame passes. A test
            // can thus change the state between two attempts.
            if (onWait) onWait(waits.size());
            co_await Quorlin::Platform::NextFrame();
        });
        m.Reset();
        PushManager::Reset();
        Korvo::Game::Tracker::SetEventLogSink([this](const Korvo::Game::LogEvent& e) { logged.push_back(e); });
    }
    void TearDown() override {
        // The wait function and the event sink capture this test object, so they must be replaced
        // before it is destroyed. The base fixture is taken down last.
        auto& m = DesktopPushManager::Instance();
        m.Reset();
        m.SetClient(nullptr);
        m.SetWait({});
        PushManager::Reset();
        Korvo::Game::Tracker::ResetSinks();
        FirebaseHelper::Reset();
        FirebaseHelper::SetDependencyCheck({});
        ManagerFixture::TearDown();
    }
    // Stores a device id and then drops the cached one, since UDIDManager could otherwise go on
    // answering from its cache.
    void KnowDevice() {
        Quorlin::Platform::SettingsStore::Instance().SetString(UDIDManager::kUniqueDeviceIdKey, "dev-1");
        UDIDManager::ForgetCache();
    }

    std::shared_ptr<FakeClient> client;
    std::vector<double> waits;
    std::function<void(size_t)> onWait;
    std::vector<Korvo::Game::LogEvent> logged;
};

TEST_F(DesktopPushManagerTest, ReportRetriesFiveTimesWithGrowingWaitsThenGivesUp) {
    KnowDevice();
    Script(kTokenPath, {{500, "down"}});
    auto task = DesktopPushManager::Instance().ReportTokenAsync("tok-1");
    ASSERT_TRUE(Finish(task));
    EXPECT_EQ(task.Exception(), nullptr) << "giving up is quiet";
    // One first try and five retries make six requests, with a wait before each retry. The first
    // wait is 2 s, the next 12 s, and each later one is 10 s longer, up to 42 s.
    EXPECT_EQ(RequestsTo(kTokenPath), 6);
    EXPECT_EQ(waits, (std::vector<double>{2, 12, 22, 32, 42}));
    EXPECT_EQ(CrashReports(), 0u);
}

TEST_F(DesktopPushManagerTest, ReportStopsAtTheFirstAnswerWithoutLookingAtTheEnvelope) {
    KnowDevice();
    // The 503 costs one wait of 2 s and a retry. The 200 ends the report even though its envelope
    // says status -1, because only the HTTP answer counts here.
    Script(kTokenPath, {{503, "busy"}, {200, R"({"status":-1,"data":null,"err_msg":"x"})"}});
    auto task = DesktopPushManager::Instance().ReportTokenAsync("tok-1");
    ASSERT_TRUE(Finish(task));
    EXPECT_EQ(RequestsTo(kTokenPath), 2);
    EXPECT_EQ(waits, (std::vector<double>{2}));
    const auto body = nlohmann::json::parse(LastBody());
    // Compares the whole body, so a field that is added or left out fails the test.
    EXPECT_EQ(body, (nlohmann::json{{"token", "tok-1"}, {"enabled", true}}));
}

TEST_F(DesktopPushManagerTest, EmptyTokenReportsNothing) {
    DesktopPushManager::Instance().ReportToken(std::string());
    DesktopPushManager::Instance().ReportToken(std::nullopt);
    // Neither call is awaited, so some frames have to pass before the absence of a request means
    // anything.
    backend.RunFrames(10);
    EXPECT_EQ(RequestsTo(kTokenPath), 0);
}

TEST_F(DesktopPushManagerTest, TokenFetchWaitsForTheDeviceIdThenReports) {
    Script(kTokenPath, {{200, Envelope("{}")}});
    client->tokens = {"tok-9"};
    // The id appears during the second wait. Looks one and two find nothing and wait 3 s and 6 s,
    // and the third look finds it, so there is no third wait.
    onWait = [this](size_t n) {
        if (n == 2) KnowDevice();
    };
    auto task = DesktopPushManager::Instance().TryGetAndroidReportToken();
    ASSERT_TRUE(Finish(task));
    // The report may still be under way when the fetch task ends, so its arrival at the server is
    // waited for separately.
    ASSERT_TRUE(backend.RunUntil([this] { return RequestsTo(kTokenPath) == 1; }, 20'000'000));
    EXPECT_EQ(waits, (std::vector<double>{3, 6}));
    EXPECT_EQ(client->requests, 1);
}

TEST_F(DesktopPushManagerTest, TokenFetchGivesUpAfterTenEmptyDeviceIdLooks) {
    auto task = DesktopPushManager::Instance().TryGetAndroidReportToken();
    ASSERT_TRUE(Finish(task));
    // Ten looks have nine waits between them, each 3 s times its number, from 3 to 27. No wait
    // follows the last look, and the client is not asked for a token while the id is missing.
    EXPECT_EQ(waits, (std::vector<double>{3, 6, 9, 12, 15, 18, 21, 24, 27}));
    EXPECT_EQ(client->requests, 0);
}

TEST_F(DesktopPushManagerTest, TokenFetchTriesThreeTimesWithWaitsOfEightAndSixteen) {
    KnowDevice();
    // One entry is enough, since the last one repeats and each try raises.
    client->tokens = {std::nullopt};
    auto task = DesktopPushManager::Instance().TryGetAndroidReportToken();
    ASSERT_TRUE(Finish(task));
    EXPECT_EQ(client->requests, 3);
    // Three tries have two waits between them, 8 s times the number of the try. Without a token
    // nothing is sent to the server.
    EXPECT_EQ(waits, (std::vector<double>{8, 16}));
    backend.RunFrames(5);
    EXPECT_EQ(RequestsTo(kTokenPath), 0);
}

TEST_F(DesktopPushManagerTest, InitRegistersAndReportsWhenTheServicesAreAvailable) {
    KnowDevice();
    Script(kTokenPath, {{200, Envelope("{}")}});
    client->tokens = {"tok-init"};
    FirebaseHelper::Reset();
    FirebaseHelper::SetDependencyCheck(
        [] { return Quorlin::Platform::FromResult(FirebaseHelper::DependencyStatus::Available); });
    auto task = DesktopPushManager::Instance().InitAsync();
    ASSERT_TRUE(Finish(task));
    ASSERT_TRUE(backend.RunUntil([this] { return RequestsTo(kTokenPath) == 1; }, 20'000'000));
    EXPECT_TRUE(static_cast<bool>(client->handler)) << "subscribed to messages";

    // The host's open-URL hook is registered; an empty URL is not kept.
    Korvo::Game::PushOpenUrlHelper::DeliverOpenURL("");
    EXPECT_FALSE(DesktopPushManager::Instance().lastOnNewIntentOpenURL);
    // The URL goes from the host's hook into the desktop manager, and the front reads it from
    // there.
    Korvo::Game::PushOpenUrlHelper::DeliverOpenURL("local:x?sid=1&aid=2");
    EXPECT_EQ(PushManager::GetLastPushOpenUrl(), std::optional<std::string>("local:x?sid=1&aid=2"));
}

TEST_F(DesktopPushManagerTest, UnavailableServicesRegisterNothing) {
    FirebaseHelper::Reset();
    FirebaseHelper::SetDependencyCheck(
        [] { return Quorlin::Platform::FromResult(FirebaseHelper::DependencyStatus::Unavailable); });
    auto task = DesktopPushManager::Instance().InitAsync();
    ASSERT_TRUE(Finish(task));
    // Some more frames pass after the task, so a registration that came late would still be
    // noticed.
    backend.RunFrames(10);
    EXPECT_FALSE(static_cast<bool>(client->handler));
    EXPECT_EQ(client->requests, 0);
}

TEST_F(DesktopPushManagerTest, OnlyAMessageWithinTheLaunchWindowIsCaptured) {
    auto& m = DesktopPushManager::Instance();
    int performed = 0;
    PushManager::SetPushPerformListener(
        std::make_shared<SimplePushPerformListener>([&](const std::string&) { ++performed; }));

    // One second after registration: ignored.
    m.registerFirebaseListenersTime = Quorlin::Platform::Time::FrameTime() - 1.0f;
    m.OnMessageReceived(PushMessage{{{"open_url", "local:late?sid=1&aid=2"}}, "", ""});
    EXPECT_FALSE(m.lastMessageReceivedEventArgs);
    EXPECT_EQ(PushManager::GetLastPushOpenUrl(), std::nullopt);

    m.registerFirebaseListenersTime = Quorlin::Platform::Time::FrameTime();
    // An older URL is put in place to show that the one from the launch message is preferred.
    m.lastOnNewIntentOpenURL = "local:old";
    // An absent message is passed over and does not use up the single capture, so the next one is
    // still kept.
    m.OnMessageReceived(std::nullopt);
    m.OnMessageReceived(PushMessage{{{"open_url", "local:launch?sid=1&aid=2"}}, "", ""});
    EXPECT_EQ(PushManager::GetLastPushOpenUrl(), std::optional<std::string>("local:launch?sid=1&aid=2"));
    // Capturing also dispatches: the listener runs once and one push event with the label perform
    // is logged. The two messages before it caused neither.
    EXPECT_EQ(performed, 1);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].event, "push");
    EXPECT_EQ(logged[0].label, "perform");
    EXPECT_EQ(logged[0].openURL, std::optional<std::string>("local:launch?sid=1&aid=2"));

    // A second message is not captured over the first.
    m.OnMessageReceived(PushMessage{{{"open_url", "local:second"}}, "", ""});
    EXPECT_EQ(PushManager::GetLastPushOpenUrl(), std::optional<std::string>("local:launch?sid=1&aid=2"));
}

TEST_F(DesktopPushManagerTest, LocalOpenUrlIsLoggedOnceAndForcedOnlyOnce) {
    auto& m = DesktopPushManager::Instance();
    std::vector<std::string> performed;
    PushManager::SetPushPerformListener(
        std::make_shared<SimplePushPerformListener>([&](const std::string& u) { performed.push_back(u); }));

    // Not "local:": returned to the caller, never logged nor dispatched.
    m.lastOnNewIntentOpenURL = "quorlin://open?sid=1";
    PushManager::Start();
    EXPECT_EQ(PushManager::GetLastPushOpenUrl(), std::optional<std::string>("quorlin://open?sid=1"));
    EXPECT_TRUE(logged.empty());
    EXPECT_TRUE(performed.empty());

    // The URL with the other scheme did not use up the dispatch, so this one is still logged and
    // performed.
    m.lastOnNewIntentOpenURL = "local:a?sid=1&aid=2";
    PushManager::Start();
    PushManager::OnApplicationForeground();
    EXPECT_EQ(logged.size(), 1u) << "seen at start and at the return to the foreground: logged once";
    EXPECT_EQ(performed.size(), 1u);

    // The start brought the count to 1. The first forced call makes it 2, and the second changes
    // nothing.
    PushManager::RequestPerformIfNeed();
    PushManager::RequestPerformIfNeed();
    EXPECT_EQ(performed.size(), 2u) << "forced once per process";
    EXPECT_EQ(logged.size(), 1u) << "forcing dispatches again but does not log again";
}

} // namespace
} // namespace QuorlinTest

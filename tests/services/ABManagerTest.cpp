// The flag table's fetch sequence against a loopback server that can fail: the shared service
// check, failed and hung fetches, and the flags on the wire. Every launch is a fresh headless
// backend whose wall clock starts where the test says, so the minimum interval is virtual time.
#include "services/ABManager.h"
#include "services/CrashReporter.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/Waits.h"
#include "platform/core/WorkerPool.h"
#include "services/CrashlyticsHelper.h"
#include "services/FirebaseHelper.h"
#include "services/NetworkHelper.h"
#include "services/RemoteConfig.h"
#include "services/ServiceHooks.h"
#include "tests/support/TestHttpServer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace Korvo::Game;
using Json = nlohmann::json;
using Quorlin::Platform::HeadlessBackend;

// Wall-clock time of launch offset 0; the tests give later launches as offsets from it.
constexpr int64_t kStartMs = 1700000000000;
constexpr int64_t kHour = 3600000;

// The query keys and values of a request target, in order.
std::vector<std::pair<std::string, std::string>> QueryPairs(const std::string& target) {
    std::vector<std::pair<std::string, std::string>> pairs;
    const auto q = target.find('?');
    if (q == std::string::npos) return pairs;
    std::string rest = target.substr(q + 1);
    size_t start = 0;
    // The comparison includes the end, so a trailing "&" yields one last empty pair: "a=1&" gives
    // ("a", "1") and ("", "").
    while (start <= rest.size()) {
        const size_t amp = rest.find('&', start);
        const std::string pair = rest.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
        const size_t eq = pair.find('=');
        // A piece without "=" becomes a key with an empty value. Nothing is percent-decoded, so
        // comparisons see the text as sent.
        pairs.emplace_back(pair.substr(0, eq), eq == std::string::npos ? "" : pair.substr(eq + 1));
        if (amp == std::string::npos) break;
        start = amp + 1;
    }
    return pairs;
}

// The last six pairs of a query: the flags.
std::string FlagTail(const std::string& target) {
    const auto pairs = QueryPairs(target);
    std::string out;
    // With nine pairs this starts at index 3; with fewer than six it takes them all, and the
    // mismatch then shows in the comparison.
    for (size_t i = pairs.size() >= 6 ? pairs.size() - 6 : 0; i < pairs.size(); ++i) {
        if (!out.empty()) out += "&";
        out += pairs[i].first + "=" + pairs[i].second;
    }
    return out;
}

// What a request carries before any fetch has succeeded. The order matters as the whole string is
// compared, and the last value is four hours in milliseconds.
constexpr const char* kDefaultTail = "ab_flag=cover&need_vibration=0&extra_blood=0&fast_ad_disable=False&"
                                     "waterfall_ad_delay=2000&configuration_minimum_fetch_interval=14400000";

// What the loopback server gives for the config path. With `hang` set it sends this same answer,
// but only after ReleaseHangs.
struct Answer {
    int status = 200;
    std::string body;
    bool hang = false;
};

// The success form of a service answer, with status 1; the failure row further down uses status 0
// to be refused.
std::string Envelope(const Json& data) {
    return Json{{"status", 1}, {"data", data}, {"err_msg", ""}}.dump();
}

// Connects the flag table to a server the test controls. SetUp installs hooks that point the API
// host at it and supply the request flags; a test then sets the answer with Serve, begins a
// launch, and looks at the flags or at the requests received. The settings store stays open across
// launches, so saved settings survive NewLaunch as they would on a device.
class ABManagerFetchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel test programs apart, and the counter keeps the tests
        // within one program apart.
        static std::atomic<int> serial{0};
        dir = fs::temp_directory_path() /
              ("quorlin-abmanager-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        fs::remove_all(dir);
        fs::create_directories(dir);
        Quorlin::Platform::SettingsStore::Instance().Open(dir);
        server = std::make_unique<Quorlin::Testing::TestHttpServer>(
            [this](httplib::Server& http, Quorlin::Testing::TestHttpServer&) {
                http.Get(RemoteConfig::kPath, [this](const httplib::Request&, httplib::Response& res) {
                    std::unique_lock lock(answerMutex);
                    // Copied under the lock, so a Serve call made while this request hangs does
                    // not alter what it finally sends.
                    const Answer a = answer;
                    if (a.hang) {
                        // Held until the test lets this hang go (or a bound that only a broken
                        // test reaches), so later hangs can hold again.
                        const int mine = hangsReleased;
                        // The wait gives up the lock, so Serve and ReleaseHangs can run meanwhile.
                        // A first hang notes 0 and leaves when the count reaches 1; a later one
                        // notes 1 and holds until 2.
                        hangEnded.wait_for(lock, std::chrono::seconds(30), [&] { return hangsReleased > mine; });
                    }
                    // From here on only the local copy is used, so sending needs no lock.
                    lock.unlock();
                    res.status = a.status;
                    res.set_content(a.body, "application/json");
                });
            });
        Korvo::Utility::ServiceHooks hooks;
        // Only the host is overridden; nullopt means there is no value for the other keys.
        hooks.setting = [this](std::string_view key) -> std::optional<std::string> {
            if (key == "quorlin.api_host") return server->BaseUrl();
            return std::nullopt;
        };
        hooks.abFlags = [] { return ABManager::FlagsForRequest(); };
        Korvo::Utility::ServiceHooks::Install(std::move(hooks));
    }

    void TearDown() override {
        // Comes first, since a handler still held would otherwise sit out its 30 seconds while the
        // server is being stopped.
        ReleaseHangs();
        backend.reset();
        ABManager::ResetForNewLaunch();
        // The setting hook reads `server`, so it has to go before the server does.
        Korvo::Utility::ServiceHooks::Reset();
        server.reset();
        Quorlin::Platform::SettingsStore::Instance().DeleteAll();
        // With an error code remove_all reports a failure without throwing, so cleaning up cannot
        // fail the test.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    void ReleaseHangs() {
        {
            // The count changes under the mutex, so a handler that has just tested it and is about
            // to sleep cannot miss the notification.
            std::lock_guard lock(answerMutex);
            ++hangsReleased;
        }
        hangEnded.notify_all();
    }

    void Serve(Answer a) {
        std::lock_guard lock(answerMutex);
        answer = std::move(a);
    }

    // A new process at kStartMs + offset: nothing in memory, the files of the last one on disk.
    // `timeoutMs` shortens the fetch's time-out for a server that hangs (0: the service's own).
    void NewLaunch(int64_t offsetMs, uint64_t timeoutMs = 0) {
        backend.reset();
        ABManager::ResetForNewLaunch();
        HeadlessBackend::Options options;
        options.wallClockStartMs = kStartMs + offsetMs;
        backend.emplace(options);
        if (timeoutMs > 0) RemoteConfig::Instance().SetDefaultFetchTimeoutMs(timeoutMs);
    }

    // Init and frames until the flags are fetched (or a bound that only a broken test reaches).
    bool LaunchAndFetch(int64_t offsetMs, uint64_t timeoutMs = 0) {
        // Tests that replace the dependency check call NewLaunch and Init themselves, because the
        // replacement has to go in between these two steps.
        NewLaunch(offsetMs, timeoutMs);
        ABManager::Init();
        // Gives false when the bound is reached, so callers assert on the result.
        return backend->RunUntil([] { return ABManager::IsFetched(); }, 600);
    }

    std::vector<Quorlin::Testing::RecordedRequest> ConfigRequests() {
        std::vector<Quorlin::Testing::RecordedRequest> out;
        for (auto& r : server->Requests())
            if (r.path == RemoteConfig::kPath) out.push_back(r);
        return out;
    }

    fs::path dir;
    // The handler uses the mutex, condition and answer declared below, which would be destroyed
    // before this member; TearDown therefore resets it explicitly.
    std::unique_ptr<Quorlin::Testing::TestHttpServer> server;
    std::mutex answerMutex;
    std::condition_variable hangEnded;
    // Guarded by answerMutex, like `answer`. It only grows, which lets each hang wait for a
    // release later than its own start.
    int hangsReleased = 0;
    Answer answer;
    std::optional<HeadlessBackend> backend;
};

TEST_F(ABManagerFetchTest, UnavailableServicesKeepTheDefaultsAndNeverAsk) {
    // A good answer is ready on purpose: if the fetch went out after all, the flag would turn to
    // "grid" and the request would be recorded.
    Serve({200, Envelope({{"ab_flag", "grid"}})});
    NewLaunch(0);
    FirebaseHelper::SetDependencyCheck(
        [] { return Quorlin::Platform::FromResult(FirebaseHelper::DependencyStatus::Unavailable); });
    bool called = false;
    ABManager::FetchedCallback = [&] { called = true; };
    ABManager::Init();
    backend->RunFrames(60);
    // Finished means the check has given its answer, not that the services can be used.
    EXPECT_TRUE(FirebaseHelper::IsInitFinish());
    EXPECT_FALSE(ABManager::IsFetched());
    EXPECT_FALSE(called);
    EXPECT_FALSE(CrashlyticsHelper::isAvailable);
    EXPECT_EQ(ABManager::GetABDict().GetString("ab_flag"), "cover");
    EXPECT_TRUE(ConfigRequests().empty());
}

TEST_F(ABManagerFetchTest, SharedCheckRunsOnceAndIsWaitedForFrameByFrame) {
    Serve({200, Envelope({{"ab_flag", "grid"}})});
    NewLaunch(0);
    int checks = 0;
    // The count goes up before the first suspension, so it records every start of the check, even
    // one that never resumes.
    FirebaseHelper::SetDependencyCheck([&checks]() -> Quorlin::Platform::Task<FirebaseHelper::DependencyStatus> {
        ++checks;
        co_await Quorlin::Platform::WaitSeconds(0.5);
        co_return FirebaseHelper::DependencyStatus::Available;
    });
    ABManager::Init();
    FirebaseHelper::Init(); // push and crash reporting ask too
    // Three callers have now asked: two through ABManager and one directly. One check and one
    // fetch must serve them all.
    ABManager::Init();
    EXPECT_TRUE(FirebaseHelper::IsIniting());
    // These frames have to end before the half second of virtual time is over, so that the state
    // during the wait can be seen.
    backend->RunFrames(20);
    EXPECT_FALSE(FirebaseHelper::IsInitFinish());
    EXPECT_FALSE(CrashlyticsHelper::isAvailable) << "crash reporting waits for the check";
    ASSERT_TRUE(backend->RunUntil([] { return ABManager::IsFetched(); }, 600));
    EXPECT_GE(backend->VirtualSeconds(), 0.5);
    EXPECT_EQ(checks, 1);
    EXPECT_FALSE(FirebaseHelper::IsIniting());
    EXPECT_TRUE(CrashlyticsHelper::isAvailable);
    EXPECT_EQ(ConfigRequests().size(), 1u) << "Init() runs its sequence once per launch";
    EXPECT_EQ(ABManager::GetABDict().GetString("ab_flag"), "grid");
}

TEST_F(ABManagerFetchTest, RaisingCheckStillFinishesAndReportsTheError) {
    NewLaunch(0);
    // The error goes where every manager's errors go: a non-fatal report of the crash reporter.
    Korvo::Game::CrashReporter::Instance().Open(dir / "crash", "b");
    // Set by hand, because here the check that would turn crash reporting on never succeeds.
    Korvo::Game::CrashlyticsHelper::isAvailable = true;
    // Without a co_return or co_await this lambda is an ordinary function, so it throws from the
    // call itself and not from a task that is awaited later.
    FirebaseHelper::SetDependencyCheck([]() -> Quorlin::Platform::Task<FirebaseHelper::DependencyStatus> {
        throw std::runtime_error("dependency check broke");
    });
    ABManager::Init();
    backend->RunFrames(10);
    EXPECT_TRUE(FirebaseHelper::IsInitFinish());
    EXPECT_FALSE(FirebaseHelper::IsIniting());
    EXPECT_FALSE(FirebaseHelper::IsAvailable());
    EXPECT_FALSE(ABManager::IsFetched());
    std::vector<std::string> reported;
    for (const auto& r : Korvo::Game::CrashReporter::Instance().Pending())
        reported.push_back(r.value("message", ""));
    // The reports are read before the reporter closes. Closing it and clearing the flag come
    // before the comparison, so this state does not leak into later tests.
    Korvo::Game::CrashReporter::Instance().Close();
    Korvo::Game::CrashlyticsHelper::isAvailable = false;
    // Comparing the whole list also proves that the error is reported once and nothing else with
    // it.
    EXPECT_EQ(reported, (std::vector<std::string>{"dependency check broke"}));
}

TEST_F(ABManagerFetchTest, FailedFetchAnswersWithTheLastActivatedValuesOrTheDefaults) {
    // Each bad answer that holds a flag uses a value found nowhere else, such as "late" or
    // "refused", so wrongly accepting it would show. Only the hanging row sets a time-out; 300 ms
    // keeps its wait short.
    const struct {
        const char* name;
        Answer bad;
        uint64_t timeoutMs = 0;
    } cases[] = {
        {"HTTP 500", {500, R"({"status":-7,"data":null,"err_msg":"storage failure"})"}},
        {"hang past the time-out", {200, Envelope({{"ab_flag", "late"}}), true}, 300},
        {"failure envelope", {200, R"({"status":0,"data":{"ab_flag":"refused"},"err_msg":""})"}},
        {"data not an object", {200, Envelope(Json::array({"ab_flag", "list"}))}},
        {"not JSON", {200, "<html>gateway</html>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts without fetched values or settings; otherwise the "grid" of the row
        // before would answer where the defaults are expected.
        fs::remove(dir / RemoteConfigCache::kFileName);
        Quorlin::Platform::SettingsStore::Instance().DeleteAll();

        // A first launch that never got an answer: the defaults, and still Fetched.
        Serve(c.bad);
        ASSERT_TRUE(LaunchAndFetch(0, c.timeoutMs));
        EXPECT_EQ(ABManager::GetABDict().GetString("ab_flag"), "cover");
        // Frees the handler of the hanging row; in the other rows it only raises the count.
        ReleaseHangs();

        // A good fetch, then a later launch (past the interval) whose fetch fails.
        Serve({200, Envelope({{"ab_flag", "grid"}, {"extra_blood", "5"}})});
        // Although this is only an hour after the failed launch, the fetch must go out, as no
        // successful one came before it in this row.
        ASSERT_TRUE(LaunchAndFetch(kHour));
        EXPECT_EQ(ABManager::GetABDict().GetString("ab_flag"), "grid");
        Serve(c.bad);
        // Five hours after the good fetch, beyond the default interval of four. A launch inside
        // the interval could use the saved values without asking, and the bad answer would never
        // be tried.
        ASSERT_TRUE(LaunchAndFetch(6 * kHour, c.timeoutMs));
        EXPECT_EQ(ABManager::GetABDict().GetString("ab_flag"), "grid");
        EXPECT_EQ(ABManager::GetABDict().GetString("extra_blood"), "5");
        ReleaseHangs();
    }
}

TEST_F(ABManagerFetchTest, EveryRequestCarriesTheFlagsInTableOrder) {
    // The values deliberately mix strings, a boolean and numbers, since the flags must come out as
    // text in one fixed form.
    Serve({200, Envelope({{"ab_flag", "grid"},
                          {"need_vibration", "1"},
                          {"extra_blood", "5"},
                          {"fast_ad_disable", true},
                          {"waterfall_ad_delay", 3500},
                          {"configuration_minimum_fetch_interval", 60000}})});
    NewLaunch(0);
    int callbacks = 0;
    ABManager::FetchedCallback = [&] {
        ++callbacks;
        EXPECT_TRUE(ABManager::IsFetched());
    };
    ABManager::Init();
    ASSERT_TRUE(backend->RunUntil([] { return ABManager::IsFetched(); }, 600));
    // A few more frames give a second, unwanted callback the chance to show.
    backend->RunFrames(3);
    EXPECT_EQ(callbacks, 1);

    const auto fetches = ConfigRequests();
    ASSERT_EQ(fetches.size(), 1u);
    EXPECT_EQ(FlagTail(fetches[0].target), kDefaultTail) << "the fetch itself goes out with the defaults";

    // The JSON true is written "True". The last pair still reads 14400000 although the answer said
    // 60000: the new interval shows in the saved setting and in RemoteConfig's settings, both
    // checked below.
    const std::string changed = "ab_flag=grid&need_vibration=1&extra_blood=5&fast_ad_disable=True&"
                                "waterfall_ad_delay=3500&configuration_minimum_fetch_interval=14400000";
    const auto onMain = Korvo::Utility::NetworkHelper::GetRequest("/echo", std::nullopt);
    EXPECT_EQ(FlagTail(onMain.url), changed);
    auto built = Quorlin::Platform::RunOnWorker(
        [] { return Korvo::Utility::NetworkHelper::POSTRequest("/echo", std::nullopt, Json::object()).url; });
    // Frames must keep running until the worker is done; only then is the result read.
    ASSERT_TRUE(backend->RunUntil([&] { return built.IsDone(); }, 10));
    EXPECT_EQ(FlagTail(built.Result()), changed) << "a request built on a worker reads the published copy";

    EXPECT_EQ(Quorlin::Platform::SettingsStore::Instance().GetString(ABManager::PREF_KEY_MINIMUM_FETCH_INTERVAL),
              "60000");
    // The interval reaches the fetch settings as a number, while the store above holds it as text.
    EXPECT_EQ(RemoteConfig::Instance().Settings().minimumFetchIntervalInMilliseconds, 60000u);
    EXPECT_EQ(RemoteConfig::Instance().Settings().fetchTimeoutInMilliseconds, 0u);
}

} // namespace

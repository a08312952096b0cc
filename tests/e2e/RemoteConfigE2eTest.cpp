// The flag table against the game's own server: the in-process server started the way the game
// starts it, remote_config.json edited in its content directory, and launches simulated by fresh
// headless backends whose wall clock starts where the test says (the minimum fetch interval is
// measured on it), with nothing kept in memory between them.
#include "app/bootstrap/LocalServerBootstrap.h"
#include "app/bootstrap/ServiceSetup.h"
#include "app/flow/HeadlessFlow.h"
#include "content/hub/BeginnerGuiderHelper.h"
#include "content/hub/PlayRoomCenter.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/core/SettingsStore.h"
#include "services/ABManager.h"
#include "services/CrashlyticsHelper.h"
#include "services/NetworkHelper.h"
#include "services/RemoteConfig.h"
#include "services/RemoteConfigCache.h"
#include "services/ServiceHooks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace Korvo::Game;
using Quorlin::Platform::HeadlessBackend;
using Quorlin::Platform::SettingsStore;

// Base of the simulated wall clock in milliseconds. Test times are offsets from it, and the value
// needs 64 bits.
constexpr int64_t kStartMs = 1700000000000;
constexpr int64_t kMinute = 60000;
constexpr int64_t kHour = 3600000;
// The end of a request URL when every flag has its default. Order and spelling count, including
// the capital in False. 14400000 ms is four hours.
constexpr const char* kDefaultTail = "&ab_flag=cover&need_vibration=0&extra_blood=0&fast_ad_disable=False&"
                                     "waterfall_ad_delay=2000&configuration_minimum_fetch_interval=14400000";

// Creates missing parent folders and replaces the whole file, so a second call leaves nothing of
// the first text.
void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class RemoteConfigE2eTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel test processes apart and the counter keeps tests within
        // one process apart. remove_all then clears what an earlier process with the same id may
        // have left.
        static std::atomic<int> serial{0};
        root = fs::temp_directory_path() /
               ("quorlin-e2e-remote-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        fs::remove_all(root);
        dataDir = root / "data";
        contentDir = root / "content";
        fs::create_directories(dataDir);
        // The server does not start without a catalogue; an empty one is enough because these
        // tests only need the flags.
        WriteText(contentDir / "catalogue.json", R"({"items": [], "filters": []})");
        SettingsStore::Instance().Open(dataDir);
        Quorlin::App::ServiceSetup::Install();
    }

    void TearDown() override {
        // The server goes first because its log callback uses logMutex and configRequests. Both
        // are declared after local and would be destroyed before it if this were left to the
        // destructor.
        local.reset();
        backend.reset();
        ABManager::ResetForNewLaunch();
        Quorlin::App::ServiceSetup::ClearRunSettings();
        Korvo::Utility::ServiceHooks::Reset();
        SettingsStore::Instance().DeleteAll();
        // With an error code, a folder that cannot be deleted does not throw out of TearDown.
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // The ASSERT at the end only leaves this helper, so a test that calls it goes on after a
    // failed start.
    void StartServer() {
        local = std::make_unique<Quorlin::App::LocalServerBootstrap>();
        Quorlin::App::LocalServerOptions options;
        options.contentDir = contentDir;
        options.dataDir = dataDir;
        options.requestLog = [this](const std::string& line) {
            std::lock_guard lock(logMutex);
            // The spaces on both sides make the path match as a whole word, so a longer path that
            // merely begins the same way is not counted.
            if (line.find(" /common/remote_config ") != std::string::npos) ++configRequests;
        };
        ASSERT_TRUE(local->StartIfNeeded(options));
    }

    int ConfigRequests() {
        std::lock_guard lock(logMutex);
        return configRequests;
    }

    // Replaces the whole flag file; a key left out of the text is gone. A running server serves
    // the new text without a restart.
    void WriteRemote(const std::string& json) { WriteText(contentDir / "remote_config.json", json); }

    // A new process at kStartMs + offset, then Init and frames until the flags are fetched.
    bool Launch(int64_t offsetMs) {
        // Only the settings store and the files in dataDir pass from one launch to the next. The
        // old backend is destroyed before the flag state is reset and before its successor is
        // built.
        backend.reset();
        ABManager::ResetForNewLaunch();
        HeadlessBackend::Options options;
        options.wallClockStartMs = kStartMs + offsetMs;
        backend.emplace(options);
        ABManager::Init();
        // True means the flags are ready, whether they came from the server, the cache or the
        // defaults. Only ConfigRequests tells whether the server was asked.
        return backend->RunUntil([] { return ABManager::IsFetched(); }, 600);
    }

    // The marker tells a flag missing from the table from one whose value is an empty text.
    static std::string Flag(const char* key) { return ABManager::GetABDict().GetString(key).value_or("(absent)"); }
    static std::string StoredInterval() {
        return SettingsStore::Instance().GetString(ABManager::PREF_KEY_MINIMUM_FETCH_INTERVAL, "(absent)");
    }
    // The path does not matter to the tests; they look at the flags at the end of the URL.
    static std::string RequestUrl() { return Korvo::Utility::NetworkHelper::GetRequest("/quorlin/stage/list", {}).url; }

    fs::path root, dataDir, contentDir;
    std::unique_ptr<Quorlin::App::LocalServerBootstrap> local;
    // Optional, so that a launch can destroy the old backend and build a new one with another
    // start time.
    std::optional<HeadlessBackend> backend;
    std::mutex logMutex;
    int configRequests = 0;
};

TEST_F(RemoteConfigE2eTest, FirstLaunchWithoutNetworkSendsTheDefaults) {
    ASSERT_TRUE(Launch(0)) << "the service answers with the defaults, and that counts as fetched";
    EXPECT_TRUE(CrashlyticsHelper::isAvailable);
    EXPECT_TRUE(RequestUrl().ends_with(kDefaultTail)) << RequestUrl();
    // The default interval is stored even when nothing was fetched.
    EXPECT_EQ(StoredInterval(), "14400000");
    EXPECT_FALSE(fs::exists(dataDir / RemoteConfigCache::kFileName)) << "nothing was fetched, nothing cached";

    // The network comes back: the next launch fetches at once (nothing was ever fetched).
    WriteRemote(R"({"ab_flag": "grid"})");
    StartServer();
    // One minute is far inside the four hours just stored, yet the server is asked: without an
    // earlier fetch there is no time to measure the interval from.
    ASSERT_TRUE(Launch(kMinute));
    EXPECT_EQ(ConfigRequests(), 1);
    EXPECT_EQ(Flag("ab_flag"), "grid");
}

TEST_F(RemoteConfigE2eTest, ChangedFileIsSeenAfterTheIntervalAndNotBefore) {
    WriteRemote(R"({"ab_flag": "grid", "extra_blood": "5", "configuration_minimum_fetch_interval": 60000})");
    StartServer();
    ASSERT_TRUE(Launch(0));
    EXPECT_EQ(Flag("ab_flag"), "grid");
    // The fetched interval is kept in the settings and paces later fetches. The request URL below
    // still carries the default 14400000, so the two must not be taken for the same value.
    EXPECT_EQ(StoredInterval(), "60000");
    EXPECT_TRUE(RequestUrl().ends_with("&ab_flag=grid&need_vibration=0&extra_blood=5&fast_ad_disable=False&"
                                       "waterfall_ad_delay=2000&configuration_minimum_fetch_interval=14400000"))
        << "the interval's own flag keeps the table's value: " << RequestUrl();

    WriteRemote(R"({"ab_flag": "list", "configuration_minimum_fetch_interval": 60000})");
    // Offsets count from kStartMs, not from the previous launch: this one is 30 s after the first,
    // half of the 60 s interval.
    ASSERT_TRUE(Launch(30000));
    EXPECT_EQ(Flag("ab_flag"), "grid") << "within the interval the cache answers";
    EXPECT_EQ(Flag("extra_blood"), "5");
    EXPECT_EQ(ConfigRequests(), 1);

    // The extra second is needed because the first fetch finished a few frames after its launch,
    // and the interval counts from there.
    ASSERT_TRUE(Launch(kMinute + 1000));
    EXPECT_EQ(Flag("ab_flag"), "list");
    EXPECT_EQ(Flag("extra_blood"), "0") << "a flag the file no longer has falls back to its default";
    EXPECT_EQ(ConfigRequests(), 2);

    // Within one launch the interval runs on virtual time as well.
    WriteRemote(R"({"ab_flag": "tile"})");
    // At 60 frames a second this is 30 s after the fetch, still inside the 60 s interval. The 31 s
    // run further down brings the total to 61 s and past it.
    backend->RunFrames(30 * 60);
    auto early = RemoteConfig::Instance().FetchAndActivateAsync();
    ASSERT_TRUE(backend->RunUntil([&] { return early.IsDone(); }, 10));
    // The task still completes inside the interval; its false result says that no new values were
    // activated.
    EXPECT_FALSE(early.Result());
    EXPECT_EQ(RemoteConfig::Instance().GetValue("ab_flag").AsString(), "list");
    backend->RunFrames(31 * 60);
    auto late = RemoteConfig::Instance().FetchAndActivateAsync();
    ASSERT_TRUE(backend->RunUntil([&] { return late.IsDone(); }, 10));
    EXPECT_TRUE(late.Result());
    // Read from RemoteConfig itself, as this fetch did not go through ABManager's launch sequence.
    EXPECT_EQ(RemoteConfig::Instance().GetValue("ab_flag").AsString(), "tile");
    EXPECT_EQ(ConfigRequests(), 3);
}

TEST_F(RemoteConfigE2eTest, ExtraBloodReachesThePlayRoomOnlyAsANumber) {
    StartServer();
    // The flag is added to the stage's hp of 100: "5" gives 105, "-20" gives 80, and "abc" is no
    // number and leaves 100.
    const struct {
        const char* remote;
        int32_t hp;
    } cases[] = {{"5", 105}, {"abc", 100}, {"-20", 80}};
    int64_t at = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remote);
        WriteRemote(std::string(R"({"extra_blood": ")") + c.remote +
                    R"(", "configuration_minimum_fetch_interval": 60000})");
        // Each launch is an hour after the last, well past the one-minute interval, so every case
        // fetches its own file.
        ASSERT_TRUE(Launch(at += kHour));
        EXPECT_EQ(Flag("extra_blood"), c.remote) << "the table keeps the text as it came";
        // PrepareLoading changes the model in place, so each case needs a fresh one or the
        // additions would pile up.
        auto stage = std::make_shared<StageModel>();
        stage->stage.emplace();
        stage->stage->sid = "s1";
        stage->stage->hp = 100;
        PlayRoomCenter::Instance().PrepareLoading(stage);
        EXPECT_EQ(stage->stage->hp, c.hp);
    }
}

TEST_F(RemoteConfigE2eTest, RemoteIntervalAtOrBelowZeroIsRefusedAndOthersClamped) {
    StartServer();
    // The remote texts are pasted into the JSON as they are, which is why "abc" brings its own
    // quotes. Refused values leave the stored hour, 3600000. The others are clamped: 10 rises to
    // 60000, one minute, and 1000000000000 falls to 604800000, seven days.
    const struct {
        const char* remote;
        const char* stored;
    } cases[] = {
        {"-5", "3600000"}, // as unsigned text it would have been 18446744073709551611
        {"0", "3600000"},  {"\"abc\"", "3600000"}, {"10", "60000"}, {"1000000000000", "604800000"},
    };
    int64_t at = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remote);
        // Set again for each case, so that a refused value shows as an unchanged 3600000 and not
        // as what the previous case stored.
        SettingsStore::Instance().SetString(ABManager::PREF_KEY_MINIMUM_FETCH_INTERVAL, "3600000");
        WriteRemote(std::string(R"({"ab_flag": "grid", "configuration_minimum_fetch_interval": )") + c.remote + "}");
        const int before = ConfigRequests();
        // Eight days is more than the seven-day upper limit, so each launch fetches whatever
        // interval the case before it left.
        ASSERT_TRUE(Launch(at += 8 * 24 * kHour));
        EXPECT_EQ(ConfigRequests(), before + 1);
        EXPECT_EQ(StoredInterval(), c.stored);
        EXPECT_EQ(RemoteConfig::Instance().Settings().minimumFetchIntervalInMilliseconds, std::stoull(c.stored));
    }

    // The refused value did not stop the device from fetching: an hour later it asks again and
    // takes a good value.
    SettingsStore::Instance().SetString(ABManager::PREF_KEY_MINIMUM_FETCH_INTERVAL, "3600000");
    WriteRemote(R"({"ab_flag": "grid", "configuration_minimum_fetch_interval": -5})");
    ASSERT_TRUE(Launch(at += 8 * 24 * kHour));
    WriteRemote(R"({"ab_flag": "list", "configuration_minimum_fetch_interval": 7200000})");
    const int before = ConfigRequests();
    // The refused -5 left one hour in force, so an hour and a second later is late enough. The
    // 7200000 served now lies within the limits and is stored as it is.
    ASSERT_TRUE(Launch(at + kHour + 1000));
    EXPECT_EQ(ConfigRequests(), before + 1);
    EXPECT_EQ(Flag("ab_flag"), "list");
    EXPECT_EQ(StoredInterval(), "7200000");
}

TEST_F(RemoteConfigE2eTest, WrongKindAdFlagKeepsBothAdValues) {
    // The number 1 is the wrong kind for the boolean flag. The delay of 3000 would do by itself,
    // but the two are taken together or not at all; ab_flag is not affected.
    WriteRemote(R"({"ab_flag": "grid", "fast_ad_disable": 1, "waterfall_ad_delay": 3000})");
    StartServer();
    ASSERT_TRUE(Launch(0)) << "the guard lets the sequence finish";
    EXPECT_EQ(Flag("ab_flag"), "grid");
    EXPECT_EQ(Flag("fast_ad_disable"), "False");
    EXPECT_EQ(Flag("waterfall_ad_delay"), "2000") << "the delay is dropped with the boolean";
    EXPECT_EQ(StoredInterval(), "14400000");

    WriteRemote(R"({"fast_ad_disable": "true", "waterfall_ad_delay": "3000"})");
    // Five hours is past the four-hour interval that the first launch stored.
    ASSERT_TRUE(Launch(5 * kHour));
    EXPECT_EQ(Flag("fast_ad_disable"), "True") << "exact texts convert";
    EXPECT_EQ(Flag("waterfall_ad_delay"), "3000");
}

TEST_F(RemoteConfigE2eTest, BadStoredIntervalMeansFourHours) {
    StartServer();
    for (const char* stored : {"abc", "0", "-5"}) {
        SCOPED_TRACE(stored);
        // The clock goes back to the start in every round. Without the cache file, and so without
        // an earlier fetch time, the launch at 0 fetches at once.
        fs::remove(dataDir / RemoteConfigCache::kFileName);
        WriteRemote(R"({"ab_flag": "grid"})");
        ASSERT_TRUE(Launch(0));
        // The counter runs on through all rounds, so each one compares with its own starting
        // count.
        const int fetched = ConfigRequests();
        SettingsStore::Instance().SetString(ABManager::PREF_KEY_MINIMUM_FETCH_INTERVAL, stored);
        WriteRemote(R"({"ab_flag": "list"})");

        // An interval taken as zero would fetch here. Together with the launch just after four
        // hours, this pins the fallback between the two times.
        ASSERT_TRUE(Launch(2 * kHour));
        EXPECT_EQ(ConfigRequests(), fetched) << "two hours are within four";
        EXPECT_EQ(Flag("ab_flag"), "grid");
        // A launch writes its own interval to this setting, so the bad text has to be put back
        // before the next one.
        SettingsStore::Instance().SetString(ABManager::PREF_KEY_MINIMUM_FETCH_INTERVAL, stored);
        ASSERT_TRUE(Launch(4 * kHour + 1000));
        EXPECT_EQ(ConfigRequests(), fetched + 1);
        EXPECT_EQ(Flag("ab_flag"), "list");
    }
}

TEST_F(RemoteConfigE2eTest, CacheFileThatIsNotJsonIsReplacedByTheNextFetch) {
    // The text breaks off inside a value, as a half-written file would. The offline launch then
    // falls back to the defaults.
    WriteText(dataDir / RemoteConfigCache::kFileName, "{\"format\": 1, \"values\": {\"ab_flag\": \"gr");
    ASSERT_TRUE(Launch(0));
    EXPECT_EQ(Flag("ab_flag"), "cover");

    WriteRemote(R"({"ab_flag": "grid"})");
    StartServer();
    // The broken cache gave no fetch time, so one minute is enough for a new request.
    ASSERT_TRUE(Launch(kMinute));
    EXPECT_EQ(Flag("ab_flag"), "grid");
    const auto cached = RemoteConfigCache::Load(dataDir);
    ASSERT_TRUE(cached.has_value());
    EXPECT_EQ(cached->values.value("ab_flag", ""), "grid");
    ASSERT_TRUE(cached->fetchedAtMs.has_value());
    // The fetch time comes from the simulated wall clock, so it must lie within one second after
    // this launch's start.
    EXPECT_GE(*cached->fetchedAtMs, kStartMs + kMinute);
    EXPECT_LT(*cached->fetchedAtMs, kStartMs + kMinute + 1000) << "the fetch took a few frames at most";

    // Offline again: the cached values answer.
    local.reset();
    Quorlin::App::ServiceSetup::ClearRunSettings();
    // Ten hours is past the interval, but with the server stopped and its run settings cleared
    // there is no host to ask. Old cached values still win over the defaults.
    ASSERT_TRUE(Launch(10 * kHour));
    EXPECT_EQ(Flag("ab_flag"), "grid");
}

TEST_F(RemoteConfigE2eTest, StartUpFlowFetchesTheFlagsOnce) {
    WriteRemote(R"({"ab_flag": "grid"})");
    StartServer();
    backend.reset();
    ABManager::ResetForNewLaunch();
    // With the guide marked as seen, Begin without a stage ends on the main list instead of
    // playing the guide.
    BeginnerGuiderHelper::SetShowed();
    SettingsStore::Instance().SetString("language", "en");
    Quorlin::Play::PlayOptions options;
    options.fps = 30;
    options.input = Quorlin::Play::PlayOptions::Input::Autoplay;
    {
        // The flow runs on its own backend, so this test does not use Launch.
        Quorlin::App::HeadlessFlow flow(options, QUORLIN_ASSETS_DIR);
        flow.Begin(nullptr);
        EXPECT_EQ(flow.Run(), Quorlin::App::HeadlessFlow::Stop::MainList);
        // The main list can be reached before the flags have arrived, so the wait is separate.
        ASSERT_TRUE(flow.Backend().RunUntil([] { return ABManager::IsFetched(); }, 60));
        flow.Begin(nullptr); // a second scene start in the same launch asks nothing more
        // These frames give an unwanted second request time to reach the server before the count
        // is checked.
        flow.Backend().RunFrames(10);
    }
    EXPECT_EQ(Flag("ab_flag"), "grid");
    EXPECT_EQ(ConfigRequests(), 1);
}

} // namespace

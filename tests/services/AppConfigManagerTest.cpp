// The app configuration: the stored copy at construction, the fetch with its two attempts, and
// the typed look-ups with their reports.
#include "ManagerFixture.h"

#include "services/AppConfigManager.h"

namespace QuorlinTest {
namespace {

using Korvo::Game::AppConfigManager;
using Quorlin::Platform::SettingsStore;
using Json = nlohmann::json;

constexpr const char* kPath = "/app_config";

class AppConfigManagerTest : public ManagerFixture {
protected:
    // Runs a fetch to its end and checks that it did not fault. A failed ASSERT returns from this
    // helper only, so the calling test carries on with its own checks.
    void FetchWith(AppConfigManager& m, int timeout) {
        auto task = m.FetchAsync(timeout);
        ASSERT_TRUE(Finish(task));
        EXPECT_FALSE(task.IsFaulted()) << "never raises";
    }
    // Writes straight into the map, so the look-up tests need neither a stored copy nor a server
    // answer.
    static void Fill(AppConfigManager& m, const Json& configs) {
        for (const auto& [k, v] : configs.items())
            m.configs[k] = v;
    }
};

TEST_F(AppConfigManagerTest, ConstructionLoadsTheStoredMapOrStartsEmpty) {
    // Only a JSON object counts as a stored map. Empty text, broken text, a list and a bare string
    // each give 0 entries, and the constructor must not throw on them.
    const std::pair<const char*, size_t> cases[] = {
        {R"({"shms":false,"STORE_REVIEW_FINISH_COUNT":"7"})", 2},
        {"", 0},
        {"not json {", 0},
        {R"(["a","b"])", 0},
        {R"("text")", 0},
    };
    for (const auto& [stored, size] : cases) {
        SCOPED_TRACE(stored);
        // Must come before the manager is built, since construction is what reads the stored copy.
        SettingsStore::Instance().SetString(AppConfigManager::kStoredKey, stored);
        AppConfigManager m;
        EXPECT_EQ(m.configs.size(), size);
    }
}

TEST_F(AppConfigManagerTest, ANonEmptyMapReplacesTheConfigsAndIsStoredForTheNextStart) {
    Script(kPath, {{200, Envelope(R"({"shms":false,"STORE_REVIEW_FINISH_COUNT":"7","nested":{"a":[1,2]}})")}});
    AppConfigManager m;
    // The answer lacks this key, so its absence after the fetch shows that the map is replaced and
    // not merged.
    m.configs["old"] = 1;
    FetchWith(m, 1);
    EXPECT_FALSE(m.ContainKey("old"));
    EXPECT_FALSE(m.SHMS());
    EXPECT_EQ(m.TryGetNumValue("STORE_REVIEW_FINISH_COUNT"), 7.0);

    // The device-information map travels as the query, after the common parameters.
    const auto requests = server->Requests();
    ASSERT_EQ(requests.size(), 1u);
    for (const char* key : {"resolution", "dpi", "device_model", "system_memory_size", "graphics_device_name",
                            "max_texture_size", "supports_instancing", "processor_count", "processor_type"})
        EXPECT_EQ(requests[0].params.count(key), 1u) << key;
    // Booleans travel as capitalised text, not as the JSON word false.
    EXPECT_EQ(requests[0].params.find("supports_instancing")->second, "False");

    // A second store opened on the same directory reads what was written to disk, not what the
    // first one holds in memory.
    SettingsStore reopened;
    ASSERT_TRUE(reopened.Open(dir));
    EXPECT_EQ(Json::parse(reopened.GetString(AppConfigManager::kStoredKey))["STORE_REVIEW_FINISH_COUNT"], "7");
    AppConfigManager next;
    // The three entries are shms, STORE_REVIEW_FINISH_COUNT and nested, loaded by the constructor
    // without a fetch.
    EXPECT_EQ(next.configs.size(), 3u);
}

TEST_F(AppConfigManagerTest, FailedOrUnusableAnswersKeepThePreviousMap) {
    struct Case {
        const char* name;
        Answer answer;
        int requests; // completed answers end the fetch; raised errors get one more attempt
    };
    const Case cases[] = {
        {"empty data", {200, Envelope("{}")}, 1},
        {"data a list", {200, Envelope(R"([{"shms":false}])")}, 1},
        {"data a number", {200, Envelope("3")}, 1},
        {"failure envelope", {200, R"({"status":-7,"data":{"shms":false}})"}, 1},
        {"malformed JSON", {200, R"({"status":1,"data":{"shms")"}, 1},
        {"server error", {500, "status 500"}, 2},
        {"not found", {404, "no"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Script(kPath, {c.answer});
        // The request count runs on through all cases, so each one compares the difference: a 500
        // or 404 adds 2, the completed answers add 1.
        const int before = RequestsTo(kPath);
        AppConfigManager m;
        // The value false is chosen because an absent shms reads as true. If a bad answer emptied
        // the map, SHMS would turn true and the check below would fail.
        m.configs["shms"] = "false";
        Quorlin::Platform::LogCapture log;
        FetchWith(m, 1);
        EXPECT_EQ(RequestsTo(kPath) - before, c.requests);
        ASSERT_EQ(m.configs.size(), 1u);
        EXPECT_FALSE(m.SHMS());
        EXPECT_FALSE(log.Lines().empty());
        // A rejected answer must not reach the store either, or the next start would load it.
        EXPECT_FALSE(SettingsStore::Instance().HasKey(AppConfigManager::kStoredKey));
    }
    EXPECT_EQ(CrashReports(), 0u) << "HTTP errors are not reported";
}

TEST_F(AppConfigManagerTest, AServerThatHangsCostsTwoAttemptsOfTheFirstRunTimeOut) {
    Script(kPath, {{200, "", true}});
    AppConfigManager m;
    m.configs["kept"] = true;
    auto task = m.FetchAsync(1); // two attempts of 1 s each, in real time
    // The limit has to lie above the two seconds that two attempts of one second take.
    ASSERT_TRUE(backend.RunUntil([&] { return task.IsDone(); }, 4'000'000'000));
    EXPECT_EQ(RequestsTo(kPath), 2);
    EXPECT_TRUE(m.ContainKey("kept"));
    EXPECT_EQ(CrashReports(), 0u);
    // Lets the held answers go before the fixture is torn down.
    server->Release();
}

TEST_F(AppConfigManagerTest, ShmsReadsStringsAndBooleansAndReportsAnythingElseAsTrue) {
    struct Case {
        Json value; // null: absent
        bool expected;
        size_t reports;
    };
    // Text is compared without regard to case, as TRUE and False show. The number 1 and the text
    // yes are not taken as Booleans: they give true, as an absent key does, but each leaves one
    // crash report.
    const Case cases[] = {
        {nullptr, true, 0},  {"false", false, 0}, {false, false, 0}, {"TRUE", true, 0},
        {"False", false, 0}, {true, true, 0},     {1, true, 1},      {"yes", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        // Reports pile up over the loop, so only the difference belongs to the case.
        const size_t before = CrashReports();
        AppConfigManager m;
        if (!c.value.is_null()) Fill(m, {{"shms", c.value}});
        EXPECT_EQ(m.SHMS(), c.expected);
        EXPECT_EQ(CrashReports() - before, c.reports);
    }
}

TEST_F(AppConfigManagerTest, NumberLookUpsParseTheTextForm) {
    AppConfigManager m;
    // Numbers are read by way of their text, so 7 and "7" both give 7.0. The Boolean becomes True,
    // which does not parse as a number.
    Fill(m, {{"s", "7"}, {"n", 7}, {"f", 2.5}, {"word", "seven"}, {"flag", true}});
    EXPECT_EQ(m.TryGetNumValue("s"), 7.0);
    EXPECT_EQ(m.TryGetNumValue("n"), 7.0);
    EXPECT_EQ(m.TryGetNumValue("f"), 2.5);
    // An absent key gives nullopt without a report, whereas a value that does not parse gives
    // nullopt and one report.
    EXPECT_EQ(m.TryGetNumValue("absent"), std::nullopt);
    EXPECT_EQ(CrashReports(), 0u);
    EXPECT_EQ(m.TryGetNumValue("word"), std::nullopt);
    EXPECT_EQ(m.TryGetNumValue("flag"), std::nullopt);
    EXPECT_EQ(CrashReports(), 2u) << "each parse failure is reported";
    const auto reports = Korvo::Game::CrashReporter::Instance().Pending();
    // The report carries the C++ type of the exception, and its message quotes the text that
    // failed, so the faulty entry can be found from the report.
    EXPECT_EQ(reports[0]["type"], "std::invalid_argument");
    EXPECT_NE(reports[0]["message"].get<std::string>().find("seven"), std::string::npos);
    EXPECT_EQ(m.TryGetStringValue("flag"), "True");
}

} // namespace
} // namespace QuorlinTest

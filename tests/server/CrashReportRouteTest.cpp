// POST /common/crash/report: checked, signed, capped, and stored once per report id.
#include "ServerFixture.h"

#include "server/storage/CrashReports.h"

namespace ServerTest {
namespace {

using Quorlin::Server::CrashReports;

// A complete report that the route accepts. The tests change one member at a time, so a refusal
// has a single cause.
Json Report(const std::string& id = "r-1") {
    return {{"report_id", id},        {"kind", "non_fatal"}, {"type", "std::runtime_error"}, {"message", "bad json"},
            {"stack", {"f1", "f2"}},  {"log", {"line"}},     {"user_id", "dev-A"},           {"build_id", "abc"},
            {"app_version", "0.1.0"}, {"ts", kNowMs}};
}

class CrashReportRouteTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        auto config = Config();
        config.databasePath = DatabaseFor(root / "server.db");
        fs::create_directories(root);
        StartServer(std::move(config));
    }
    // Opens the database a second time next to the running server, so the tests see what was
    // really written and not what the server holds in memory.
    std::vector<CrashReports::Stored> Stored() { return CrashReports(DatabaseFor(root / "server.db")).All(); }
};

TEST_F(CrashReportRouteTest, AReportIsStoredOnceHoweverOftenItIsSent) {
    const Json first = Data(PostJson(Signed(CrashReports::kPath), Report()));
    EXPECT_EQ(first["report_id"], "r-1");
    EXPECT_EQ(first["stored"], true);
    const Json again = Data(PostJson(Signed(CrashReports::kPath), Report()));
    EXPECT_EQ(again["stored"], false) << "a resent report is a duplicate";

    Json fatal = Report("r-2");
    fatal["kind"] = "fatal";
    fatal["signal"] = 11;
    // Compressed bodies are read through the capped inflater.
    const auto gz = Quorlin::Platform::Gzip::Compress(Quorlin::Platform::AsBytes(fatal.dump()));
    // Signed with an empty device id while the body still says user_id dev-A. The row's empty udid
    // below shows that the id is taken from the request and not from the report.
    Data(Post(Signed(CrashReports::kPath, ""), Quorlin::Platform::ToString(gz), {{"Content-Encoding", "gzip"}}));

    const auto rows = Stored();
    // Three posts leave two rows, because the repeated r-1 adds none. ASSERT keeps the indexing
    // below within range.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].reportId, "r-1");
    EXPECT_EQ(rows[0].udid, "dev-A");
    EXPECT_EQ(rows[0].kind, "non_fatal");
    EXPECT_EQ(rows[0].type, "std::runtime_error");
    EXPECT_EQ(rows[0].receivedMs, kNowMs);
    EXPECT_EQ(Json::parse(rows[0].body)["stack"], Json::array({"f1", "f2"}));
    EXPECT_EQ(rows[1].kind, "fatal");
    EXPECT_EQ(rows[1].udid, "") << "a crash before the device had an id is kept too";
}

TEST_F(CrashReportRouteTest, MalformedReportsAreRefusedAndNothingIsStored) {
    // Returns a valid report with one member replaced. A null value removes the member instead, so
    // this helper cannot produce a report that carries an explicit null.
    auto with = [](const char* key, Json value) {
        Json r = Report();
        if (value.is_null()) {
            r.erase(key);
        } else {
            r[key] = std::move(value);
        }
        return r.dump();
    };
    const std::pair<const char*, std::string> cases[] = {
        {"no body", ""},
        {"not JSON", "{\"report_id\":"},
        {"a list", "[1,2]"},
        {"no report id", with("report_id", nullptr)},
        {"report id with a slash", with("report_id", "../x")},
        {"report id too long", with("report_id", std::string(65, 'a'))},
        {"report id a number", with("report_id", 7)},
        {"unknown kind", with("kind", "warning")},
        {"no type", with("type", nullptr)},
        {"stack not a list", with("stack", "f1")},
        {"log of numbers", with("log", Json::array({1, 2}))},
        {"signal a string", with("signal", "11")},
    };
    for (const auto& [name, body] : cases) {
        ExpectFailure(Post(Signed(CrashReports::kPath), body), 400, name);
    }
    // Checked once after the loop: a single refused body that left a row behind would fail here.
    EXPECT_TRUE(Stored().empty());
}

TEST_F(CrashReportRouteTest, UnsignedAndOversizedReportsAreRefused) {
    // The address is built by hand with the device id but no signature, so the signature is the
    // only thing missing.
    ExpectFailure(PostJson(std::string(CrashReports::kPath) + "?unique_device_id=dev-A", Report()), 403, "unsigned");
    Json big = Report();
    // The message alone is as long as the cap, so the JSON around it takes the report over. A run
    // of one letter compresses to very little, so what is sent stays small and only the inflated
    // size can cause the 413.
    big["message"] = std::string(CrashReports::kMaxInflatedBytes, 'x');
    const auto gz = Quorlin::Platform::Gzip::Compress(Quorlin::Platform::AsBytes(big.dump()));
    ExpectFailure(Post(Signed(CrashReports::kPath), Quorlin::Platform::ToString(gz), {{"Content-Encoding", "gzip"}}),
                  413, "inflates beyond the cap");
    EXPECT_TRUE(Stored().empty());
}

} // namespace
} // namespace ServerTest

// What ExceptionHelper reports and what it drops, through the game's own crash reporter.
#include "ManagerFixture.h"

#include "platform/core/Cancellation.h"
#include "platform/net/HttpError.h"
#include "services/AggregateException.h"
#include "services/ExceptionHelper.h"

#include <stdexcept>

namespace QuorlinTest {
namespace {

using Korvo::Game::AggregateException;
using Korvo::Game::CrashReporter;
using Korvo::Game::ExceptionHelper;
using Quorlin::Platform::HttpError;
using Quorlin::Platform::HttpErrorKind;
using Quorlin::Platform::OperationCanceled;
using Json = nlohmann::json;

// The static type of the argument is what gets stored, so a caller has to pass the exact exception
// class. An exception passed through a reference to its base would be sliced to that base.
template <typename E> std::exception_ptr Ptr(E e) {
    return std::make_exception_ptr(std::move(e));
}

class ExceptionHelperTest : public ManagerFixture {
protected:
    // A report without a "message" becomes an empty string instead of being skipped, so a surplus
    // report still makes the vectors differ. The order of Pending() is kept and matters to the
    // comparison.
    std::vector<std::string> ReportedMessages() {
        std::vector<std::string> out;
        for (const Json& r : CrashReporter::Instance().Pending())
            out.push_back(r.value("message", ""));
        return out;
    }
};

TEST_F(ExceptionHelperTest, ReportsOnlyWhatIsNotATransportErrorOrCancellation) {
    struct Case {
        const char* name;
        std::exception_ptr error;
        std::vector<std::string> reported;
    };
    // An aggregate is judged member by member: "parse" is reported while the cancellation beside
    // it is dropped. Nesting is followed depth first, hence "inner" before "outer".
    const Case cases[] = {
        {"time-out", Ptr(HttpError(HttpErrorKind::Timeout, 0, "timed out")), {}},
        {"HTTP 500", Ptr(HttpError(HttpErrorKind::None, 500, "HTTP 500")), {}},
        {"no connection", Ptr(HttpError(HttpErrorKind::Connection, 0, "refused")), {}},
        {"cancellation", Ptr(OperationCanceled()), {}},
        {"parse error", Ptr(std::invalid_argument("bad json")), {"bad json"}},
        {"aggregate", Ptr(AggregateException({Ptr(std::runtime_error("parse")), Ptr(OperationCanceled())})), {"parse"}},
        {"nested aggregate",
         Ptr(AggregateException(
             {Ptr(AggregateException({Ptr(std::logic_error("inner"))})), Ptr(std::runtime_error("outer"))})),
         {"inner", "outer"}},
        {"empty aggregate", Ptr(AggregateException({})), {}},
        {"absent", nullptr, {}},
        {"not a std::exception", Ptr(42), {"unknown exception"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reopening on a subdirectory of its own keeps one row's reports out of the next row's
        // count. The case name doubles as the directory name, so names must be unique and free of
        // slashes.
        CrashReporter::Instance().Close();
        CrashReporter::Instance().Open(dir / c.name, "b");
        ExceptionHelper::Handle(c.error, ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
        EXPECT_EQ(ReportedMessages(), c.reported);
    }
}

TEST_F(ExceptionHelperTest, AReportCarriesTypeStackUserAndTheLastLogLines) {
    CrashReporter::Instance().SetUserId("dev-9");
    for (int i = 0; i < 40; ++i)
        Korvo::Game::CrashlyticsHelper::Log("line " + std::to_string(i));
    // The exception is passed as an object here, not as an exception_ptr, and its concrete type
    // still has to reach the report.
    Tamber::Global::ExceptionHelper::Handle(std::out_of_range("index 7"),
                                            Tamber::Global::ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
    const auto reports = CrashReporter::Instance().Pending();
    ASSERT_EQ(reports.size(), 1u);
    const Json& r = reports[0];
    EXPECT_EQ(r["kind"], "non_fatal");
    EXPECT_EQ(r["type"], "std::out_of_range");
    EXPECT_EQ(r["message"], "index 7");
    EXPECT_EQ(r["user_id"], "dev-9");
    // This is the build id that SetUp gave to Open().
    EXPECT_EQ(r["build_id"], "test-build");
    EXPECT_FALSE(r["stack"].empty());
    ASSERT_EQ(r["log"].size(), CrashReporter::kMaxLogLines);
    EXPECT_EQ(r["log"].back(), "line 39");
    EXPECT_EQ(r["log"].front(), "line 8");
    EXPECT_EQ(r["report_id"].get<std::string>().size(), 36u);
}

TEST_F(ExceptionHelperTest, NothingIsKeptWhileReportingIsUnavailable) {
    // SetUp has already opened the reporter, so this flag alone is what holds the report back.
    Korvo::Game::CrashlyticsHelper::isAvailable = false;
    ExceptionHelper::Handle(std::runtime_error("early"), ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
    Korvo::Game::CrashlyticsHelper::Log("early line");
    EXPECT_EQ(CrashReports(), 0u);
    Korvo::Game::CrashlyticsHelper::isAvailable = true;
    ExceptionHelper::Handle(std::runtime_error("later"), ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
    const auto reports = CrashReporter::Instance().Pending();
    ASSERT_EQ(reports.size(), 1u);
    // The empty log shows that "early line" was dropped, not buffered until reporting became
    // available.
    EXPECT_TRUE(reports[0]["log"].empty());
}

} // namespace
} // namespace QuorlinTest

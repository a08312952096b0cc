// The crash reports' file (caps, atomic rewrite, bad files), the fatal report the last run left,
// and the upload against a loopback server.
#include "ManagerFixture.h"

#include "platform/core/CrashHandler.h"
#include "services/CrashReportFile.h"
#include "services/HttpAwaiter.h"

#include <fstream>

namespace QuorlinTest {
namespace {

using Korvo::Game::CrashReporter;
using Korvo::Game::CrashReportFile;
using Quorlin::Platform::CrashHandler;
using Json = nlohmann::json;

// Builds a small report whose id shows its place in the order of appending. The padding sets the
// length of the message, which lets a test reach the size cap with few reports.
Json Report(int n, size_t padding = 0) {
    return {{"report_id", "r" + std::to_string(n)}, {"kind", "non_fatal"}, {"message", std::string(padding, 'x')}};
}

// A report object without an id gives an empty string, so the result keeps the length and order of
// the input.
std::vector<std::string> Ids(const std::vector<Json>& reports) {
    std::vector<std::string> ids;
    for (const auto& r : reports)
        ids.push_back(r.value("report_id", ""));
    return ids;
}

using CrashReportFileTest = ManagerFixture;

TEST_F(CrashReportFileTest, KeepsTheNewestWithinTheCountAndSizeCaps) {
    CrashReportFile file(dir / "count");
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(file.Append(Report(i)));
    auto reports = file.Reports();
    ASSERT_EQ(reports.size(), CrashReportFile::kMaxReports);
    // After 40 appends the oldest left is r8. r8 to r39 are 32 reports, so the first eight were
    // dropped to stay within the count cap.
    EXPECT_EQ(Ids(reports).front(), "r8");
    EXPECT_EQ(Ids(reports).back(), "r39");

    // Here the size cap acts before the count cap. Five messages take 5 x 102400 = 512000 bytes,
    // which leaves 12288 of the 524288 for the JSON around them; a sixth would bring the messages
    // alone to 614400.
    CrashReportFile big(dir / "size");
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(big.Append(Report(i, 100 * 1024)));
    EXPECT_LE(fs::file_size(big.Path()), CrashReportFile::kMaxFileBytes);
    reports = big.Reports();
    EXPECT_EQ(reports.size(), 5u) << "five of 100 KiB fit in 512 KiB, six do not";
    EXPECT_EQ(Ids(reports).back(), "r9");
    EXPECT_FALSE(fs::exists(big.Path().string() + ".tmp")) << "the temp file is renamed over the list";

    // The size cap left r5 to r9. An id that is not in the list is passed over and does not make
    // Remove fail.
    ASSERT_TRUE(big.Remove({"r7", "r9", "unknown"}));
    EXPECT_EQ(Ids(big.Reports()), (std::vector<std::string>{"r5", "r6", "r8"}));
}

TEST_F(CrashReportFileTest, AFileThatIsNotAReportListCountsAsEmptyAndIsReplaced) {
    // The last text is a proper list with mixed entries: a number, an object without an id and one
    // good report. That one may be read, which is why the check below allows one report and not
    // zero.
    const std::string bad[] = {"not json", R"({"format":1,"reports":{}})", R"([1,2])",
                               R"({"format":1,"reports":[1,{"no_id":true},{"report_id":"ok"}]})"};
    for (const auto& text : bad) {
        SCOPED_TRACE(text);
        // The hash of the text names a directory for each case, so no case finds the file of
        // another.
        CrashReportFile file(dir / std::to_string(std::hash<std::string>{}(text)));
        // The directory must exist before the stream opens. Otherwise the write would fail without
        // a sound and the case would test a missing file.
        fs::create_directories(dir / std::to_string(std::hash<std::string>{}(text)));
        std::ofstream(file.Path()) << text;
        Quorlin::Platform::LogCapture log;
        const auto before = file.Reports();
        EXPECT_LE(before.size(), 1u) << "only well-formed reports are read";
        ASSERT_TRUE(file.Append(Report(1)));
        EXPECT_EQ(Ids(file.Reports()).back(), "r1");
    }
    // Far too large to be ours: not read at all.
    CrashReportFile huge(dir / "huge");
    fs::create_directories(dir / "huge");
    std::ofstream(huge.Path()) << std::string(3 * CrashReportFile::kMaxFileBytes, ' ');
    EXPECT_TRUE(huge.Reports().empty());
}

TEST(CrashHandlerParseTest, ReadsWhatTheHandlerWritesAndRefusesTheRest) {
    // The first line holds the format name and its version, then come one field to a line, and
    // each line after backtrace is one frame.
    const auto good = CrashHandler::Parse("quorlin-fatal 1\nsignal 11 SIGSEGV\nbuild abc\nuser dev-1\ntime 1700\n"
                                          "backtrace\n./quorlin(main+0x1) [0x1]\n./quorlin(f+0x2) [0x2]\n");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->signal, 11);
    EXPECT_EQ(good->signalName, "SIGSEGV");
    EXPECT_EQ(good->buildId, "abc");
    EXPECT_EQ(good->userId, "dev-1");
    EXPECT_EQ(good->timeMs, 1700);
    EXPECT_EQ(good->backtrace.size(), 2u);
    // Refused are empty text, version 2, a file without a signal line, a signal that is not a
    // number, and foreign bytes. The last literal is split because the E would otherwise be read
    // as another digit of the hex escape.
    for (const char* bad : {"", "quorlin-fatal 2\nsignal 11 SIGSEGV\n", "quorlin-fatal 1\nbuild abc\n",
                            "quorlin-fatal 1\nsignal eleven\n",
                            "\x7f"
                            "ELF binary"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(CrashHandler::Parse(bad));
    }
}

using CrashReporterTest = ManagerFixture;

TEST_F(CrashReporterTest, TheLastRunsFatalReportIsQueuedOnceWhenTheReporterOpens) {
    const fs::path run = dir / "run";
    fs::create_directories(run);
    // The file must be in place before Open, which is the step that looks for it. The temporary
    // stream closes at the end of this statement, so the text is on disk by then.
    std::ofstream(run / CrashHandler::kFileName) << "quorlin-fatal 1\nsignal 6 SIGABRT\nbuild b1\nuser dev-3\n"
                                                    "time 1700000000000\nbacktrace\nframe\n";
    auto& reporter = CrashReporter::Instance();
    // The reporter is a singleton, so it is closed before it is opened on another directory.
    reporter.Close();
    reporter.Open(run, "this-build");
    auto pending = reporter.Pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0]["kind"], "fatal");
    EXPECT_EQ(pending[0]["signal"], 6);
    EXPECT_EQ(pending[0]["build_id"], "b1") << "the crashed build's id";
    EXPECT_EQ(pending[0]["user_id"], "dev-3");
    EXPECT_EQ(pending[0]["stack"], Json::array({"frame"}));
    // Removing the file once its report is queued keeps the next Open from queuing it again. The
    // queued report itself survives Close, so the count stays at 1.
    EXPECT_FALSE(fs::exists(run / CrashHandler::kFileName));
    reporter.Close();
    reporter.Open(run, "this-build");
    EXPECT_EQ(reporter.Pending().size(), 1u) << "not queued twice";
}

TEST_F(CrashReporterTest, UploadEmptiesTheQueueOnSuccessAndKeepsWhatCanStillPass) {
    auto& reporter = CrashReporter::Instance();
    // Runs one upload to its end and returns its result, the number of reports stored.
    auto upload = [&] {
        auto task = reporter.UploadPendingAsync();
        EXPECT_TRUE(Finish(task));
        return task.Result();
    };
    reporter.RecordNonFatal("std::runtime_error", "one", {});
    reporter.RecordNonFatal("std::runtime_error", "two", {});

    // Neither a 500 nor a 403 condemns a report, so both stay queued and the result is 0.
    for (int status : {500, 403}) {
        SCOPED_TRACE(status);
        Script(CrashReporter::kUploadPath, {{status, "{}"}});
        EXPECT_EQ(upload(), 0);
        EXPECT_EQ(reporter.Pending().size(), 2u) << "kept for the next start";
    }
    // Taken after the loop, so its requests do not count toward the two expected below.
    const int before = RequestsTo(CrashReporter::kUploadPath);
    // The 400 answers the first report and the 200 the second. The result counts only what was
    // stored, so it is 1 although two reports leave the queue.
    Script(CrashReporter::kUploadPath,
           {{400, R"({"status":-1,"data":null,"err_msg":"bad"})"}, {200, Envelope(R"({"stored":true})")}});
    EXPECT_EQ(upload(), 1) << "the refused one is dropped, the other stored";
    EXPECT_TRUE(reporter.Pending().empty());
    EXPECT_EQ(RequestsTo(CrashReporter::kUploadPath) - before, 2);

    const auto sent = server->Requests().back();
    const Json body = Json::parse(LastBody());
    // The last request carries the second report, so a refusal does not stop the ones behind it,
    // and reports go out in the order they were recorded.
    EXPECT_EQ(body["message"], "two");
    EXPECT_EQ(body["kind"], "non_fatal");
    EXPECT_EQ(sent.params.count("jms"), 1u) << "signed like every request";
}

} // namespace
} // namespace QuorlinTest

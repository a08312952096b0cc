#pragma once
// The fatal path: a crash signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) writes a last
// report into the data directory before the process dies with that signal; the next start
// reads it (TakeLastReport) and hands it to the crash reporter for upload.
//
// The handler does only async-signal-safe work: the file names, build id and user id are
// formatted when they are set, backtrace(3) is warmed up at Install so its first call in the
// handler does not load anything, and the report goes out with open/write/fsync/rename. It
// runs on its own stack, so a stack overflow is reported too. Afterwards the previous handler
// (a sanitizer's, or the default action) gets the signal, so the process ends as it would have.
//
// File "fatal-crash.txt" (written as "fatal-crash.tmp" and renamed, so a half-written file is
// never taken for a report):
//   quorlin-fatal 1
//   signal 11 SIGSEGV
//   build <build id>
//   user <user id>
//   time <ms since 1970>
//   backtrace
//   <one frame per line>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quorlin::Platform {

class CrashHandler {
public:
    static constexpr const char* kFileName = "fatal-crash.txt";
    static constexpr const char* kTempFileName = "fatal-crash.tmp";
    // A report file larger than this is not read (it cannot have come from the handler).
    static constexpr std::size_t kMaxReportBytes = 64 * 1024;

    struct FatalReport {
        int signal = 0;
        std::string signalName;
        std::string buildId;
        std::string userId;
        int64_t timeMs = 0;
        std::vector<std::string> backtrace;
    };

    // Installs the handlers; reports go to `dir`. Idempotent (a second call only changes the
    // directory and build id). False when the directory name is too long or a handler could
    // not be set.
    static bool Install(const std::filesystem::path& dir, std::string_view buildId);
    // Puts the previous handlers back.
    static void Uninstall();
    static bool IsInstalled();
    // The user id the next report carries (truncated to 127 bytes).
    static void SetUserId(std::string_view userId);

    // The report a crash left in `dir`, removed from the disk as it is read. Nothing when there
    // is none; a file that is not a report (too large, wrong header) is removed with a log line.
    static std::optional<FatalReport> TakeLastReport(const std::filesystem::path& dir);
    // Parses a report's text; nothing when it is not one.
    static std::optional<FatalReport> Parse(std::string_view text);
};

} // namespace Quorlin::Platform

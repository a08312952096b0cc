#pragma once
// The game's own crash reporter: the user id, the last log lines and non-fatal reports, kept in
// a bounded file in the data directory (CrashReportFile) and uploaded to the game's server
// ("POST /common/crash/report", signed like every request). A fatal crash of the last run
// (platform CrashHandler's file) joins the queue when the reporter opens.
//
// A report: {"report_id", "kind" ("non_fatal" | "fatal"), "type", "message", "stack": [lines],
// "user_id", "log": [lines], "build_id", "app_version", "ts" (ms since 1970), and for a fatal
// one "signal"}. Texts are capped so one report stays small.
//
// Before Open() nothing is kept (reports are dropped with a debug line). Thread-safe.
#include "platform/core/CrashHandler.h"
#include "services/Singletons.h"
#include "platform/core/Task.h"
#include "services/CrashReportFile.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Korvo::Game {

// Never destroyed (a Singleton): an upload still in flight when the process ends must not find it
// gone.
class CrashReporter : public Korvo::Utility::Singleton<CrashReporter> {
public:
    static constexpr const char* kUploadPath = "/common/crash/report";
    static constexpr std::size_t kMaxLogLines = 32;
    static constexpr std::size_t kMaxLineBytes = 512;
    static constexpr std::size_t kMaxMessageBytes = 4096;
    static constexpr std::size_t kMaxStackLines = 64;

    // Keeps reports in `dataDir` from now on and queues the fatal report the last run left
    // there, if any.
    void Open(const std::filesystem::path& dataDir, std::string buildId);
    // Stops keeping reports (tests).
    void Close();
    bool IsOpen() const;

    void SetUserId(const std::string& userId);
    std::string UserId() const;
    void AddLog(const std::string& line);

    // Queues a non-fatal report; returns its id (empty when the reporter is not open or the
    // file could not be written).
    std::string RecordNonFatal(const std::string& type, const std::string& message,
                               const std::vector<std::string>& stack);
    // Queues the report of a fatal crash.
    std::string RecordFatal(const Quorlin::Platform::CrashHandler::FatalReport& fatal);

    // The queued reports, oldest first.
    std::vector<nlohmann::json> Pending() const;

    // Uploads the queued reports in order; each one the server accepted (or refused for good,
    // a 4xx other than a signature failure) leaves the queue. Stops at the first transport
    // failure or server error, keeping the rest for the next start. Never raises; returns how
    // many the server stored or already had.
    Quorlin::Platform::Task<int> UploadPendingAsync();

private:
    nlohmann::json BaseReport(const std::string& kind) const;
    std::string Queue(nlohmann::json report);

    mutable std::mutex _mutex;
    std::unique_ptr<CrashReportFile> _file;
    std::string _buildId;
    std::string _userId;
    std::deque<std::string> _log;
};

} // namespace Korvo::Game

#pragma once
// The crash reports waiting for upload, kept in one bounded file in the data directory so a
// report survives the process that made it. File "crash-reports.json":
//   {"format": 1, "reports": [{"report_id": "...", "kind": "non_fatal", ...}, ...]}
// At most kMaxReports reports and kMaxFileBytes bytes: the oldest go first when a new one would
// pass either cap. Every change rewrites the file atomically (temp file, fsync, rename), so a
// kill leaves the old list or the new one. An unreadable or malformed file counts as empty (one
// log line) and is replaced by the next write. Thread-safe.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace Korvo::Game {

class CrashReportFile {
public:
    static constexpr const char* kFileName = "crash-reports.json";
    static constexpr std::size_t kMaxReports = 32;
    static constexpr std::size_t kMaxFileBytes = 512 * 1024;

    explicit CrashReportFile(std::filesystem::path dir);

    // Appends `report` (an object with a "report_id"), dropping the oldest beyond the caps.
    // False when the file could not be written (the report is then lost, with a log line).
    bool Append(const nlohmann::json& report);
    // The stored reports, oldest first.
    std::vector<nlohmann::json> Reports() const;
    // Removes the reports with these ids.
    bool Remove(const std::vector<std::string>& reportIds);

    std::filesystem::path Path() const { return _dir / kFileName; }

private:
    std::vector<nlohmann::json> LoadLocked() const;
    bool WriteLocked(const std::vector<nlohmann::json>& reports) const;

    std::filesystem::path _dir;
    mutable std::mutex _mutex;
};

} // namespace Korvo::Game

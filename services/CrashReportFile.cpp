/*
 * Keeps crash reports in one JSON file that is read whole, edited in memory and written back
 * whole. Append, Reports and Remove take the mutex and then call LoadLocked and WriteLocked, which
 * do not lock themselves and rely on the caller holding it. The list runs from oldest to newest,
 * and Append trims it from the front to stay within the count and byte limits.
 */
#include "services/CrashReportFile.h"

#include "platform/core/JsonDepth.h"
#include "platform/core/AtomicFile.h"

#include "platform/core/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace Korvo::Game {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

std::string Dump(const Json& j) {
    // Invalid UTF-8 in a report becomes U+FFFD; with the default handler one bad byte would throw
    // and the report would not be written.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

CrashReportFile::CrashReportFile(fs::path dir) : _dir(std::move(dir)) {}

std::vector<Json> CrashReportFile::LoadLocked() const {
    const fs::path path = Path();
    std::error_code ec;
    // No file simply means no reports. The error_code overload reports trouble through ec instead
    // of throwing.
    if (!fs::is_regular_file(path, ec)) return {};
    const auto size = fs::file_size(path, ec);
    // Append trims to about kMaxFileBytes, so a file over twice that is not one it would write.
    // The size is checked first so that such a file is not read into memory.
    if (ec || size > 2 * kMaxFileBytes) {
        Quorlin::Platform::Log::Warning("CrashReportFile >> " + path.string() +
                                        " is too large; its reports are dropped");
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const Json doc = Quorlin::Platform::JsonDepth::Parse<Json>(text);
    std::vector<Json> reports;
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("reports") || !doc["reports"].is_array()) {
        Quorlin::Platform::Log::Warning("CrashReportFile >> " + path.string() +
                                        " is not a report list; starting empty");
        return reports;
    }
    for (const Json& r : doc["reports"]) {
        // Remove relies on this filter: value() would throw on a report_id that is not a string.
        // Entries skipped here also disappear from the file at the next write.
        if (r.is_object() && r.contains("report_id") && r["report_id"].is_string()) reports.push_back(r);
    }
    return reports;
}

bool CrashReportFile::WriteLocked(const std::vector<Json>& reports) const {
    const fs::path path = Path();
    std::string error;
    // Mode 0600 lets only the file's owner read and write the reports.
    if (!Quorlin::Platform::WriteFileAtomically(path, Dump(Json{{"format", 1}, {"reports", reports}}), error, 0600)) {
        Quorlin::Platform::Log::Warning("CrashReportFile >> cannot replace " + path.string() + " (" + error + ")");
        return false;
    }
    return true;
}

bool CrashReportFile::Append(const Json& report) {
    std::lock_guard lock(_mutex);
    std::vector<Json> reports = LoadLocked();
    reports.push_back(report);
    // Sizes as written, plus the list's punctuation.
    std::vector<std::size_t> sizes;
    // Room for the wrapper: {"format":1,"reports":[]} takes 25 bytes. The 1 added to each report
    // below is its comma.
    std::size_t total = 32;
    for (const Json& r : reports) {
        sizes.push_back(Dump(r).size() + 1);
        total += sizes.back();
    }
    std::size_t drop = 0;
    // Drops from the front until both limits hold, so one small report over kMaxReports costs only
    // the oldest. If the newest alone exceeds the byte limit, it goes as well and an empty list is
    // written.
    while (drop < reports.size() && (reports.size() - drop > kMaxReports || total > kMaxFileBytes)) {
        total -= sizes[drop];
        ++drop;
    }
    if (drop > 0) {
        Quorlin::Platform::Log::Tagged("CrashReportFile", "dropping the " + std::to_string(drop) + " oldest report(s)");
        reports.erase(reports.begin(), reports.begin() + static_cast<std::ptrdiff_t>(drop));
    }
    return WriteLocked(reports);
}

std::vector<Json> CrashReportFile::Reports() const {
    std::lock_guard lock(_mutex);
    return LoadLocked();
}

bool CrashReportFile::Remove(const std::vector<std::string>& reportIds) {
    std::lock_guard lock(_mutex);
    std::vector<Json> reports = LoadLocked();
    const auto before = reports.size();
    std::erase_if(reports, [&](const Json& r) {
        const std::string id = r.value("report_id", "");
        return std::find(reportIds.begin(), reportIds.end(), id) != reportIds.end();
    });
    // Ids that match nothing count as success, and the file is not rewritten.
    if (reports.size() == before) return true;
    return WriteLocked(reports);
}

} // namespace Korvo::Game

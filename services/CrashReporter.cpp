/*
 * Builds crash reports, stores them through CrashReportFile and sends them one at a time.
 * RecordNonFatal and RecordFatal start from BaseReport, add their own fields and hand the result
 * to Queue, which writes it to disk before returning an id. UploadPendingAsync works on a copy of
 * the list and takes a report out once its fate is settled. One non-recursive mutex guards the
 * file, the ids and the log, so BaseReport and Queue expect it held; it is not held across a
 * network wait.
 */
#include "services/CrashReporter.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/net/HttpError.h"
#include "services/BaseUtilities.h"
#include "services/HttpAwaiter.h"
#include "services/NetworkHelper.h"

namespace Korvo::Game {

using Json = nlohmann::json;
using Quorlin::Platform::Log;

namespace {

// The cap does not count the added "...", so a cut text can be three bytes longer than `cap`. With
// cap 4 and the bytes a, b, c, C3, A9, f, text[4] is the continuation byte A9, so end steps back
// to 3 and the result is "abc...".
std::string Capped(const std::string& text, std::size_t cap) {
    if (text.size() <= cap) return text;
    // Cut on a UTF-8 boundary so the JSON writer keeps the text.
    std::size_t end = cap;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end) + "...";
}

Json CappedLines(const std::vector<std::string>& lines, std::size_t maxLines) {
    Json out = Json::array();
    for (std::size_t i = 0; i < lines.size() && i < maxLines; ++i)
        out.push_back(Capped(lines[i], CrashReporter::kMaxLineBytes));
    return out;
}

} // namespace

void CrashReporter::Open(const std::filesystem::path& dataDir, std::string buildId) {
    {
        std::lock_guard lock(_mutex);
        _file = std::make_unique<CrashReportFile>(dataDir);
        _buildId = std::move(buildId);
    }
    // Outside the lock above because RecordFatal takes the same mutex, and after _file is set
    // because RecordFatal drops the report without it.
    if (auto fatal = Quorlin::Platform::CrashHandler::TakeLastReport(dataDir)) {
        const std::string id = RecordFatal(*fatal);
        Log::Tagged("CrashReporter", "the last run ended with " + fatal->signalName + "; queued as " + id);
    }
}

void CrashReporter::Close() {
    std::lock_guard lock(_mutex);
    _file.reset();
    _userId.clear();
    _log.clear();
}

bool CrashReporter::IsOpen() const {
    std::lock_guard lock(_mutex);
    return _file != nullptr;
}

void CrashReporter::SetUserId(const std::string& userId) {
    std::lock_guard lock(_mutex);
    _userId = Capped(userId, 128);
    // The crash handler gets the same capped id: a fatal report carries its own userId, which
    // RecordFatal uses in place of this member.
    Quorlin::Platform::CrashHandler::SetUserId(_userId);
}

std::string CrashReporter::UserId() const {
    std::lock_guard lock(_mutex);
    return _userId;
}

void CrashReporter::AddLog(const std::string& line) {
    std::lock_guard lock(_mutex);
    _log.push_back(Capped(line, kMaxLineBytes));
    // The 33rd line pushes out the first, so a report carries the latest 32.
    while (_log.size() > kMaxLogLines)
        _log.pop_front();
}

// Reads _userId, _log and _buildId, so the caller must hold _mutex.
Json CrashReporter::BaseReport(const std::string& kind) const {
    Json r;
    r["report_id"] = Korvo::Utility::BaseUtilities::UUID();
    r["kind"] = kind;
    r["user_id"] = _userId;
    r["log"] = Json(std::vector<std::string>(_log.begin(), _log.end()));
    r["build_id"] = _buildId;
    r["app_version"] = Korvo::Utility::BaseUtilities::GetVersionName();
    r["ts"] = Quorlin::Platform::Time::WallClockMs();
    return r;
}

std::string CrashReporter::Queue(Json report) {
    // Called with _mutex held.
    if (!_file) {
        Log::Debug("CrashReporter >> not open; report dropped: " + report.value("message", std::string()));
        return {};
    }
    // BaseReport has set the id; an empty return tells the caller that nothing was stored.
    const std::string id = report["report_id"].get<std::string>();
    if (!_file->Append(report)) return {};
    return id;
}

std::string CrashReporter::RecordNonFatal(const std::string& type, const std::string& message,
                                          const std::vector<std::string>& stack) {
    std::lock_guard lock(_mutex);
    if (!_file) {
        Log::Debug("CrashReporter >> not open; non-fatal " + type + " dropped");
        return {};
    }
    Json r = BaseReport("non_fatal");
    r["type"] = Capped(type, kMaxLineBytes);
    r["message"] = Capped(message, kMaxMessageBytes);
    r["stack"] = CappedLines(stack, kMaxStackLines);
    return Queue(std::move(r));
}

std::string CrashReporter::RecordFatal(const Quorlin::Platform::CrashHandler::FatalReport& fatal) {
    std::lock_guard lock(_mutex);
    if (!_file) return {};
    Json r = BaseReport("fatal");
    r["type"] = Capped(fatal.signalName, kMaxLineBytes);
    r["message"] = "signal " + std::to_string(fatal.signal) + " (" + Capped(fatal.signalName, 64) + ")";
    r["signal"] = fatal.signal;
    r["stack"] = CappedLines(fatal.backtrace, kMaxStackLines);
    // The crashed run's own facts, not this run's.
    r["build_id"] = Capped(fatal.buildId, 128);
    r["user_id"] = Capped(fatal.userId, 128);
    r["log"] = Json::array();
    // Without a crash time (0 or less) the report keeps the current clock value from BaseReport.
    if (fatal.timeMs > 0) r["ts"] = fatal.timeMs;
    return Queue(std::move(r));
}

std::vector<Json> CrashReporter::Pending() const {
    std::lock_guard lock(_mutex);
    if (!_file) return {};
    return _file->Reports();
}

Quorlin::Platform::Task<int> CrashReporter::UploadPendingAsync() {
    int uploaded = 0;
    // Pending() copies the list under the lock, so reports added or removed during an await do not
    // disturb the loop. Those queued meanwhile wait for the next call.
    for (const Json& report : Pending()) {
        const std::string id = report.value("report_id", "");
        bool remove = false;
        bool stop = false;
        try {
            auto request = Korvo::Utility::NetworkHelper::POSTRequest(kUploadPath, std::nullopt, report);
            const auto response = co_await AwaitRequest(std::move(request));
            if (Korvo::Utility::NetworkHelper::DataInResponse<Json>(response.body)) {
                ++uploaded;
            } else {
                Log::Warning("CrashReporter >> the server did not take report " + id);
            }
            // Reached for either answer: a report the server did not take is removed too, just not
            // counted.
            remove = true;
        } catch (const Quorlin::Platform::HttpError& e) {
            const long status = e.StatusCode();
            // A request the server refuses for what it is will never pass; anything else
            // (no connection, server error, a signature the clock may fix) is tried again later.
            if (status >= 400 && status < 500 && status != 403) {
                // A 400 lands here and the loop goes on; a 403 or 500 takes the other branch,
                // which keeps the report and ends the loop.
                Log::Warning("CrashReporter >> report " + id + " refused (" + std::to_string(status) + "); dropped");
                remove = true;
            } else {
                Log::Debug(std::string("CrashReporter >> upload stopped: ") + e.what());
                stop = true;
            }
        } catch (const std::exception& e) {
            Log::Warning(std::string("CrashReporter >> upload failed: ") + e.what());
            stop = true;
        }
        if (remove) {
            // The lock is taken anew after the await, when Close() may have dropped _file. Removal
            // goes by id because positions may have shifted while the request ran.
            std::lock_guard lock(_mutex);
            if (_file) _file->Remove({id});
        }
        if (stop) break;
    }
    co_return uploaded;
}

} // namespace Korvo::Game

#pragma once
// The result reports of finished plays that the server has not taken yet, kept in one bounded
// file in the data directory so that an outage, a hung server or the end of the app loses no
// play's result. File "result-reports.json":
//   {"format": 1, "reports": [{"body": {...}, "attempts": n, "next_ms": t}, ...]}
// `body` is the report as POSTed to "/quorlin/result/report" (its "client_id" names the play);
// the integrity value "rjm" is computed when it is sent, with the device id known by then.
//
// Keep() writes the file (temp file, fsync, rename) before it returns. At most kMaxReports
// reports and kMaxFileBytes bytes: the oldest go first. An unreadable or malformed file counts
// as empty (one log line); malformed entries are left out.
//
// When reports are sent: right after Keep() (a new play), at every launch (SendAllInBackground
// from start-up) and, once the server has taken one, the others at once. A report that failed
// (no connection, a time-out, a server error) waits before its next try, doubling from
// kFirstRetryMs up to kMaxRetryMs, unless the server has just taken another or the app has just
// started. A report the server refuses for what it is (a 4xx other than 403, 408 and 429) is
// dropped with a warning: it would never pass. The server keeps one row per play (device and
// "client_id"), so a report whose answer was lost may be sent again safely.
//
// Main thread. Never destroyed: a send in flight when the
// process ends must not find it gone.
#include "platform/core/Task.h"
#include "services/Singletons.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Korvo::Game {

class ResultReportOutbox : public Korvo::Utility::Singleton<ResultReportOutbox> {
public:
    static constexpr const char* kFileName = "result-reports.json";
    static constexpr const char* kReportPath = "/quorlin/result/report";
    static constexpr std::size_t kMaxReports = 64;
    // Replays included ("replay" in a body, docs/replay.md): when the file would pass this, the
    // oldest reports' replays go first (those reports are kept, unverifiable), then the oldest
    // reports.
    static constexpr std::size_t kMaxFileBytes = 4 * 1024 * 1024;
    static constexpr int64_t kFirstRetryMs = 30'000;
    static constexpr int64_t kMaxRetryMs = 6 * 60 * 60 * 1000;

    struct Entry {
        nlohmann::ordered_json body;
        int32_t attempts = 0; // failed sends so far
        int64_t nextMs = 0;   // not sent again before this wall-clock time (ms), unless forced
    };

    // Keeps reports in `dir` from now on.
    void Open(const std::filesystem::path& dir);
    // Stops keeping reports (tests); a pass in flight ends without writing.
    void Close();
    bool IsOpen() const;

    // Keeps the report of one play and starts sending. `body` is an object with string
    // "client_id" and "sid" and integer "score" and "full_score"; a report of a play already
    // kept replaces it. False when it is malformed, the outbox is not open or the file could
    // not be written (then with a log line).
    bool Keep(nlohmann::ordered_json body);

    // The kept reports, oldest first.
    std::vector<Entry> Pending() const;

    // One pass over the kept reports, oldest first: those due (all of them with `force`, and all
    // after the server has taken one) are sent one after another; the pass stops at the first
    // that fails for a reason that would fail the rest too. Never raises; returns how many the
    // server took.
    Quorlin::Platform::Task<int> SendAsync(bool force);
    // SendAsync in the background; a pass asked for while one runs follows it.
    void SendInBackground(bool force = false);
    // What start-up calls: every kept report is tried now.
    void SendAllInBackground() { SendInBackground(true); }
    // Whether a pass is running.
    bool Sending() const { return _sending; }

    // The "rjm" query value of a kept body, for this device.
    static std::string RjmFor(const nlohmann::ordered_json& body, const std::string& udid);
    // Whether `body` has what a report needs to be sent and checked.
    static bool IsSendable(const nlohmann::ordered_json& body);
    // The wait after the n-th failed send (n >= 1).
    static int64_t RetryDelayMs(int32_t attempts);

private:
    enum class Outcome { Taken, Refused, Failed };
    Quorlin::Platform::Task<Outcome> SendOne(const nlohmann::ordered_json& body);
    // Sends one kept report and settles it: taken or refused leaves the outbox, a failure waits
    // out its back-off.
    Quorlin::Platform::Task<Outcome> SendAndSettle(const Entry& entry);
    Quorlin::Platform::Task<void> RunPasses(bool force);
    std::vector<Entry> LoadLocked() const;
    bool WriteLocked(std::vector<Entry> entries) const;
    void Update(const std::string& clientId, const std::optional<Entry>& replacement);
    // One more failed send: the entry waits out its back-off.
    void Postpone(const Entry& entry);

    mutable std::mutex _mutex;
    std::optional<std::filesystem::path> _dir;
    bool _sending = false;
    bool _again = false;
    bool _againForced = false;
};

} // namespace Korvo::Game

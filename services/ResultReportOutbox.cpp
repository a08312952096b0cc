/*
 * Keeps unsent reports in a file and sends them one by one over HTTP. The file is the only lasting
 * copy: LoadLocked reads the list, the caller changes it and WriteLocked replaces it, all under
 * _mutex. Keep stores a report and calls SendInBackground; RunPasses then repeats SendAsync, which
 * walks a snapshot from Pending, and SendAndSettle writes the outcome of each send back through
 * Update. The lock is not held across a co_await, so the list may change during a send. The three
 * pass flags are outside the lock and rely on a single thread.
 */
#include "services/ResultReportOutbox.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/JsonDepth.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/net/HttpError.h"
#include "services/HttpAwaiter.h"
#include "services/NetworkHelper.h"
#include "services/ResultIntegrity.h"
#include "services/ServiceHooks.h"

#include <algorithm>
#include <fstream>

namespace Korvo::Game {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using Quorlin::Platform::Log;

namespace {

// Invalid UTF-8 is replaced rather than raised on, so one bad string cannot keep the list from
// being written.
std::string Dump(const Json& j) {
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json ToJson(const ResultReportOutbox::Entry& e) {
    return Json{{"body", e.body}, {"attempts", e.attempts}, {"next_ms", e.nextMs}};
}

std::string ClientIdOf(const Json& body) {
    return body.value("client_id", std::string());
}

// The device id the request carries as "unique_device_id", which the server checks rjm with.
std::string DeviceId() {
    const auto& hook = Korvo::Utility::ServiceHooks::Current().udid;
    return hook ? hook() : std::string();
}

} // namespace

// The gate for Keep and LoadLocked. RjmFor and ClientIdOf read these members with value(), which
// raises on a member of another type, so they count on this check. is_object() comes first because
// the lambdas index the body by key.
bool ResultReportOutbox::IsSendable(const Json& body) {
    auto integer = [&](const char* key) {
        return body.contains(key) && body[key].is_number_integer() && body[key].get<int64_t>() >= 0 &&
               body[key].get<int64_t>() <= INT32_MAX;
    };
    auto text = [&](const char* key) {
        return body.contains(key) && body[key].is_string() && !body[key].get_ref<const std::string&>().empty();
    };
    return body.is_object() && text("client_id") && text("sid") && integer("score") && integer("full_score");
}

std::string ResultReportOutbox::RjmFor(const Json& body, const std::string& udid) {
    return Korvo::Netwrok::ResultIntegrity::Rjm(body.value("score", int64_t{0}), body.value("full_score", int64_t{0}),
                                                udid, ClientIdOf(body), body.value("sid", std::string()));
}

// Doubles once per failure after the first: 1 gives 30 s, 2 gives 60 s, 10 gives 15360 s, and 11
// would give 30720 s but is cut to 21600 s. The loop ends once the cap is reached, so a huge count
// cannot overflow the delay.
int64_t ResultReportOutbox::RetryDelayMs(int32_t attempts) {
    int64_t delay = kFirstRetryMs;
    for (int32_t i = 1; i < attempts && delay < kMaxRetryMs; ++i)
        delay *= 2;
    return std::min(delay, kMaxRetryMs);
}

void ResultReportOutbox::Open(const fs::path& dir) {
    std::lock_guard lock(_mutex);
    _dir = dir;
}

void ResultReportOutbox::Close() {
    std::lock_guard lock(_mutex);
    _dir.reset();
}

bool ResultReportOutbox::IsOpen() const {
    std::lock_guard lock(_mutex);
    return _dir.has_value();
}

// The caller holds _mutex, which is not recursive, so this must not lock it again. The list is in
// file order, oldest first.
std::vector<ResultReportOutbox::Entry> ResultReportOutbox::LoadLocked() const {
    std::vector<Entry> entries;
    if (!_dir) return entries;
    const fs::path path = *_dir / kFileName;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return entries;
    const auto size = fs::file_size(path, ec);
    // The bound is twice what WriteLocked aims for, 8 MiB, because WriteLocked keeps the newest
    // report even when that one alone passes kMaxFileBytes.
    if (ec || size > 2 * kMaxFileBytes) {
        Log::Warning("ResultReportOutbox >> " + path.string() + " is too large; its reports are dropped");
        return entries;
    }
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const Json doc = Quorlin::Platform::JsonDepth::Parse<Json>(text);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("reports") || !doc["reports"].is_array()) {
        Log::Warning("ResultReportOutbox >> " + path.string() + " is not a report list; starting empty");
        return entries;
    }
    for (const Json& r : doc["reports"]) {
        if (!r.is_object() || !r.contains("body") || !IsSendable(r["body"])) continue;
        Entry e;
        e.body = r["body"];
        // Missing or mistyped counters keep the defaults of Entry; a next_ms of 0 makes the report
        // due at once.
        if (r.contains("attempts") && r["attempts"].is_number_integer())
            e.attempts = std::clamp<int64_t>(r["attempts"].get<int64_t>(), 0, INT32_MAX);
        if (r.contains("next_ms") && r["next_ms"].is_number_integer()) e.nextMs = r["next_ms"].get<int64_t>();
        entries.push_back(std::move(e));
    }
    return entries;
}

// The caller holds _mutex. Takes the list by value because it trims it to the limits before
// writing: first replays, then whole reports, both from the oldest end.
bool ResultReportOutbox::WriteLocked(std::vector<Entry> entries) const {
    if (!_dir) return false;
    std::vector<std::size_t> sizes;
    // Starts with room for the wrapper around the list, 25 characters when it is empty; the 1
    // added to each size below is for the comma between entries.
    std::size_t total = 32;
    for (const Entry& e : entries) {
        sizes.push_back(Dump(ToJson(e)).size() + 1);
        total += sizes.back();
    }
    // A result without its replay still reaches the server; a result dropped does not.
    for (std::size_t i = 0; i + 1 < entries.size() && total > kMaxFileBytes; ++i) {
        if (!entries[i].body.contains("replay")) continue;
        entries[i].body.erase("replay");
        total -= sizes[i];
        sizes[i] = Dump(ToJson(entries[i])).size() + 1;
        total += sizes[i];
        Log::Warning("ResultReportOutbox >> the replay of an unsent report is dropped for room");
    }
    std::size_t drop = 0;
    // The newest report (the play just ended) is never the one that makes room.
    while (drop + 1 < entries.size() && (entries.size() - drop > kMaxReports || total > kMaxFileBytes)) {
        total -= sizes[drop];
        ++drop;
    }
    if (drop > 0) {
        Log::Warning("ResultReportOutbox >> dropping the " + std::to_string(drop) + " oldest unsent report(s)");
        entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(drop));
    }
    Json list = Json::array();
    for (const Entry& e : entries)
        list.push_back(ToJson(e));
    const fs::path path = *_dir / kFileName;
    std::string error;
    // Mode 0600 lets only the owner read or write the file.
    if (!Quorlin::Platform::WriteFileAtomically(path, Dump(Json{{"format", 1}, {"reports", list}}), error, 0600)) {
        Log::Warning("ResultReportOutbox >> cannot replace " + path.string() + " (" + error + ")");
        return false;
    }
    return true;
}

bool ResultReportOutbox::Keep(Json body) {
    if (!IsSendable(body)) {
        Log::Warning("ResultReportOutbox >> a report without its play, stage or scores is not kept");
        return false;
    }
    {
        std::lock_guard lock(_mutex);
        if (!_dir) {
            // A stand-alone play (`quorlin play`) has no server to report to.
            Log::Debug("ResultReportOutbox >> not open; the report of play " + ClientIdOf(body) + " is not kept");
            return false;
        }
        std::vector<Entry> entries = LoadLocked();
        // Taken before the body is moved into the new entry.
        const std::string id = ClientIdOf(body);
        std::erase_if(entries, [&](const Entry& e) { return ClientIdOf(e.body) == id; });
        // A replaced report goes to the end as the newest, with its failures forgotten and no
        // wait.
        entries.push_back(Entry{std::move(body), 0, 0});
        if (!WriteLocked(std::move(entries))) return false;
    }
    // Called after the lock is released: a pass calls Pending, which takes _mutex and would
    // deadlock if it ran right here.
    SendInBackground(false);
    return true;
}

std::vector<ResultReportOutbox::Entry> ResultReportOutbox::Pending() const {
    std::lock_guard lock(_mutex);
    return LoadLocked();
}

// Replaces the entry of one play, or removes it when replacement is empty. The file is read again
// and the entry found by its play, not by position, because Keep may have changed the list while
// the send was awaited.
void ResultReportOutbox::Update(const std::string& clientId, const std::optional<Entry>& replacement) {
    std::lock_guard lock(_mutex);
    if (!_dir) return;
    std::vector<Entry> entries = LoadLocked();
    auto it =
        std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return ClientIdOf(e.body) == clientId; });
    // The report may have been pushed out for room in the meantime; it is not put back.
    if (it == entries.end()) return;
    if (replacement) {
        *it = *replacement;
    } else {
        entries.erase(it);
    }
    WriteLocked(std::move(entries));
}

void ResultReportOutbox::Postpone(const Entry& entry) {
    Entry failed = entry;
    // Counted before the delay is worked out, so the first failure asks for RetryDelayMs(1), 30 s.
    ++failed.attempts;
    failed.nextMs = Quorlin::Platform::Time::WallClockMs() + RetryDelayMs(failed.attempts);
    Update(ClientIdOf(entry.body), failed);
}

// Turns the request's result into an Outcome, with exceptions from the request mapped as well. The
// body is held by reference across the await, so the caller must keep it alive until this
// completes.
Quorlin::Platform::Task<ResultReportOutbox::Outcome> ResultReportOutbox::SendOne(const Json& body) {
    const std::string id = ClientIdOf(body);
    try {
        // rjm is computed anew for each try, from the device id of that moment.
        auto request = Korvo::Utility::NetworkHelper::RawPOSTRequest(
            kReportPath, Korvo::Utility::OrderedStringMap{{"rjm", RjmFor(body, DeviceId())}}, Dump(body),
            "application/json");
        // A 200 takes the report; its body is not needed.
        co_await AwaitRequest(std::move(request));
        co_return Outcome::Taken;
    } catch (const Quorlin::Platform::HttpError& e) {
        const long status = e.StatusCode();
        // 403 may be a signature the corrected clock will fix; 408 and 429 pass with time.
        if (status >= 400 && status < 500 && status != 403 && status != 408 && status != 429) {
            Log::Warning("ResultReportOutbox >> the report of play " + id + " was refused (" + std::to_string(status) +
                         "); dropped");
            co_return Outcome::Refused;
        }
        Log::Debug("ResultReportOutbox >> the report of play " + id + " is kept for later: " + e.what());
    } catch (const std::exception& e) {
        Log::Warning("ResultReportOutbox >> the report of play " + id + " is kept for later: " + e.what());
    }
    co_return Outcome::Failed;
}

// The entry must outlive the send; SendAsync awaits this while its own list holds it.
Quorlin::Platform::Task<ResultReportOutbox::Outcome> ResultReportOutbox::SendAndSettle(const Entry& entry) {
    const Outcome outcome = co_await SendOne(entry.body);
    if (outcome == Outcome::Failed)
        Postpone(entry);
    else
        Update(ClientIdOf(entry.body), std::nullopt);
    co_return outcome;
}

Quorlin::Platform::Task<int> ResultReportOutbox::SendAsync(bool force) {
    int taken = 0;
    // Without its id the device cannot report, and the integrity value needs it.
    if (DeviceId().empty()) co_return 0;
    std::vector<Entry> waiting;
    bool stopped = false;
    // The list is read once: a report kept during the pass is not in it and is left to the
    // follow-up pass that Keep asks for.
    for (const Entry& e : Pending()) {
        // Asked again before each send, since Close may have been called during the previous
        // await.
        if (!IsOpen()) co_return taken;
        // Once one report is taken, the back-off no longer holds for those further on; waiting
        // therefore holds just the ones skipped before the first success.
        if (!force && taken == 0 && e.nextMs > Quorlin::Platform::Time::WallClockMs()) {
            waiting.push_back(e);
            continue;
        }
        const Outcome outcome = co_await SendAndSettle(e);
        if (outcome == Outcome::Failed) {
            stopped = true;
            // The reports behind the failed one are not tried, so their back-off does not grow.
            break;
        }
        if (outcome == Outcome::Taken) ++taken;
    }
    // The server is taking reports again: those still waiting out their back-off go now.
    if (!stopped && taken > 0) {
        for (const Entry& e : waiting) {
            if (!IsOpen()) break;
            const Outcome outcome = co_await SendAndSettle(e);
            if (outcome == Outcome::Failed) break;
            if (outcome == Outcome::Taken) ++taken;
        }
    }
    co_return taken;
}

// Runs passes until none is asked for. The catch sits inside the loop so that a pass that raises
// still reaches the flags below and cannot leave _sending set.
Quorlin::Platform::Task<void> ResultReportOutbox::RunPasses(bool force) {
    for (;;) {
        try {
            co_await SendAsync(force);
        } catch (const std::exception& e) {
            // Whatever went wrong, the reports stay kept and the next trigger tries again.
            Log::Warning(std::string("ResultReportOutbox >> a pass ended early: ") + e.what());
        }
        if (!_again) break;
        // The request is copied and cleared before the next pass starts, so that one made during
        // that pass counts as new.
        force = _againForced;
        _again = false;
        _againForced = false;
    }
    // There is no await between the test of _again and this line, so on one thread no request can
    // fall between them and be lost.
    _sending = false;
}

// Requests made during a pass merge into one follow-up: three of them, one forced, give a single
// forced pass.
void ResultReportOutbox::SendInBackground(bool force) {
    if (_sending) {
        _again = true;
        _againForced = _againForced || force;
        return;
    }
    // Set before Spawn, so that a request made while the pass runs is noted instead of starting a
    // second one.
    _sending = true;
    Quorlin::Platform::Spawn(RunPasses(force));
}

} // namespace Korvo::Game

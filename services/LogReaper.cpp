/*
 * Moves events from the shared queue to the server and mirrors each change of the queue in the
 * journal. Init merges what disk and memory hold, then starts the timer. A batch is copied from
 * the head by StartUpload, sent by a worker (or by the main thread at quit) and settled by Finish,
 * which removes the events or raises their retry counts. The events stay queued while they travel,
 * so a crash in between loses none that the journal holds. Queue, journal and state flags are
 * touched on the main thread; the worker shares just the Upload object.
 */
#include "services/LogReaper.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/JsonDepth.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadDispatcher.h"
#include "services/Singletons.h"
#include "platform/core/WorkerPool.h"
#include "platform/crypto/Gzip.h"
#include "platform/net/HttpClient.h"
#include "services/LogWrapper.h"
#include "services/NetworkHelper.h"
#include "services/ServiceHooks.h"
#include "services/URLHelper.h"

namespace Korvo::Game {
namespace {

using Quorlin::Platform::HttpClient;
using Quorlin::Platform::HttpErrorKind;
using Quorlin::Platform::HttpRequest;
using Quorlin::Platform::HttpResponse;
using Quorlin::Platform::Log;

constexpr const char* kTag = "LogReaper";

// Accepted means the server said so: HTTP 200 and its envelope with status 1. A portal or proxy
// that answers 200 with a page of its own must not make us forget the batch.
bool Accepted(const HttpResponse& response) {
    if (!response.Succeeded()) return false;
    const auto doc = Quorlin::Platform::JsonDepth::Parse(response.body);
    if (doc.is_discarded() || !doc.is_object()) return false;
    const auto it = doc.find("status");
    // The type is tested before the value is read, so a status of "1" or 1.0 counts as a refusal.
    return it != doc.end() && it->is_number_integer() && it->get<int64_t>() == 1;
}

void ReportError(const std::exception& e) {
    if (const auto& handle = Korvo::Utility::ServiceHooks::Current().handleException) {
        handle(e);
    } else {
        Log::Warning(std::string("LogReaper >> ") + e.what());
    }
}

} // namespace

// One batch on its way. The worker, the posted result and _current share ownership, so it outlives
// whichever of them lets go first. The ids are kept because the queue can grow during the
// transfer, and Finish must touch just the events that were sent.
struct LogReaper::Upload {
    std::vector<std::string> ids;
    HttpRequest request;
    std::mutex mutex;
    std::condition_variable done;
    std::optional<HttpResponse> response; // set by the transfer, under `mutex`
    bool finished = false;                // main thread: the outcome has been applied
};

namespace {
class ReaperHolder : public Korvo::Utility::Singleton<ReaperHolder> {
public:
    LogReaper reaper;
};
} // namespace

LogReaper& LogReaper::Instance() {
    return ReaperHolder::Instance().reaper;
}

LogReaper::LogReaper() = default;

LogReaper::~LogReaper() {
    *_alive = false;
    timer.Stop();
    // The worker keeps its own reference to the upload, so cancelling ends the transfer early
    // without pulling the request from under it.
    if (_current) _current->request.cancellation.Cancel();
}

std::filesystem::path LogReaper::QueueFilePath() const {
    // The folder and the name joined with two separators, as the file has always been named.
    return std::filesystem::path(FilePath + "//" + KEY_LOG_PLAYERPERF);
}

std::filesystem::path LogReaper::JournalPath() const {
    return std::filesystem::path(FilePath + "//" + KEY_LOG_PLAYERPERF + kJournalSuffix);
}

Quorlin::Platform::Bytes LogReaper::Compress(Quorlin::Platform::ByteView bytes) {
    return Quorlin::Platform::Gzip::Compress(bytes);
}

// Unusable files give an empty list, not an exception: each throw below ends in this method's own
// catch. A single malformed element is merely skipped and counted.
std::vector<LogEvent> LogReaper::LoadQueueFile() {
    // The whole queue as one JSON array, as earlier versions of the game kept it.
    std::vector<LogEvent> out;
    const auto path = QueueFilePath();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return out;
    try {
        const auto size = std::filesystem::file_size(path);
        if (size > kMaxQueueFileBytes) throw std::runtime_error("the queue file is too large: " + std::to_string(size));
        std::ifstream in(path, std::ios::binary);
        std::string text;
        // Lines are joined without their breaks, which changes nothing in JSON: a raw line break
        // cannot stand inside a string.
        for (std::string line; std::getline(in, line);)
            text += line;
        if (text.empty()) return out;
        const auto doc = Quorlin::Platform::JsonDepth::Parse<nlohmann::ordered_json>(text);
        if (doc.is_discarded()) throw std::runtime_error("the queue file is not JSON (or nested too deeply)");
        if (!doc.is_array()) throw std::runtime_error("the queue file is not a list");
        std::size_t skipped = 0;
        for (const auto& element : doc) {
            if (auto e = LogEventFromJson(element)) {
                out.push_back(std::move(*e));
            } else {
                ++skipped;
            }
        }
        if (skipped > 0) Log::Warning("LogReaper >> skipped " + std::to_string(skipped) + " malformed queued events");
    } catch (const std::exception& e) {
        Log::Warning(std::string("LogReaper >> the queue file is unreadable and is discarded: ") + e.what());
        ReportError(e);
        // Events parsed before the exception go too, so a file that fails midway contributes
        // nothing.
        out.clear();
    }
    return out;
}

// The order matters: settings first, since MaxRetryCount decides what expires; then both files are
// read and merged; then the merged queue is written back; and the timer starts last. Settings that
// are zero, negative or empty leave the defaults in place, and a FilePath set beforehand is kept.
void LogReaper::Init(std::deque<LogEvent>& queue, const LogConfig& config) {
    if (isInit) return;
    flag = true;
    mQueue = &queue;
    if (config.reportInterval > 0) ReportInterval = config.reportInterval;
    if (config.onceMaxReportCount > 0) ReportThreshold = config.onceMaxReportCount;
    if (config.maxRetryCount > 0) MaxRetryCount = config.maxRetryCount;
    if (!config.host.empty()) Host = config.host;
    if (FilePath.empty()) FilePath = Quorlin::Platform::AppPaths::PersistentDataPath();

    _journal = std::make_unique<LogJournal>(JournalPath());
    std::vector<LogEvent> loaded = LoadQueueFile();
    auto replay = _journal->Load();
    if (replay.tornTail) Log::Warning("LogReaper >> the journal's last record was cut short and is dropped");
    if (replay.badRecords > 0) {
        const std::runtime_error error("the event journal had " + std::to_string(replay.badRecords) +
                                       " damaged records");
        Log::Warning(std::string("LogReaper >> ") + error.what());
        ReportError(error);
    }
    // An event in both files (a launch killed between writing the journal and removing the old
    // file) keeps its place in the old file and the higher retry count.
    {
        std::unordered_map<std::string, std::size_t> at;
        // emplace keeps the first index if an id occurs twice in the queue file.
        for (std::size_t i = 0; i < loaded.size(); ++i)
            at.emplace(loaded[i].logID, i);
        for (auto& e : replay.events) {
            if (auto it = at.find(e.logID); it != at.end()) {
                // With 1 in the queue file and 3 in the journal, the event goes on with 3, so
                // failures already counted are not forgiven.
                loaded[it->second].retryCount = std::max(loaded[it->second].retryCount, e.retryCount);
            } else {
                loaded.push_back(std::move(e));
            }
        }
    }

    // Events queued earlier in this run stay ahead of the loaded ones.
    std::unordered_set<std::string> queued;
    for (const auto& e : queue)
        queued.insert(e.logID);
    std::vector<LogEvent> expired;
    std::vector<LogEvent> overflow;
    for (auto& e : loaded) {
        // insert reports false for an id that is already queued or was seen earlier in this loop,
        // so no event enters twice.
        if (!queued.insert(e.logID).second) continue;
        // Room is tested before retries: an event that is both beyond the limit and out of retries
        // is reported as "queue_full".
        if (queue.size() > MAX_QUEUE_SIZE) {
            overflow.push_back(std::move(e));
            continue;
        }
        // With MaxRetryCount at 4, an event that failed three uploads gets another, and one that
        // failed four is dropped here. This is the one place that tests the count; during a run
        // the event stays queued and goes on being sent.
        if (e.retryCount >= MaxRetryCount) {
            expired.push_back(std::move(e));
            continue;
        }
        queue.push_back(std::move(e));
    }
    // If the app dies before Compact below, the events are still on disk and the next launch can
    // report them again. An event that the handler itself queues is not persisted yet, but Compact
    // writes it with the rest.
    Drop(expired, "retries");
    Drop(overflow, "queue_full");

    // One clean file: the queue as it now stands (also the events of this run so far), without
    // a torn tail for the next record to stick to. The old queue file goes once that is on disk.
    if (_journal->Compact(queue)) {
        std::error_code ec;
        std::filesystem::remove(QueueFilePath(), ec);
    }

    (void)Quorlin::Platform::MainThreadDispatcher::Instance();
    timer.SetInterval(static_cast<double>(ReportInterval));
    // The weak pointer expires together with the reaper's _alive, so a tick that runs after
    // destruction finds nothing to lock and does not use this.
    std::weak_ptr<bool> alive = _alive;
    timer.SetElapsed(Quorlin::Platform::IntervalTimer::OnMainThread([this, alive] {
        if (alive.lock()) OnTimesUp();
    }));
    timer.Start();
    // Set last: until here Persist, Process and Report turn calls away, so nothing is appended to
    // the journal or uploaded while the merge is under way.
    isInit = true;
}

// Only reports: the caller has already kept these events out of the queue.
void LogReaper::Drop(const std::vector<LogEvent>& events, const char* reason) {
    if (events.empty()) return;
    Log::Warning(std::string("LogReaper >> dropped ") + std::to_string(events.size()) + " events (" + reason + ")");
    if (_onDropped) _onDropped(events, reason);
}

bool LogReaper::Persist(const LogEvent& e) {
    if (!isInit || !_journal) return false;
    return _journal->AppendEvent(e);
}

// Exceptions from starting an upload end here as a warning, so queueing an event does not fail
// because its batch could not be sent.
void LogReaper::Process() {
    try {
        if (!isInit || mQueue == nullptr) {
            Log::Debug("LogReaper >> not set up yet; the event waits in the queue");
            return;
        }
        Log::Debug("LogReaper >> queue size " + std::to_string(mQueue->size()));
        TryReport();
    } catch (const std::exception& e) {
        Log::Warning(std::string("LogReaper >> ") + e.what());
    }
}

// Skips the size threshold, so even one event is sent; the other conditions in Report still hold.
void LogReaper::ForceProcess() {
    if (!isInit) return;
    try {
        Log::Debug("LogReaper >> queue size " + std::to_string(mQueue->size()));
        Report();
    } catch (const std::exception& e) {
        Log::Warning(std::string("LogReaper >> ") + e.what());
    }
}

void LogReaper::TryReport() {
    if (mQueue != nullptr && static_cast<int64_t>(mQueue->size()) > ReportThreshold) Report();
}

// The only place that lifts the wait after a failure. It must come before Report, which would
// otherwise return at once.
void LogReaper::OnTimesUp() {
    _waitForTick = false;
    Report();
}

// Copies the head of the queue into a request and marks the reaper busy. Each call must be
// followed by Finish with the same upload, or isReporting stays set and blocks later uploads.
std::shared_ptr<LogReaper::Upload> LogReaper::StartUpload(int64_t timeoutMs) {
    auto upload = std::make_shared<Upload>();
    LogWrapper doc;
    for (const auto& e : *mQueue) {
        // The size is tested before each push, so a threshold of 100 lets 101 events in, the same
        // number at which TryReport first starts an upload.
        if (static_cast<int64_t>(doc.data.size()) > ReportThreshold) break;
        doc.data.push_back(LogWrapperEvent::From(e));
        upload->ids.push_back(e.logID);
    }
    doc.header = LogWrapper::HeaderFromCommonParams();
    const std::string json = doc.Serialize();
    Log::Debug("json serialize success, will report---------------------------" + json);

    HttpRequest& request = upload->request;
    request.method = Quorlin::Platform::HttpMethod::Post;
    request.body = Quorlin::Platform::ToString(Compress(Quorlin::Platform::AsBytes(json)));
    // Signed over the compressed bytes exactly as they are sent; each attempt signs anew.
    request.url = Korvo::Utility::URLHelper::AssembleURLStr("POST", "/service/log/event", std::nullopt, request.body);
    request.SetHeader("Content-Type", "application/json;charset=utf-8");
    request.SetHeader("Content-Encoding", "gzip");
    request.timeoutMs = timeoutMs;
    // The answer is a small envelope; anything larger is not our server.
    request.maxResponseBytes = 1u << 20;
    // Set once the request is complete: an exception while building it leaves the reaper free to
    // try again.
    isReporting = true;
    _current = upload;
    return upload;
}

void LogReaper::Report() {
    if (!isInit || !flag || mQueue == nullptr) return;
    if (mQueue->empty() || isReporting || _waitForTick) return;
    // Restarting the timer counts the next tick from this upload, whichever trigger began it.
    timer.Stop();
    timer.Start();

    auto upload = StartUpload(UploadTimeoutMs);
    std::weak_ptr<bool> alive = _alive;
    auto* dispatcher = &Quorlin::Platform::MainThreadDispatcher::Instance();
    // The worker uses just the upload and the dispatcher; this is touched in the posted closure,
    // on the main thread.
    Quorlin::Platform::WorkerPool::Instance().Submit([this, alive, upload, dispatcher] {
        HttpResponse response;
        try {
            response = HttpClient::Perform(upload->request);
        } catch (const std::exception& e) {
            // An exception becomes a failed response, so Finish still runs and clears isReporting.
            response.error = HttpErrorKind::Connection;
            response.errorText = e.what();
        }
        {
            std::lock_guard lock(upload->mutex);
            // Stored before the notification, for a FlushOnQuit that may be waiting; the post
            // below serves the normal path.
            upload->response = response;
        }
        upload->done.notify_all();
        dispatcher->Post([this, alive, upload, response] {
            if (alive.lock()) Finish(upload, response);
        });
    });
}

void LogReaper::Finish(const std::shared_ptr<Upload>& upload, const HttpResponse& response) {
    // A result can arrive twice: FlushOnQuit applies it directly, and the worker's posted copy may
    // still run later. Without this test a failure would be counted twice.
    if (upload->finished) return;
    upload->finished = true;
    if (_current == upload) _current.reset();
    isReporting = false;
    if (mQueue == nullptr) return;

    const std::unordered_set<std::string> ids(upload->ids.begin(), upload->ids.end());
    if (Accepted(response)) {
        std::vector<std::string> removed;
        // The batch was the head and new events join at the back, so popping stops at the first
        // event that was not sent. The size limit keeps it from removing more events than the
        // batch had.
        while (!mQueue->empty() && removed.size() < upload->ids.size() && ids.contains(mQueue->front().logID)) {
            removed.push_back(mQueue->front().logID);
            mQueue->pop_front();
        }
        Log::Debug("LogReaper >> uploaded " + std::to_string(removed.size()) + " events");
        // If the journal cannot be rewritten, the removed ids are appended as acknowledged, so
        // that the next load need not send them again.
        if (_journal && !_journal->Compact(*mQueue)) _journal->AppendAcks(removed);
        return;
    }
    std::vector<std::pair<std::string, int32_t>> counts;
    for (auto& e : *mQueue) {
        if (!ids.contains(e.logID)) continue;
        ++e.retryCount;
        counts.emplace_back(e.logID, e.retryCount);
    }
    // The counts go to disk because the limit is applied at the next launch.
    if (_journal) _journal->AppendRetries(counts);
    _waitForTick = true;
    Log::Warning("LogReaper >> upload failed (HTTP " + std::to_string(response.statusCode) +
                 (response.errorText.empty() ? std::string() : ", " + response.errorText) +
                 "); next try at the next tick");
}

// Init does nothing a second time, so once flag is cleared no upload starts again in this process.
// Persist does not look at flag and still writes events to the journal.
void LogReaper::SafeQuit() {
    flag = false;
    timer.Stop();
}

bool LogReaper::FlushOnQuit(std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    if (isInit && flag && mQueue != nullptr) {
        if (_current) {
            auto upload = _current;
            std::unique_lock lock(upload->mutex);
            // This thread is blocked here, so the Finish posted to it cannot run; the wait is for
            // the worker's stored response instead. The predicate also catches a response that
            // came before the wait began.
            if (upload->done.wait_until(lock, deadline, [&] { return upload->response.has_value(); })) {
                const HttpResponse response = *upload->response;
                lock.unlock();
                Finish(upload, response);
            } else {
                lock.unlock();
                upload->request.cancellation.Cancel();
                HttpResponse response;
                response.error = HttpErrorKind::Timeout;
                response.errorText = "no answer before the app quit";
                // Counted as a failed upload: the retries go up and _waitForTick is set, which
                // also keeps the loop below from starting.
                Finish(upload, response);
            }
        }
        // Batch after batch while the server accepts them and the bound allows, so a short
        // launch leaves nothing behind for the next one.
        while (!mQueue->empty() && !_waitForTick && !isReporting) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            // Each batch gets what is left of the bound: if the first takes 1200 of 2000 ms, the
            // next may take 800.
            auto upload = StartUpload(left.count());
            Finish(upload, HttpClient::Perform(upload->request));
        }
    }
    SafeQuit();
    return mQueue == nullptr || mQueue->empty();
}

} // namespace Korvo::Game

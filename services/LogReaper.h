#pragma once
// The process-wide worker of the event log: keeps the journal in step with the queue, batches
// the queue's head and uploads it as one gzip-compressed document.
//
// Triggers: a new event while the queue holds more than ReportThreshold events, the timer every
// ReportInterval, the app going to the background and a bounded attempt when the app quits. At
// most one upload is in flight. After a failed upload the size trigger and the pause trigger
// wait for the next timer tick, so an offline device does not burn the head batch's retries
// within seconds. Events leave the queue only when the server accepted them, or at the next
// load after MaxRetryCount failed uploads.
//
// Main thread only, except the timer's tick (it only posts Report) and the upload itself (a
// worker; its result comes back through the dispatcher).
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/IntervalTimer.h"
#include "platform/crypto/Bytes.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"
#include "services/LogConfig.h"
#include "services/LogEvent.h"
#include "services/LogJournal.h"

namespace Korvo::Game {

class LogReaper {
public:
    static constexpr const char* KEY_LOG_PLAYERPERF = "key_log_playerpref";
    static constexpr const char* kJournalSuffix = ".journal";
    static constexpr std::size_t MAX_QUEUE_SIZE = 2000;
    // A queue file larger than this is not ours.
    static constexpr std::uintmax_t kMaxQueueFileBytes = 16u << 20;

    static LogReaper& Instance();

    // Tests make their own; the game uses Instance().
    LogReaper();
    ~LogReaper();
    LogReaper(const LogReaper&) = delete;
    LogReaper& operator=(const LogReaper&) = delete;

    int64_t ReportThreshold = 100;
    int64_t ReportInterval = 180000;
    int64_t MaxRetryCount = 4;
    std::string Host;
    std::deque<LogEvent>* mQueue = nullptr;
    bool flag = false;
    bool isInit = false;
    Quorlin::Platform::IntervalTimer timer;
    std::string FilePath; // the folder of the queue files
    bool isReporting = false;
    // One upload may take this long; a hung server must not stop every later upload.
    int64_t UploadTimeoutMs = 15000;

    void Init(std::deque<LogEvent>& queue, const LogConfig& config);
    // Writes a newly queued event to the journal (before set-up the event waits in memory and
    // is written by Init). Returns whether it is on disk.
    bool Persist(const LogEvent& e);
    void Process();
    void ForceProcess();
    void TryReport();
    void Report();
    void SafeQuit();
    // The last uploads as the app quits, bounded by `bound` in all: waits for the upload in
    // flight, then sends batch after batch on the calling (main) thread until the queue is
    // empty, one fails or the time is up. Then SafeQuit(). Returns whether the queue is empty.
    bool FlushOnQuit(std::chrono::milliseconds bound);

    static Quorlin::Platform::Bytes Compress(Quorlin::Platform::ByteView bytes);

    // Events removed without reaching the server: failed MaxRetryCount uploads, or beyond
    // MAX_QUEUE_SIZE at load. Called before the removal reaches the disk.
    using DroppedHandler = std::function<void(const std::vector<LogEvent>& dropped, const char* reason)>;
    void SetDroppedHandler(DroppedHandler handler) { _onDropped = std::move(handler); }
    // After a failed upload: no size or pause trigger until the next tick.
    bool WaitingForTick() const { return _waitForTick; }

    std::filesystem::path QueueFilePath() const;
    std::filesystem::path JournalPath() const;

private:
    struct Upload;

    void OnTimesUp();
    std::vector<LogEvent> LoadQueueFile();
    std::shared_ptr<Upload> StartUpload(int64_t timeoutMs);
    void Finish(const std::shared_ptr<Upload>& upload, const Quorlin::Platform::HttpResponse& response);
    void Drop(const std::vector<LogEvent>& events, const char* reason);

    std::unique_ptr<LogJournal> _journal;
    std::shared_ptr<Upload> _current;
    bool _waitForTick = false;
    DroppedHandler _onDropped;
    // Work posted to the dispatcher (ticks, upload results) checks this before touching us.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace Korvo::Game

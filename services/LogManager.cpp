/*
 * Takes events in, caps each one's extra, queues it and hands it to the reaper, first for the
 * journal and then for a possible upload. Events may arrive before Init: they stay in the queue,
 * and Init passes that same queue to the reaper. The queue and the set-up flag are function-local
 * statics, made at their first use.
 */
#include "services/LogManager.h"

#include "platform/core/Log.h"
#include "services/LogAppStatusListener.h"
#include "services/LogReaper.h"

namespace Korvo::Game {
namespace {

bool& InitFlag() {
    static bool isInit = false;
    return isInit;
}

void CapExtra(LogEvent& e) {
    if (!e.extra) return;
    const auto text = e.extra->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    if (text.size() <= LogManager::kMaxExtraBytes) return;
    Quorlin::Platform::Log::Warning("LogManager >> the extra of " + e.event + "/" + e.label + " has " +
                                    std::to_string(text.size()) + " bytes, over the cap of " +
                                    std::to_string(LogManager::kMaxExtraBytes) + "; only its size is kept");
    nlohmann::ordered_json capped = nlohmann::ordered_json::object();
    // The value stays if its own JSON is at most 256 bytes: a 20000-byte extra holding "value": 5
    // becomes {"value":5,"extra_dropped_bytes":20000}.
    if (auto it = e.extra->find("value"); it != e.extra->end() && it->dump().size() <= 256) capped["value"] = *it;
    capped["extra_dropped_bytes"] = text.size();
    e.extra = std::move(capped);
}

} // namespace

std::deque<LogEvent>& LogManager::Queue() {
    static std::deque<LogEvent> mQueue;
    return mQueue;
}

void LogManager::Init(const LogConfig& config) {
    if (InitFlag()) return;
    LogReaper::Instance().Init(Queue(), config);
    LogAppStatusListener::Ensure();
    InitFlag() = true;
}

bool LogManager::IsInit() {
    return InitFlag();
}

void LogManager::OnEvent(LogEvent event) {
    CapExtra(event);
    auto& queue = Queue();
    queue.push_back(std::move(event));
    auto& reaper = LogReaper::Instance();
    // The parameter has been moved from, so the journal gets the queue's element.
    reaper.Persist(queue.back());
    reaper.Process();
}

void LogManager::OnAppPause() {
    LogReaper::Instance().ForceProcess();
}

void LogManager::OnAppResume() {}

void LogManager::Quit() {
    LogReaper::Instance().SafeQuit();
}

bool LogManager::FlushOnQuit(std::chrono::milliseconds bound) {
    if (!InitFlag()) return Queue().empty();
    return LogReaper::Instance().FlushOnQuit(bound);
}

} // namespace Korvo::Game

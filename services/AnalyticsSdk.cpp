/*
 * Turns each counted pair into a LogEvent and hands it to LogManager; nothing is queued or counted
 * here. Start replaces the options held in one function-local state, and OnEvent reads them at the
 * moment of the call, so a later Start changes only later events.
 */
#include "services/AnalyticsSdk.h"

#include "platform/core/Log.h"
#include "services/LogManager.h"
#include "services/Tracker.h"

namespace Korvo::Game {
namespace {

struct State {
    bool started = false;
    AnalyticsSdk::Options options;
};

State& SdkState() {
    static State state;
    return state;
}

} // namespace

void AnalyticsSdk::Start(Options options) {
    // An empty key only warns; the start still takes effect.
    if (options.appKey.empty()) Quorlin::Platform::Log::Warning("AnalyticsSdk >> started without an app key");
    SdkState().options = std::move(options);
    SdkState().started = true;
}

bool AnalyticsSdk::IsStarted() {
    return SdkState().started;
}

const AnalyticsSdk::Options& AnalyticsSdk::Current() {
    return SdkState().options;
}

void AnalyticsSdk::OnEvent(const std::string& event, const std::string& label) {
    LogEvent e(Tracker::UUID());
    e.event = event;
    e.label = label;
    e.refer = kSource;
    const auto& options = SdkState().options;
    // Without a channel, extra keeps its LogEvent default instead of carrying an empty channel.
    if (!options.channel.empty()) e.extra = nlohmann::ordered_json{{"channel", options.channel}};
    e.sessionId = Tracker::UUID();
    if (options.debugLog) Quorlin::Platform::Log::Debug("AnalyticsSdk >> " + event + " " + label);
    LogManager::OnEvent(std::move(e));
}

void AnalyticsSdk::Reset() {
    SdkState() = State{};
}

} // namespace Korvo::Game

/*
 * Keeps one process-wide record of the launch link and the deep-link listeners, and passes a
 * raised link to a snapshot of the listeners in id order. Nothing here takes a lock, so calls must
 * not overlap across threads.
 */
#include "platform/core/AppLinks.h"

#include <vector>

#include "platform/core/Log.h"

namespace Quorlin::Platform {
namespace {

struct State {
    std::string launchUrl;
    std::map<int, AppLinks::Listener> listeners;
    // Ids count up from 1, so a removed id is not handed out again until Reset restarts the count.
    int next = 1;
};

State& S() {
    static State s;
    return s;
}

} // namespace

const std::string& AppLinks::AbsoluteURL() {
    return S().launchUrl;
}

void AppLinks::SetLaunchURL(std::string url) {
    S().launchUrl = std::move(url);
}

int AppLinks::AddDeepLinkListener(Listener listener) {
    const int id = S().next++;
    S().listeners.emplace(id, std::move(listener));
    return id;
}

void AppLinks::RemoveDeepLinkListener(int id) {
    S().listeners.erase(id);
}

void AppLinks::RaiseDeepLink(const std::string& url) {
    // A copy: a listener may add or remove listeners.
    std::vector<Listener> listeners;
    for (const auto& [id, l] : S().listeners)
        listeners.push_back(l);
    for (const auto& l : listeners) {
        try {
            if (l) l(url);
        } catch (const std::exception& e) {
            Log::Warning(std::string("AppLinks >> a deep-link listener failed: ") + e.what());
        }
    }
}

void AppLinks::Reset() {
    S() = State{};
}

} // namespace Quorlin::Platform

#include "app/play/QuitSignal.h"

#include <atomic>
#include <csignal>

namespace Quorlin::Play {

namespace {
std::atomic<int> gRaised{0};
std::atomic<bool> gInstalled{false};

extern "C" void OnQuitSignal(int number) {
    gRaised.store(number);
}
} // namespace

void QuitSignal::Install() {
    if (gInstalled.exchange(true)) return;
    struct sigaction action {};
    action.sa_handler = &OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocking wait is cut short, so the loop sees the flag promptly.
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool QuitSignal::Raised() {
    return gRaised.load() != 0;
}
int QuitSignal::Number() {
    return gRaised.load();
}
void QuitSignal::Clear() {
    gRaised.store(0);
}

} // namespace Quorlin::Play

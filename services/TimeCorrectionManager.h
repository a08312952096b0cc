#pragma once
// The offset between the device clock and the server clock, measured once per launch, so that
// requests carry a server-corrected "ts". Never stored.
//
// The offset is (server timestamp - t0) + (t1 - t0) / 2 with t0/t1 the device clock before and
// after the request. That is one round trip more than the midpoint estimate (ts - (t0 + t1) / 2):
// it is kept because the server and older clients agree on it, and one round trip is far inside
// the server's freshness window for "ts".
#include "services/Singletons.h"
#include "platform/core/Task.h"

#include <atomic>
#include <cstdint>

namespace Korvo::Game {

class TimeCorrectionManager : public Korvo::Utility::Singleton<TimeCorrectionManager> {
public:
    static constexpr const char* kPath = "/common/time/sync";
    // Server time stamps beyond the year 9999 (ms) are not a clock.
    static constexpr int64_t kMaxTimestampMs = 253402300799999;

    // Server clock minus device clock, ms; 0 until the first good measurement.
    std::atomic<double> deltaMilliseconds{0.0};

    // Starts the measurement without waiting; errors go to ExceptionHelper.
    void Fetch();
    // One measurement; never raises. A failure keeps the offset as it was.
    Quorlin::Platform::Task<void> FetchServerTimeDeltaAsync();
    // The device clock plus the offset, truncated toward zero. Any thread.
    int64_t CurrentServerTimestamp() const;

    // (timestamp - t0) + (t1 - t0) / 2, the halving truncating toward zero.
    static int64_t Offset(int64_t t0, int64_t t1, int64_t serverTimestamp);

    // Milliseconds in one time-out second (tests shorten it); the request's time-out is 10 s.
    int64_t timeoutUnitMs = 1000;
};

} // namespace Korvo::Game

#pragma once
// A stopwatch on the platform's wall clock (virtual under the headless backend), so collection
// periods and index saves follow the same clock as expiry.
#include "platform/core/Time.h"

namespace Korvo::WebCache {

class Timer {
public:
    Timer() { Start(); }
    void Start() { _startTime = Quorlin::Platform::Time::WallClockMs(); }
    double Elapsed() const { return static_cast<double>(Quorlin::Platform::Time::WallClockMs() - _startTime) / 1000.0; }

private:
    int64_t _startTime = 0;
};

} // namespace Korvo::WebCache

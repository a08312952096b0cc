#pragma once
// The time of the first launch and the day-one retention event, shared by the splash's start-up
// and the launch event. The stored "af_launcher_time" is a float of seconds since 1970, which
// only holds such a time to about two minutes; the whole seconds are kept beside it under
// "af_launcher_time_exact" and read first, so the one-day comparison is exact.
#include <cstdint>

namespace Quorlin::App {

class LaunchTime {
public:
    static constexpr const char* kKey = "af_launcher_time";
    static constexpr const char* kExactKey = "af_launcher_time_exact";
    static constexpr int64_t kOneDaySeconds = 86'400;

    // Reads (or, on the first launch, stores) the first launch time; when now is more than one
    // day after it, sends "day_one_retention" once per install. Returns the first launch time.
    static int64_t CheckDayOne();
};

} // namespace Quorlin::App

#pragma once
// The remote configuration's minimum fetch interval as the flag start-up keeps it: read from the
// stored setting at start, replaced by the remote value after a fetch, stored again as unsigned
// decimal text for the next launch.
//
// Every interval is kept between one minute and seven days. A remote value of 0 or below, or one
// that is not a whole number, is refused: stored as unsigned text a negative value would become
// about 1.8e19 ms, the device would never fetch again and no later remote change could undo it.
// The upper bound also brings back a device that stored such a value before.
#include "services/RemoteConfigValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Korvo::Game {

class MinimumFetchInterval {
public:
    static constexpr uint64_t kDefaultMs = 14400000; // 4 hours
    static constexpr uint64_t kMinMs = 60000;        // 1 minute
    static constexpr uint64_t kMaxMs = 604800000;    // 7 days

    static uint64_t Clamp(uint64_t ms);
    // The stored text: absent, not an unsigned decimal number, or 0 gives the default.
    static uint64_t FromStored(const std::optional<std::string>& text);
    // The remote value, clamped; none when it is refused (not a whole number, or <= 0).
    static std::optional<uint64_t> FromRemote(const ConfigValue& value);
    static std::string ToStored(uint64_t ms) { return std::to_string(ms); }
};

} // namespace Korvo::Game

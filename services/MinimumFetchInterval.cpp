/*
 * Turns stored text or a remote value into a fetch interval in milliseconds that lies within the
 * bounds.
 */
#include "services/MinimumFetchInterval.h"

#include <algorithm>
#include <charconv>

namespace Korvo::Game {

uint64_t MinimumFetchInterval::Clamp(uint64_t ms) {
    return std::clamp(ms, kMinMs, kMaxMs);
}

uint64_t MinimumFetchInterval::FromStored(const std::optional<std::string>& text) {
    if (!text || text->empty()) return kDefaultMs;
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    // "-5", "60000x" and a number too large for 64 bits all give the default; "1000" is valid and
    // is raised to 60000.
    if (ec != std::errc() || end != text->data() + text->size() || value == 0) return kDefaultMs;
    return Clamp(value);
}

std::optional<uint64_t> MinimumFetchInterval::FromRemote(const ConfigValue& value) {
    int64_t ms = 0;
    try {
        ms = value.AsInt64();
    } catch (const RemoteConfigValueError&) {
        return std::nullopt;
    }
    if (ms <= 0) return std::nullopt;
    return Clamp(static_cast<uint64_t>(ms));
}

} // namespace Korvo::Game

/*
 * Settles when the install was first launched and whether a day has passed since. The exact text
 * is read first, then the float; with neither, both are written with the current time.
 */
#include "app/flow/LaunchTime.h"

#include <charconv>
#include <optional>
#include <string>

#include "platform/core/SettingsStore.h"
#include "platform/core/Time.h"
#include "services/Tracker.h"

namespace Quorlin::App {

namespace {
std::optional<int64_t> ExactSeconds(const Platform::SettingsStore& store) {
    const std::string text = store.GetString(LaunchTime::kExactKey, "");
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be a non-negative number: "12x", "-5" or an empty value gives none, and
    // the caller falls back to the float.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < 0) return std::nullopt;
    return v;
}
} // namespace

int64_t LaunchTime::CheckDayOne() {
    auto& store = Platform::SettingsStore::Instance();
    const int64_t now = Platform::Time::WallClockMs() / 1000;
    int64_t first = 0;
    if (const auto exact = ExactSeconds(store)) {
        first = *exact;
    } else {
        const float stored = store.GetFloat(kKey, -1.0f);
        if (stored < 0) {
            store.SetFloat(kKey, static_cast<float>(now));
            store.SetString(kExactKey, std::to_string(now));
            store.Save();
            first = now;
        } else {
            first = static_cast<int64_t>(stored);
        }
    }
    // Strictly more than a day: 86400 s sends nothing, 86401 s does.
    if (now - first > kOneDaySeconds) Korvo::Game::Tracker::SendAFOnce(Korvo::Game::Tracker::AFEvent::dayOneRetention);
    return first;
}

} // namespace Quorlin::App

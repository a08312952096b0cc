/*
 * Brings the flag table up to date from the remote configuration in one coroutine. It waits for
 * the service check, fetches, copies the values into ABManager's table, publishes them, and only
 * then reports the fetch as done. Everything up to the fetch leaves the table alone, so an early
 * end keeps the flags as they were. The accepted fetch interval is stored for the next launch.
 */
#include "services/ABFetchSequence.h"

#include "platform/core/Log.h"
#include "platform/core/SettingsStore.h"
#include "services/ABManager.h"
#include "services/CrashlyticsHelper.h"
#include "services/FirebaseHelper.h"
#include "services/MinimumFetchInterval.h"
#include "services/RemoteConfig.h"
#include "services/ExceptionHelper.h"

#include <exception>
#include <optional>
#include <string>

namespace Korvo::Game {

using namespace Quorlin::Platform;

namespace {

void Note(const std::string& message) {
    Log::Tagged("ABManager", message);
}

// None when the key was never stored, which keeps "no value yet" apart from a stored text.
std::optional<std::string> StoredInterval() {
    auto& store = SettingsStore::Instance();
    if (!store.HasKey(ABManager::PREF_KEY_MINIMUM_FETCH_INTERVAL)) return std::nullopt;
    return store.GetString(ABManager::PREF_KEY_MINIMUM_FETCH_INTERVAL);
}

} // namespace

Task<void> ABFetchSequence::Run(uint64_t launch) {
    // Asked again after the long waits, because a reset may have come in between. Without it an
    // old sequence would write its values into the new launch's table.
    const auto stale = [launch] { return ABManager::Launch() != launch; };
    try {
        FirebaseHelper::Init();                                                       // 1
        const uint64_t interval = MinimumFetchInterval::FromStored(StoredInterval()); // 2
        auto waiting = FirebaseHelper::WaitInitFinish();                              // 3
        co_await waiting;
        if (stale()) co_return;
        if (!FirebaseHelper::IsAvailable()) { // 4
            Note("services unavailable: the flags keep their defaults");
            co_return;
        }
        CrashlyticsHelper::isAvailable = true; // 5

        RemoteConfig& config = RemoteConfig::Instance();
        auto settings = config.SetConfigSettingsAsync({0, interval}); // 6
        co_await settings;
        auto defaults = config.SetDefaultsAsync(ABManager::GetABDict().ToJson()); // 7
        co_await defaults;
        auto fetch = config.FetchAndActivateAsync(); // 8
        co_await fetch;
        if (stale()) co_return;

        // 9
        uint64_t next = interval;
        // When the remote value is refused, `next` stays at the interval this launch began with,
        // and that is what gets stored and set again below.
        if (auto remote = MinimumFetchInterval::FromRemote(config.GetValue("configuration_minimum_fetch_interval"))) {
            next = *remote;
        } else {
            Note("remote minimum fetch interval " + config.GetValue("configuration_minimum_fetch_interval").AsString() +
                 " refused; keeping " + std::to_string(interval));
        }
        ABDict& dict = ABManager::GetABDict();
        dict.Set("ab_flag", config.GetValue("ab_flag").AsString());
        dict.Set("need_vibration", config.GetValue("need_vibration").AsString());
        dict.Set("extra_blood", config.GetValue("extra_blood").AsString());

        // 10: both or neither, so the two ad values always come from the same source.
        try {
            // Both values are converted before either is set. If the boolean reads well and the
            // delay throws, the table still holds the previous pair, such as false and 2000.
            const bool fastAdDisable = config.GetValue("fast_ad_disable").AsBool();
            const int64_t waterfallAdDelay = config.GetValue("waterfall_ad_delay").AsInt64();
            dict.Set("fast_ad_disable", fastAdDisable);
            dict.Set("waterfall_ad_delay", waterfallAdDelay);
        } catch (const std::exception& e) {
            Note(std::string("ad flags keep their values: ") + e.what());
        }
        // One publication after all the changes, so requests on other threads see the old flags or
        // the new ones but no mixture.
        ABManager::PublishFlags();

        // 11
        SettingsStore& store = SettingsStore::Instance();
        store.SetString(ABManager::PREF_KEY_MINIMUM_FETCH_INTERVAL, MinimumFetchInterval::ToStored(next));
        store.Save();

        // 12
        ABManager::MarkFetched();
        // IsFetched() is already true when the callback runs. An exception from it lands in the
        // handler below and skips step 13, but the flags and the stored interval remain.
        if (ABManager::FetchedCallback) ABManager::FetchedCallback();

        auto again = config.SetConfigSettingsAsync({0, next}); // 13
        co_await again;
    } catch (const std::exception& e) {
        Note(std::string("fetch sequence failed: ") + e.what());
        // Errors stop here and do not reach whoever started the task; what was set or published
        // before the error is not undone.
        ExceptionHelper::Handle(e, ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
    }
}

} // namespace Korvo::Game

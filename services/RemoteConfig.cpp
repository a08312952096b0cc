/*
 * Answers configuration reads from two layers, activated values over defaults, and refreshes the
 * upper one from the server. The activated snapshot lives in _active, which EnsureLoaded fills
 * from the cache file on first use and a successful fetch replaces as a whole. Only the transfer
 * and the file write are handed to a worker, and their lambdas work on copies, not on the members.
 */
#include "services/RemoteConfig.h"

#include "platform/core/Log.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/Time.h"
#include "platform/core/WorkerPool.h"
#include "platform/net/HttpClient.h"
#include "services/NetworkHelper.h"

#include <algorithm>
#include <limits>

namespace Korvo::Game {

using namespace Quorlin::Platform;
using OrderedJson = nlohmann::ordered_json;

namespace {

void Note(const std::string& message) {
    Log::Tagged("RemoteConfig", message);
}

} // namespace

RemoteConfig& RemoteConfig::Instance() {
    static RemoteConfig instance;
    return instance;
}

Task<void> RemoteConfig::SetConfigSettingsAsync(ConfigSettings settings) {
    _settings = settings;
    co_return;
}

Task<void> RemoteConfig::SetDefaultsAsync(OrderedJson defaults) {
    _defaults = RemoteConfigCache::ScalarsOf(defaults);
    co_return;
}

void RemoteConfig::EnsureLoaded() const {
    if (_active) return;
    // Without a usable file an empty snapshot is stored, so the disk is tried once and not on
    // every read.
    _active = RemoteConfigCache::Load(CacheDirectory()).value_or(RemoteConfigSnapshot{});
}

// The reference points into _active, so it must not be kept across a fetch, SetCacheDirectory or
// Reset.
const OrderedJson& RemoteConfig::ActivatedValues() const {
    EnsureLoaded();
    return _active->values;
}

std::optional<int64_t> RemoteConfig::LastFetchMs() const {
    EnsureLoaded();
    return _active->fetchedAtMs;
}

Task<bool> RemoteConfig::FetchAndActivateAsync() {
    EnsureLoaded();
    // Remembered across the wait: Reset raises the count, and the comparison after co_await then
    // drops an answer that belongs to the former state.
    const uint64_t generation = _generation;
    const int64_t now = Time::WallClockMs();
    // With the default interval of 14400000 ms, a fetch 4000000 ms old is answered from the cache;
    // one exactly 14400000 ms old is not, as the comparison is strict.
    const std::optional<int64_t> last = _active->fetchedAtMs;
    // A clock that went back before the last fetch cannot measure the interval: fetch.
    if (last && now >= *last && static_cast<uint64_t>(now - *last) < _settings.minimumFetchIntervalInMilliseconds) {
        Note("last fetch " + std::to_string(now - *last) + " ms ago, within the minimum interval: cached values");
        co_return false;
    }

    HttpRequest request = Korvo::Utility::NetworkHelper::GetRequest(kPath, std::nullopt);
    const uint64_t timeout =
        _settings.fetchTimeoutInMilliseconds > 0 ? _settings.fetchTimeoutInMilliseconds : _defaultTimeoutMs;
    // The minimum is taken while still unsigned; casting first could turn a huge setting into a
    // negative time-out.
    request.timeoutMs = static_cast<int64_t>(std::min<uint64_t>(timeout, std::numeric_limits<int32_t>::max()));
    auto transfer = RunOnWorker([request] { return HttpClient::Perform(request); });
    const HttpResponse response = co_await transfer;
    if (generation != _generation) co_return false;
    if (!response.Succeeded()) {
        Note("fetch failed (HTTP " + std::to_string(response.statusCode) + " " + response.errorText +
             "): last activated values stay");
        co_return false;
    }
    const auto data = Korvo::Utility::NetworkHelper::DataInResponse<nlohmann::json>(response.body);
    if (!data || !data->is_object()) {
        Note("fetch answered no configuration object: last activated values stay");
        co_return false;
    }

    RemoteConfigSnapshot next;
    next.values = RemoteConfigCache::ScalarsOf(OrderedJson(*data));
    next.fetchedAtMs = Time::WallClockMs();
    // Activated before the write, so readers see the new values even when saving fails; the result
    // of Save does not change the answer.
    _active = next;
    const std::filesystem::path dir = CacheDirectory();
    auto save = RunOnWorker([dir, next] { return RemoteConfigCache::Save(dir, next); });
    co_await save;
    co_return true;
}

ConfigValue RemoteConfig::GetValue(std::string_view key) const {
    EnsureLoaded();
    const std::string k(key);
    if (auto it = _active->values.find(k); it != _active->values.end()) {
        return ConfigValue(nlohmann::json(*it), ConfigValue::Source::Remote);
    }
    if (auto it = _defaults.find(k); it != _defaults.end()) {
        return ConfigValue(nlohmann::json(*it), ConfigValue::Source::Default);
    }
    return ConfigValue();
}

void RemoteConfig::SetCacheDirectory(std::filesystem::path dir) {
    _cacheDir = std::move(dir);
    // Drops the loaded snapshot so that the next read loads from the new directory.
    _active.reset();
}

std::filesystem::path RemoteConfig::CacheDirectory() const {
    if (_cacheDir) return *_cacheDir;
    return SettingsStore::Instance().FilePath().parent_path();
}

void RemoteConfig::Reset() {
    _settings = ConfigSettings{};
    _defaults = OrderedJson::object();
    _active.reset();
    _cacheDir.reset();
    _defaultTimeoutMs = kDefaultFetchTimeoutMs;
    ++_generation;
}

} // namespace Korvo::Game

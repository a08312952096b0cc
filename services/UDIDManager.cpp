/*
 * Keeps the device's two ids, reading them from the settings store and asking the server when
 * either is missing. A fetch checks IsReady(), sends the request and gives the answer to Accept(),
 * which stores and saves both ids before it updates the copy in memory. The mutex guards only that
 * copy of the unique id; the auid is read from the store each time. TryFetchAsync() also returns
 * normally after an answer without ids, which is why FetchRequiredAsync() checks again.
 */
#include "services/UDIDManager.h"

#include "platform/core/Log.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/Waits.h"
#include "services/HttpAwaiter.h"
#include "services/NetworkHelper.h"

#include <algorithm>
#include <mutex>

namespace Korvo::Game {

using Json = nlohmann::json;
using Quorlin::Platform::Log;
using Quorlin::Platform::SettingsStore;

std::atomic<bool> UDIDManager::sh{true};

namespace {

std::mutex& CacheMutex() {
    static std::mutex m;
    return m;
}

std::string& Cache() {
    static std::string udid;
    return udid;
}

// A member counts only as a non-empty JSON string.
std::string IdMember(const Json& data, const char* key) {
    const auto it = data.find(key);
    if (it == data.end()) return {};
    if (!it->is_string()) {
        Log::Tagged("UDIDManager", std::string("\"") + key + "\" is not a string (" + it->type_name() + "); ignored");
        return {};
    }
    return it->get<std::string>();
}

} // namespace

std::string UDIDManager::UDID() {
    std::lock_guard lock(CacheMutex());
    // An empty result is not remembered as final: until an id exists each call looks in the store
    // again.
    if (Cache().empty()) Cache() = SettingsStore::Instance().GetString(kUniqueDeviceIdKey);
    return Cache();
}

std::string UDIDManager::AUID() {
    return SettingsStore::Instance().GetString(kAuidKey);
}

void UDIDManager::ForgetCache() {
    std::lock_guard lock(CacheMutex());
    Cache().clear();
}

bool UDIDManager::IsReady() const {
    return !UDID().empty() && !AUID().empty();
}

int UDIDManager::AttemptTimeoutSeconds(int failures) {
    // The formula gives 5, 8 and 11 for 0, 1 and 2 failures, so the floor of 10 decides the first
    // two attempts.
    return std::max(10, failures * 3 + 5);
}

bool UDIDManager::Accept(const std::string& body) {
    const auto data = Korvo::Utility::NetworkHelper::DataInResponse<Json>(body);
    if (!data || !data->is_object()) {
        Log::Tagged("UDIDManager", "the answer holds no id map; nothing stored");
        return false;
    }
    const std::string udid = IdMember(*data, "unique_device_id");
    const std::string auid = IdMember(*data, "auid");
    const auto shms = data->find("shms");
    // Updated even when the ids below are rejected. The type is tested first because get<bool>()
    // throws on other types.
    sh = shms != data->end() && shms->is_boolean() && shms->get<bool>();
    if (shms != data->end() && !shms->is_boolean())
        Log::Tagged("UDIDManager", "\"shms\" is not a boolean; taken as false");
    // Both or neither: storing one alone could pair ids from different answers.
    if (udid.empty() || auid.empty()) {
        Log::Tagged("UDIDManager", "the answer lacks \"unique_device_id\" or \"auid\"; nothing stored");
        return false;
    }
    auto& store = SettingsStore::Instance();
    store.SetString(kAuidKey, auid);
    store.SetString(kUniqueDeviceIdKey, udid);
    // Kept on disk before anyone uses it, so a kill cannot make the device ask for a new one.
    store.Save();
    // Locked only now, so threads calling UDID() are not held up by the disk write.
    std::lock_guard lock(CacheMutex());
    Cache() = udid;
    return true;
}

Quorlin::Platform::Task<void> UDIDManager::TryFetchAsync(float) {
    if (IsReady()) co_return;
    int failures = 0;
    while (true) {
        std::exception_ptr error;
        try {
            auto request = Korvo::Utility::NetworkHelper::GetRequest(kPath, std::nullopt);
            request.timeoutMs = AttemptTimeoutSeconds(failures) * timeoutUnitMs;
            const auto response = co_await AwaitRequest(std::move(request));
            // The result is ignored on purpose of the retry rule: an answer without ids ends the
            // fetch, and only an exception leads to another attempt.
            Accept(response.body);
            co_return;
        } catch (...) {
            // Kept for after the handler, where co_await is allowed again and the third failure
            // can still be rethrown.
            error = std::current_exception();
        }
        ++failures;
        if (failures > 2) std::rethrow_exception(error);
        // Dividing by 1000.0 keeps the fraction, giving 0.001 and then 0.002 s; an integer
        // division would give 0.
        co_await Quorlin::Platform::WaitSeconds(failures / 1000.0);
    }
}

Quorlin::Platform::Task<void> UDIDManager::FetchRequiredAsync() {
    co_await TryFetchAsync(0);
    if (!IsReady()) throw DeviceIdUnavailable();
}

} // namespace Korvo::Game

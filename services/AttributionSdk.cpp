/*
 * Builds each conversion as a LogEvent, adds the two ids kept here and passes it to LogManager.
 * One mutex guards both the customer id, which lives in memory, and the making of the device id,
 * which lives in the settings store. That mutex is not recursive, so TrackEvent calls the id
 * getters without holding it.
 */
#include "services/AttributionSdk.h"

#include <mutex>

#include "platform/core/Log.h"
#include "platform/core/SettingsStore.h"
#include "services/LogManager.h"
#include "services/Tracker.h"

namespace Korvo::Game {
namespace {

std::mutex& Mutex() {
    static std::mutex m;
    return m;
}

std::string& CustomerId() {
    static std::string id;
    return id;
}

} // namespace

std::string AttributionSdk::DeviceId() {
    // The lock spans the read and the write, so two threads on a first run cannot make two
    // different ids.
    std::lock_guard lock(Mutex());
    auto& store = Quorlin::Platform::SettingsStore::Instance();
    std::string id = store.GetString(kDeviceIdKey, "");
    if (!id.empty()) return id;
    id = Tracker::UUID();
    store.SetString(kDeviceIdKey, id);
    // The id is returned even when saving fails, but if it never reaches the disk the next launch
    // makes another.
    if (!store.Save()) Quorlin::Platform::Log::Warning("AttributionSdk >> the attribution id could not be saved");
    return id;
}

void AttributionSdk::SetCustomerUserId(const std::string& id) {
    std::lock_guard lock(Mutex());
    CustomerId() = id;
}

std::string AttributionSdk::CustomerUserId() {
    std::lock_guard lock(Mutex());
    return CustomerId();
}

void AttributionSdk::TrackEvent(const std::string& name, const std::map<std::string, std::string>& values) {
    LogEvent e(Tracker::UUID());
    e.event = name;
    e.label = "conversion";
    e.refer = kSource;
    nlohmann::ordered_json extra = nlohmann::ordered_json::object();
    for (const auto& [key, value] : values)
        extra[key] = value;
    // Set after the caller's values, so a caller's own "afuid" is overwritten; the same goes for
    // "customer_user_id" when a customer id is set.
    extra["afuid"] = DeviceId();
    if (const std::string customer = CustomerUserId(); !customer.empty()) extra["customer_user_id"] = customer;
    e.extra = std::move(extra);
    e.sessionId = Tracker::UUID();
    LogManager::OnEvent(std::move(e));
}

void AttributionSdk::Reset() {
    SetCustomerUserId("");
}

} // namespace Korvo::Game

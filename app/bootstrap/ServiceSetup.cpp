/*
 * Connects the API client's hooks to the platform and the managers, and keeps the settings that
 * last for one run. The hooks are lambdas that ask their source at each call, so a later change of
 * id, clock or flag is seen without installing again. Run settings sit in one map behind one
 * mutex, and Setting() looks there before the settings store.
 */
#include "app/bootstrap/ServiceSetup.h"

#include "app/bootstrap/DeviceHooks.h"

#include "platform/core/Random.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/Uuid.h"
#include "services/ABManager.h"
#include "services/AnalyticsSdk.h"
#include "services/AttributionSdk.h"
#include "services/CrashlyticsHelper.h"
#include "services/ExceptionHelper.h"
#include "services/LogManager.h"
#include "services/TimeCorrectionManager.h"
#include "services/Tracker.h"
#include "services/UDIDManager.h"

#include <map>
#include <mutex>

namespace Quorlin::App {
namespace {

// The setting hook runs on worker threads too (requests are built there).
std::mutex& RunMutex() {
    // A function-local static is built on first use and thread-safely, so the order of static
    // initialization across files does not matter.
    static std::mutex m;
    return m;
}

// std::less<> lets find() take a string_view without building a std::string. Callers hold
// RunMutex() while they use the returned reference.
std::map<std::string, std::string, std::less<>>& RunSettings() {
    static std::map<std::string, std::string, std::less<>> values;
    return values;
}

// Tracking: the event log and the two SDK layers are Tracker's sinks, and the attribution id
// is the "afuid" request parameter.
void AddTrackingHooks(Korvo::Utility::ServiceHooks& hooks) {
    hooks.appsFlyerId = [] { return Korvo::Game::Tracker::AppsFlyerId(); };
}

void InstallTrackingSinks() {
    using Korvo::Game::Tracker;
    Tracker::SetEventLogSink([](const Korvo::Game::LogEvent& e) { Korvo::Game::LogManager::OnEvent(e); });
    Tracker::SetCounterSink(
        [](const std::string& event, const std::string& label) { Korvo::Game::AnalyticsSdk::OnEvent(event, label); });
    Tracker::SetAttributionSink([](const std::string& event, const Tracker::AFValues& values) {
        Korvo::Game::AttributionSdk::TrackEvent(event, values);
    });
}

} // namespace

Korvo::Utility::ServiceHooks ServiceSetup::PlatformHooks() {
    Korvo::Utility::ServiceHooks hooks;
    hooks.setting = [](std::string_view key) { return Setting(key); };
    hooks.newUuid = [] { return Platform::Uuid::NewString(); };
    // The upper bound is the largest int32_t, so a value within the range survives the cast
    // unchanged.
    hooks.randomSalt = [] { return static_cast<int32_t>(Platform::Random::Shared().Range(0, 2147483647)); };
    // Every request carries the device's ids and the server-corrected clock (the device clock
    // until the time sync has answered).
    hooks.udid = [] { return Korvo::Game::UDIDManager::UDID(); };
    hooks.auid = [] { return Korvo::Game::UDIDManager::AUID(); };
    hooks.serverTimestamp = [] { return Korvo::Game::TimeCorrectionManager::Instance().CurrentServerTimestamp(); };
    hooks.handleException = [](const std::exception& e) {
        Korvo::Game::ExceptionHelper::Handle(e, Korvo::Game::ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
    };
    hooks.logNonFatalCrash = [](const std::exception& e) { Korvo::Game::CrashlyticsHelper::LogNonFatalCrash(e); };
    AddTrackingHooks(hooks);
    AddRemoteFlags(hooks);
    DeviceHooks::Add(hooks);
    return hooks;
}

void ServiceSetup::AddRemoteFlags(Korvo::Utility::ServiceHooks& hooks) {
    hooks.abFlags = [] { return Korvo::Game::ABManager::FlagsForRequest(); };
}

void ServiceSetup::Install() {
    // The hooks go in before the sinks, so the sinks are never set while the hooks are still
    // missing.
    Korvo::Utility::ServiceHooks::Install(PlatformHooks());
    InstallTrackingSinks();
}

void ServiceSetup::SetRunSetting(const std::string& key, const std::string& value) {
    std::lock_guard lock(RunMutex());
    RunSettings()[key] = value;
}

void ServiceSetup::ClearRunSetting(std::string_view key) {
    std::lock_guard lock(RunMutex());
    auto it = RunSettings().find(key);
    // Erasing through the iterator works with a string_view key; a key that was not set is no
    // error.
    if (it != RunSettings().end()) RunSettings().erase(it);
}

void ServiceSetup::ClearRunSettings() {
    std::lock_guard lock(RunMutex());
    RunSettings().clear();
}

std::optional<std::string> ServiceSetup::Setting(std::string_view key) {
    {
        // The value is copied while the lock is held, and the inner scope releases it before the
        // settings store is asked.
        std::lock_guard lock(RunMutex());
        auto it = RunSettings().find(key);
        if (it != RunSettings().end()) return it->second;
    }
    auto& store = Platform::SettingsStore::Instance();
    // HasKey keeps a stored empty string apart from a key that was never stored, which gives
    // nullopt.
    if (!store.HasKey(key)) return std::nullopt;
    return store.GetString(key);
}

} // namespace Quorlin::App

#include "app/bootstrap/ServiceSetup.h"

#include "platform/core/Random.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/Uuid.h"
#include "services/CrashlyticsHelper.h"
#include "services/ExceptionHelper.h"
#include "services/TimeCorrectionManager.h"
#include "services/UDIDManager.h"

#include <map>
#include <mutex>

namespace Quorlin::App {
namespace {

// The setting hook runs on worker threads too (requests are built there).
std::mutex& RunMutex() {
    static std::mutex m;
    return m;
}

std::map<std::string, std::string, std::less<>>& RunSettings() {
    static std::map<std::string, std::string, std::less<>> values;
    return values;
}

} // namespace

Korvo::Utility::ServiceHooks ServiceSetup::PlatformHooks() {
    Korvo::Utility::ServiceHooks hooks;
    hooks.setting = [](std::string_view key) { return Setting(key); };
    hooks.newUuid = [] { return Platform::Uuid::NewString(); };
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
    return hooks;
}

void ServiceSetup::Install() {
    Korvo::Utility::ServiceHooks::Install(PlatformHooks());
}

void ServiceSetup::SetRunSetting(const std::string& key, const std::string& value) {
    std::lock_guard lock(RunMutex());
    RunSettings()[key] = value;
}

void ServiceSetup::ClearRunSetting(std::string_view key) {
    std::lock_guard lock(RunMutex());
    auto it = RunSettings().find(key);
    if (it != RunSettings().end()) RunSettings().erase(it);
}

void ServiceSetup::ClearRunSettings() {
    std::lock_guard lock(RunMutex());
    RunSettings().clear();
}

std::optional<std::string> ServiceSetup::Setting(std::string_view key) {
    {
        std::lock_guard lock(RunMutex());
        auto it = RunSettings().find(key);
        if (it != RunSettings().end()) return it->second;
    }
    auto& store = Platform::SettingsStore::Instance();
    if (!store.HasKey(key)) return std::nullopt;
    return store.GetString(key);
}

} // namespace Quorlin::App

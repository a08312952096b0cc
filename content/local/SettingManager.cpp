#include "content/local/SettingManager.h"

#include <mutex>

#include "platform/core/SettingsStore.h"

namespace Korvo::Game {
namespace {

std::mutex g_lock;
SettingManager::IntReader g_reader;

bool IsOn(const SettingManager::IntReader& reader, const char* key) {
    return !(reader && reader(key, 0) == 1);
}

} // namespace

SettingManager::SettingManager(const IntReader& reader)
    : isBgmOn(IsOn(reader, kBgmOffKey)), isSoundOn(IsOn(reader, kSoundOffKey)),
      isVibrateOn(IsOn(reader, kVibrateOffKey)) {}

void SettingManager::InstallStoreReader(IntReader reader) {
    std::lock_guard guard(g_lock);
    g_reader = std::move(reader);
}

SettingManager& SettingManager::Instance() {
    // Made on first use and never destroyed, like the other process-wide managers.
    // Without an installed reader it reads the process's stored settings.
    static SettingManager manager([] {
        std::lock_guard guard(g_lock);
        if (g_reader) return g_reader;
        return IntReader([](const std::string& key, int def) {
            return Quorlin::Platform::SettingsStore::Instance().GetInt(key, def);
        });
    }());
    return manager;
}

} // namespace Korvo::Game

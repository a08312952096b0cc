#pragma once
// The ad configuration in force for this run: the server's copy stored at an earlier launch
// ("GameADS.Config.Prefs"), else the built-in default. The launch fetch only stores what the
// server answers; it takes effect at the next launch. Main thread only.
#include <string>

#include "ads/ADConfig.h"
#include "platform/core/Task.h"
#include "services/Singletons.h"

namespace Korvo::Ads {

class ADConfigManager : public Korvo::Utility::Singleton<ADConfigManager> {
public:
    static constexpr const char* kStoredKey = "GameADS.Config.Prefs";
    static constexpr const char* kPath = "/app_config/advertise";
    // A launch fetch that hangs must not hold a connection for the life of the process.
    static constexpr int64_t kFetchTimeoutMs = 15000;

    ADConfigManager();

    ADConfig config;

    // Starts FetchAsync() and returns at once; a second call in the same process does nothing.
    void DidFinishLaunch();
    // GET "/app_config/advertise"; a 200 answer goes to UpdateConfig. Never raises.
    Quorlin::Platform::Task<void> FetchAsync();
    // Stores a configuration that has a manual or a passive placement, for the next launch.
    void UpdateConfig(const std::optional<ADConfig>& config);
    static std::string GetDefaultADConfig();

    // Reads the configuration again as a new launch would, and allows DidFinishLaunch again
    // (tests).
    void Reload();

private:
    void Load();
    bool _launched = false;
};

} // namespace Korvo::Ads

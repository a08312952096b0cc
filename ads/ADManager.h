#pragma once
// The ad manager: the loaders of the three placements and the show flow. Until loaders are
// installed every placement answers "not ready", and a show closes at once with false, so the
// game runs the same whether or not any inventory exists.
//
// Initialize() runs once per process: the launch step and a retried start-up may both call it,
// and a second set of loaders would hand every display to two loaders at once.
//
// Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/ADConfig.h"
#include "ads/ADPlacement.h"
#include "ads/BaseADLoader.h"
#include "services/Singletons.h"

namespace Korvo::Ads {

class ADManager : public Korvo::Utility::Singleton<ADManager> {
public:
    using CloseHandler = BaseADLoader::CloseHandler;
    using Callback = std::function<void()>;
    static constexpr int64_t kDefaultWaterfallDelayMs = 2000;

    std::vector<std::shared_ptr<BaseADLoader>> manualADLoaders;
    std::vector<std::shared_ptr<BaseADLoader>> passiveADLoaders;
    std::vector<std::shared_ptr<BaseADLoader>> fastADLoaders;
    ADConfig config;
    // Told true just before an advertisement is displayed and false when it closes.
    std::function<void(bool)> BGMNeedSilenceListener;
    // Whether this is the first run after installation (no waterfall delay then). Defaults to
    // the data directory's first-run flag.
    std::function<bool()> IsFirstRun;

    // config = ADConfigManager's.
    void ConfigUpdated();
    // Starts the mediation SDK and, once it is ready, the placements' loaders (fast first and,
    // except on the first run, the others after the waterfall delay). Once per process.
    void Initialize();
    bool IsInitializeStarted() const { return _initializeStarted; }

    // False for a value other than the three placements; else whether any loader is ready.
    bool IsReady(ADPlacement placement) const;
    // Shows the first ready advertisement of the placement. Not shown: the close handler gets
    // false, then (manual and fast only) the not-ready callback runs.
    void TryShow(ADPlacement placement, CloseHandler closeHandler, Callback displayCallback = {},
                 Callback notReadyCallback = {});

    // Build a placement's loaders from `config` (verified units of the "max" source only). A
    // placement that has its loaders already keeps them.
    void GenerateManualADLoaders();
    void GeneratePassiveADLoaders();
    void GenerateFastADLoaders();

    // Adds a loader to a placement.
    void AddLoader(ADPlacement placement, std::shared_ptr<BaseADLoader> loader);
    // Forgets every loader, the listener and the start-up, as a new process would start (tests,
    // a new headless run).
    void Reset();

    void SendLog(const std::string& eventName, const std::string& label) const;
    // With the extra map {"ad_platform", "ad_mediation", "ad_ird"}; absent values are "".
    void SendLog(const std::string& eventName, const std::string& label, const std::optional<std::string>& platform,
                 const std::optional<std::string>& mediation, const std::optional<std::string>& ilrd) const;
    void BGMNeedSilence(bool needSilence) const;

private:
    const std::vector<std::shared_ptr<BaseADLoader>>* LoadersFor(ADPlacement placement) const;
    void OnSdkReady();
    void StartWaterfall();
    void Generate(ADPlacement placement, const std::optional<ADConfigItem>& item,
                  std::vector<std::shared_ptr<BaseADLoader>>& loaders);

    bool _initializeStarted = false;
    int64_t _startTime = 0;
    uint64_t _generation = 0;
    std::optional<uint64_t> _waterfall;
};

} // namespace Korvo::Ads

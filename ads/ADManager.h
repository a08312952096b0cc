#pragma once
// The ad manager: the loaders of the three placements and the show flow. Until loaders are
// installed every placement answers "not ready", and a show closes at once with false, so the
// game runs the same whether or not any inventory exists.
//
// Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/ADPlacement.h"
#include "ads/BaseADLoader.h"
#include "services/Singletons.h"

namespace Korvo::Ads {

class ADManager : public Korvo::Utility::Singleton<ADManager> {
public:
    using CloseHandler = BaseADLoader::CloseHandler;
    using Callback = std::function<void()>;

    std::vector<std::shared_ptr<BaseADLoader>> manualADLoaders;
    std::vector<std::shared_ptr<BaseADLoader>> passiveADLoaders;
    std::vector<std::shared_ptr<BaseADLoader>> fastADLoaders;
    // Told true just before an advertisement is displayed and false when it closes.
    std::function<void(bool)> BGMNeedSilenceListener;

    // False for a value other than the three placements; else whether any loader is ready.
    bool IsReady(ADPlacement placement) const;
    // Shows the first ready advertisement of the placement. Not shown: the close handler gets
    // false, then (manual and fast only) the not-ready callback runs.
    void TryShow(ADPlacement placement, CloseHandler closeHandler, Callback displayCallback = {},
                 Callback notReadyCallback = {});

    // Adds a loader to a placement (the mediation start-up, the headless runner).
    void AddLoader(ADPlacement placement, std::shared_ptr<BaseADLoader> loader);
    // Forgets every loader and the listener (tests, a new headless run).
    void Reset();

    void SendLog(const std::string& eventName, const std::string& label) const;
    void BGMNeedSilence(bool needSilence) const;

private:
    const std::vector<std::shared_ptr<BaseADLoader>>* LoadersFor(ADPlacement placement) const;
};

} // namespace Korvo::Ads

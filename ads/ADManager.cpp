#include "ads/ADManager.h"

#include "ads/ADHelper.h"
#include "services/Tracker.h"

namespace Korvo::Ads {

const char* PlacementName(ADPlacement placement) {
    switch (placement) {
    case ADPlacement::manual: return "manual";
    case ADPlacement::passive: return "passive";
    case ADPlacement::fast: return "fast";
    }
    return "";
}

std::function<void()> ADHelper::DefaultNotReadyCallback;

void ADHelper::TryShow(ADPlacement placement, ADManager::CloseHandler closeHandler,
                       ADManager::Callback displayCallback, ADManager::Callback notReadyCallback) {
    ADManager::Instance().TryShow(placement, std::move(closeHandler), std::move(displayCallback),
                                  notReadyCallback ? std::move(notReadyCallback) : DefaultNotReadyCallback);
}

const std::vector<std::shared_ptr<BaseADLoader>>* ADManager::LoadersFor(ADPlacement placement) const {
    switch (placement) {
    case ADPlacement::manual: return &manualADLoaders;
    case ADPlacement::passive: return &passiveADLoaders;
    case ADPlacement::fast: return &fastADLoaders;
    }
    return nullptr;
}

bool ADManager::IsReady(ADPlacement placement) const {
    const auto* loaders = LoadersFor(placement);
    if (loaders == nullptr) return false;
    for (const auto& loader : *loaders)
        if (loader && loader->IsReady()) return true;
    return false;
}

void ADManager::TryShow(ADPlacement placement, CloseHandler closeHandler, Callback displayCallback,
                        Callback notReadyCallback) {
    CloseHandler effective = [handler = std::move(closeHandler), this](bool result) {
        if (handler) handler(result);
        BGMNeedSilence(false);
    };
    const auto* loaders = LoadersFor(placement);
    if (loaders != nullptr) {
        const std::string name = PlacementName(placement);
        SendLog(name, "ad_play_encount");
        Korvo::Game::Tracker::SendAF(name + "_ad_encount");
        // Copy: a close handler may change the loader lists while a show is under way.
        const auto snapshot = *loaders;
        for (const auto& loader : snapshot) {
            if (!loader || !loader->IsReady()) continue;
            Korvo::Game::Tracker::SendAF(name + "_ad_impression");
            if (displayCallback) displayCallback();
            BGMNeedSilence(true);
            loader->Show(std::move(effective));
            return;
        }
        SendLog(name, "encount_not_impression");
    }
    effective(false);
    if ((placement == ADPlacement::manual || placement == ADPlacement::fast) && notReadyCallback) notReadyCallback();
}

void ADManager::AddLoader(ADPlacement placement, std::shared_ptr<BaseADLoader> loader) {
    switch (placement) {
    case ADPlacement::manual: manualADLoaders.push_back(std::move(loader)); break;
    case ADPlacement::passive: passiveADLoaders.push_back(std::move(loader)); break;
    case ADPlacement::fast: fastADLoaders.push_back(std::move(loader)); break;
    }
}

void ADManager::Reset() {
    manualADLoaders.clear();
    passiveADLoaders.clear();
    fastADLoaders.clear();
    BGMNeedSilenceListener = nullptr;
}

void ADManager::SendLog(const std::string& eventName, const std::string& label) const {
    Korvo::Game::Tracker::Send("ad", eventName, label);
}

void ADManager::BGMNeedSilence(bool needSilence) const {
    if (BGMNeedSilenceListener) BGMNeedSilenceListener(needSilence);
}

} // namespace Korvo::Ads

/*
 * Builds the ad loaders of each placement from the configuration and shows the first one that is
 * ready. Initialize copies the configuration and starts the SDK; its callback makes the fast
 * loaders first, then the manual and passive ones, at once or after a delay. TryShow walks a
 * placement's list in mediation order and brackets the show with requests to silence the
 * background music. Reset raises a generation number, and callbacks that captured an older one do
 * nothing.
 */
#include "ads/ADManager.h"

#include <charconv>

#include "ads/ADConfigHelper.h"
#include "ads/ADConfigManager.h"
#include "ads/MaxADLoader.h"
#include "ads/MaxPlatform.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadDispatcher.h"
#include "platform/core/Time.h"
#include "services/ABManager.h"
#include "services/ExceptionHelper.h"
#include "services/Tracker.h"
#include "services/UDIDManager.h"

namespace Korvo::Ads {

using Quorlin::Platform::Log;
using Quorlin::Platform::MainThreadDispatcher;

namespace {

// Only "true" and "false" count, in any ASCII case; "1", "" or " true" give nothing, and the
// caller supplies the fallback.
std::optional<bool> ParseBool(const std::string& text) {
    std::string lower;
    for (char c : text)
        lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    if (lower == "true") return true;
    if (lower == "false") return false;
    return std::nullopt;
}

// The whole text must be one number. "2500" gives 2500, while "2500ms" stops short of the end and
// gives nothing, as do a leading space or plus sign and a value beyond int64_t.
std::optional<int64_t> ParseInt64(const std::string& text) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

} // namespace

// These names become tracker event names and prefixes, as in "manual_ad_encount", so changing one
// renames the events.
const char* PlacementName(ADPlacement placement) {
    switch (placement) {
    case ADPlacement::manual:
        return "manual";
    case ADPlacement::passive:
        return "passive";
    case ADPlacement::fast:
        return "fast";
    }
    return "";
}

// The pointer is to the live list, which Reset and AddLoader change. Code that runs callbacks
// while iterating must copy it first, as TryShow does.
const std::vector<std::shared_ptr<BaseADLoader>>* ADManager::LoadersFor(ADPlacement placement) const {
    switch (placement) {
    case ADPlacement::manual:
        return &manualADLoaders;
    case ADPlacement::passive:
        return &passiveADLoaders;
    case ADPlacement::fast:
        return &fastADLoaders;
    }
    return nullptr;
}

void ADManager::ConfigUpdated() {
    // A copy: a later ADConfigManager::Reload is not seen until this runs again.
    config = ADConfigManager::Instance().config;
}

void ADManager::Initialize() {
    if (_initializeStarted) {
        Log::Tagged("ADManager", "already initialised in this process");
        return;
    }
    _initializeStarted = true;
    ConfigUpdated();
    _startTime = Quorlin::Platform::Time::WallClockMs();
    // Captured by value, so an SDK answer that arrives after a Reset no longer matches and is
    // dropped.
    const uint64_t generation = _generation;
    MaxPlatform::Instance().Init(Korvo::Game::UDIDManager::UDID(),
                                 [this, generation](const MediationSdkConfiguration&) {
                                     if (generation == _generation) OnSdkReady();
                                 });
}

void ADManager::OnSdkReady() {
    try {
        auto& flags = Korvo::Game::ABManager::GetABDict();
        const bool fastDisabled = ParseBool(flags.GetString("fast_ad_disable").value_or("")).value_or(false);
        std::optional<int64_t> delay = ParseInt64(flags.GetString("waterfall_ad_delay").value_or(""));
        // A flag that is missing or unreadable means the default delay. With fast ads disabled the
        // delay is not used at all.
        if (!delay && !fastDisabled) delay = kDefaultWaterfallDelayMs;
        if (!fastDisabled && config.fastAd && config.fastAd->mediation && !config.fastAd->mediation->empty()) {
            GenerateFastADLoaders();
            const bool firstRun = IsFirstRun ? IsFirstRun() : Quorlin::Platform::AppPaths::IsFirstRun();
            // The wait gives the fast loaders a head start. With the flag at "2500" the others
            // follow 2.5 seconds later; with "0", a negative value or a first run they follow at
            // once.
            if (!firstRun && delay && *delay > 0) {
                const uint64_t generation = _generation;
                _waterfall = MainThreadDispatcher::Instance().PostAfter(static_cast<double>(*delay) / 1000.0,
                                                                        [this, generation] {
                                                                            if (generation != _generation) return;
                                                                            // The timer has fired, so its handle is dropped and
                                                                            // a later Reset does not try to cancel it.
                                                                            _waterfall.reset();
                                                                            StartWaterfall();
                                                                        });
                return;
            }
        }
        StartWaterfall();
    } catch (const std::exception& e) {
        Korvo::Game::ExceptionHelper::Handle(e, Korvo::Game::ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
    }
}

// Has its own try because the delayed call comes from the dispatcher, outside the one in
// OnSdkReady.
void ADManager::StartWaterfall() {
    try {
        GenerateManualADLoaders();
        GeneratePassiveADLoaders();
    } catch (const std::exception& e) {
        Korvo::Game::ExceptionHelper::Handle(e, Korvo::Game::ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
    }
}

// Turns a placement's mediation list into loaders, keeping its order, which becomes the order of
// preference in TryShow. Entries that are null, from another source, of another format or without
// a verified unit are passed over, so the result may be shorter than the list or empty.
void ADManager::Generate(ADPlacement placement, const std::optional<ADConfigItem>& item,
                         std::vector<std::shared_ptr<BaseADLoader>>& loaders) {
    // Keeps a second call from doubling the list. Loaders put in earlier by AddLoader also stop
    // the configured ones from being made.
    if (!loaders.empty()) return;
    if (!item || !item->mediation || item->mediation->empty()) return;
    // Fast loaders are made as manual ones: their own events report under "manual", which is
    // what the event log's readers count.
    const ADPlacement loaderPlacement = placement == ADPlacement::fast ? ADPlacement::manual : placement;
    for (const auto& mediation : *item->mediation) {
        if (!mediation) continue;
        const ADSource* source = mediation->ADSource();
        if (source == nullptr || !(*source == ADSource::Max())) continue;
        std::optional<ADIDItem> unit;
        const ADType type = mediation->ADType();
        if (type == ADType::Interstitial)
            unit = ADIDItem::ConvertFrom(item->interstitial, ADSource::Max().name);
        else if (type == ADType::RewardedVideo)
            unit = ADIDItem::ConvertFrom(item->rewardVideo, ADSource::Max().name);
        else
            continue;
        // A unit that lacks its id or check id fails here too, since VerifyId refuses empty
        // strings.
        if (!unit || !ADConfigHelper::VerifyId(unit->id, unit->checkID)) continue;
        loaders.push_back(std::make_shared<MaxADLoader>(loaderPlacement, type, unit->id));
    }
}

void ADManager::GenerateManualADLoaders() {
    Generate(ADPlacement::manual, config.manualAd, manualADLoaders);
}

void ADManager::GeneratePassiveADLoaders() {
    Generate(ADPlacement::passive, config.passiveAd, passiveADLoaders);
}

void ADManager::GenerateFastADLoaders() {
    Generate(ADPlacement::fast, config.fastAd, fastADLoaders);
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
    // The caller's handler runs before the music is given back. The wrapper captures `this`, so
    // the manager must outlive the show.
    CloseHandler effective = [handler = std::move(closeHandler), this](bool result) {
        if (handler) handler(result);
        BGMNeedSilence(false);
    };
    const auto* loaders = LoadersFor(placement);
    if (loaders != nullptr) {
        const std::string name = PlacementName(placement);
        // Fast shows are logged here as "fast", although their loaders were made as manual ones.
        SendLog(name, "ad_play_encount");
        Korvo::Game::Tracker::SendAF(name + "_ad_encount");
        // Copy: a close handler may change the loader lists while a show is under way.
        const auto snapshot = *loaders;
        for (const auto& loader : snapshot) {
            if (!loader || !loader->IsReady()) continue;
            Korvo::Game::Tracker::SendAF(name + "_ad_impression");
            if (displayCallback) displayCallback();
            // Asked for before Show, so the music is already told to stop when the ad starts.
            BGMNeedSilence(true);
            // `effective` is moved away here, so the return must follow: falling through would
            // call an emptied function below.
            loader->Show(std::move(effective));
            return;
        }
        SendLog(name, "encount_not_impression");
    }
    // With nothing shown the close handler still runs, with false, and the listener is told false
    // without a true before it. The not-ready callback comes last, and not for passive placements,
    // whatever the caller passed.
    effective(false);
    if ((placement == ADPlacement::manual || placement == ADPlacement::fast) && notReadyCallback) notReadyCallback();
}

void ADManager::AddLoader(ADPlacement placement, std::shared_ptr<BaseADLoader> loader) {
    switch (placement) {
    case ADPlacement::manual:
        manualADLoaders.push_back(std::move(loader));
        break;
    case ADPlacement::passive:
        passiveADLoaders.push_back(std::move(loader));
        break;
    case ADPlacement::fast:
        fastADLoaders.push_back(std::move(loader));
        break;
    }
}

void ADManager::Reset() {
    // Raised first, so callbacks of the old run are void from here on. `config` stays until the
    // next Initialize copies it again.
    ++_generation;
    if (_waterfall) MainThreadDispatcher::Instance().CancelDelayed(*_waterfall);
    _waterfall.reset();
    manualADLoaders.clear();
    passiveADLoaders.clear();
    fastADLoaders.clear();
    BGMNeedSilenceListener = nullptr;
    IsFirstRun = nullptr;
    _initializeStarted = false;
    MaxPlatform::Instance().Reset();
}

void ADManager::SendLog(const std::string& eventName, const std::string& label) const {
    Korvo::Game::Tracker::Send("ad", eventName, label);
}

void ADManager::SendLog(const std::string& eventName, const std::string& label,
                        const std::optional<std::string>& platform, const std::optional<std::string>& mediation,
                        const std::optional<std::string>& ilrd) const {
    // Absent values are sent as empty strings, so all three keys are present in each event, and
    // ordered_json keeps them in this order.
    const nlohmann::ordered_json extra = {{"ad_platform", platform.value_or("")},
                                          {"ad_mediation", mediation.value_or("")},
                                          {"ad_ird", ilrd.value_or("")}};
    Korvo::Game::Tracker::Send("ad", eventName, label, std::nullopt, std::nullopt, extra);
}

void ADManager::BGMNeedSilence(bool needSilence) const {
    if (BGMNeedSilenceListener) BGMNeedSilenceListener(needSilence);
}

} // namespace Korvo::Ads

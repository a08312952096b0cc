/*
 * Drives one ad unit through the mediation SDK's callbacks. Construction subscribes and requests a
 * load; a successful load resets the attempt count and a failed one schedules another request. A
 * show stores the close handler, which the hidden or display-failed callback later takes out and
 * runs. Both formats share these handlers and differ only where Type is tested. The SDK pointer is
 * kept from construction, so loading, readiness and unsubscribing first compare it with the SDK
 * installed now.
 */
#include "ads/MaxADLoader.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "ads/ADManager.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "services/Tracker.h"

namespace Korvo::Ads {

using Quorlin::Platform::MainThreadDispatcher;

MaxADLoader::MaxADLoader(ADPlacement placement, ADType type, std::string adUnitId)
    : BaseADLoader(placement, type, std::move(adUnitId), "max", true), _sdk(MediationSdk::Current()) {
    // With no unit id or no SDK the loader stays idle: it never subscribes or loads, and both
    // readiness checks answer false.
    if (AdUnitId.empty() || _sdk == nullptr) return;
    if (Type != ADType::RewardedVideo && Type != ADType::Interstitial) return;
    // Subscribing comes before the first load, so that a result reported from inside the load call
    // is still heard.
    Subscribe();
    Load();
}

MaxADLoader::~MaxADLoader() {
    // The delayed task captures this, so a pending one must be cancelled before the loader is
    // gone.
    if (_retry) MainThreadDispatcher::Instance().CancelDelayed(*_retry);
    // The event handlers capture this as well. Called from a destructor, the virtual call resolves
    // to this class's own version.
    AntiRegistered();
}

MediationFormatEvents* MaxADLoader::Events() const {
    if (_sdk == nullptr) return nullptr;
    return Type == ADType::RewardedVideo ? &_sdk->Rewarded : &_sdk->Interstitial;
}

void MaxADLoader::Subscribe() {
    MediationFormatEvents* events = Events();
    if (events == nullptr || _subscribed) return;
    _subscribed = true;
    const bool rewarded = Type == ADType::RewardedVideo;
    _tokens[0] = events->OnAdLoadedEvent.Subscribe([this](const std::string& id, const MediationAdInfo& info) {
        if (Mine(id)) OnLoaded(info);
    });
    _tokens[1] = events->OnAdLoadFailedEvent.Subscribe([this](const std::string& id, const MediationErrorInfo& error) {
        if (Mine(id)) OnLoadFailed(error);
    });
    _tokens[2] = events->OnAdDisplayedEvent.Subscribe([this](const std::string& id, const MediationAdInfo& info) {
        if (Mine(id)) currentAdInfo = info;
    });
    _tokens[3] = events->OnAdDisplayFailedEvent.Subscribe(
        [this](const std::string& id, const MediationErrorInfo& error, const MediationAdInfo& info) {
            if (Mine(id)) OnDisplayFailed(error, info);
        });
    // Clicks need no action here; the empty handler just gives slot 4 a token like the others.
    _tokens[4] = events->OnAdClickedEvent.Subscribe([](const std::string&, const MediationAdInfo&) {});
    _tokens[5] = events->OnAdHiddenEvent.Subscribe([this](const std::string& id, const MediationAdInfo& info) {
        if (Mine(id)) OnHidden(info);
    });
    _tokens[6] = events->OnAdRevenuePaidEvent.Subscribe([this](const std::string& id, const MediationAdInfo& info) {
        if (Mine(id)) currentAdInfo = info;
    });
    if (rewarded)
        _tokens[7] = events->OnAdReceivedRewardEvent.Subscribe(
            [this](const std::string& id, const MediationReward&, const MediationAdInfo& info) {
                if (!Mine(id)) return;
                // The reward is only noted here. The close handler gets it when the ad is hidden,
                // so the reward event has to arrive before the hidden one to count.
                isRewardedAdReceivedReward = true;
                currentAdInfo = info;
            });
}

void MaxADLoader::AntiRegistered() {
    MediationFormatEvents* events = Events();
    // The events are members of the SDK object and may have gone with it once another is
    // installed; in that case the tokens are left alone.
    if (events == nullptr || !_subscribed || _sdk != MediationSdk::Current()) return;
    _subscribed = false;
    events->OnAdLoadedEvent.Unsubscribe(_tokens[0]);
    events->OnAdLoadFailedEvent.Unsubscribe(_tokens[1]);
    events->OnAdDisplayedEvent.Unsubscribe(_tokens[2]);
    events->OnAdDisplayFailedEvent.Unsubscribe(_tokens[3]);
    events->OnAdClickedEvent.Unsubscribe(_tokens[4]);
    events->OnAdHiddenEvent.Unsubscribe(_tokens[5]);
    events->OnAdRevenuePaidEvent.Unsubscribe(_tokens[6]);
    // For an interstitial this token is still 0. Subscribe hands out tokens from 1 upwards, so
    // removing 0 matches no entry.
    events->OnAdReceivedRewardEvent.Unsubscribe(_tokens[7]);
}

void MaxADLoader::Load() {
    if (_sdk == nullptr || _sdk != MediationSdk::Current()) return;
    // Restarted by each request, so the reported cost covers the last attempt only and not the
    // back-off before it.
    startInitTime = Quorlin::Platform::Time::WallClockMs();
    if (Type == ADType::RewardedVideo)
        _sdk->LoadRewardedAd(AdUnitId);
    else if (Type == ADType::Interstitial)
        _sdk->LoadInterstitial(AdUnitId);
}

double MaxADLoader::RetryDelaySeconds(int32_t attempt) {
    // Attempt 1 gives 2 s, attempt 3 gives 8 s, and 6 or more gives 64 s. The clamp also keeps the
    // shift in range for negative or very large counts.
    return static_cast<double>(int64_t{1} << std::clamp(attempt, 0, 6));
}

void MaxADLoader::RetryLater() {
    // A reference, so the increment lands in the counter of this loader's format. The count goes
    // up before the delay is computed, which makes the first wait 2 s and not 1 s.
    int32_t& attempt = Type == ADType::RewardedVideo ? rewardedAdRetryAttempt : interstitialsRetryAttempt;
    // Capped so a unit that fails for days cannot overflow the count.
    attempt = std::min(attempt + 1, 1 << 20);
    // At most one retry is pending: a newer failure replaces the older timer.
    if (_retry) MainThreadDispatcher::Instance().CancelDelayed(*_retry);
    _retry = MainThreadDispatcher::Instance().PostAfter(RetryDelaySeconds(attempt), [this] {
        // Cleared before Load: if that load fails at once, RetryLater stores a new id, which
        // clearing afterwards would lose.
        _retry.reset();
        Load();
    });
}

void MaxADLoader::OnLoaded(const MediationAdInfo& info) {
    const bool rewarded = Type == ADType::RewardedVideo;
    const nlohmann::ordered_json extra = {{"ad_id", AdUnitId},
                                          {"ad_placement", static_cast<int32_t>(placement)},
                                          {"cost_time", Quorlin::Platform::Time::WallClockMs() - startInitTime}};
    Korvo::Game::Tracker::Send("ad", rewarded ? "load_rewarded" : "load_interstitial", "cost", std::nullopt,
                               std::nullopt, extra);
    if (rewarded) {
        // The next failure starts again from the 2 s delay.
        rewardedAdRetryAttempt = 0;
        netWorkName = info.networkName;
    } else {
        interstitialsRetryAttempt = 0;
    }
    currentAdInfo = info;
}

std::string MaxADLoader::LoadErrorLabel(int code) {
    if (code == MediationErrorCode::NoFill) return "rewarded_video_error_max_no_fill";
    // For example, code -1001 gives "rewarded_video_error_max_NetworkTimeout", and an unlisted
    // code 7 gives "rewarded_video_error_max_7".
    return "rewarded_video_error_max_" + MediationErrorCode::Name(code);
}

std::string MaxADLoader::DisplayErrorLabel(const std::optional<std::string>& networkName, int code) {
    // A missing network name becomes empty text, so the label then has two underscores in a row.
    const std::string network = networkName.value_or("");
    if (code == MediationErrorCode::NoFill) return "rewarded_video_error_" + network + "_no_fill";
    return "rewarded_video_error_" + network + "_" + MediationErrorCode::Name(code);
}

void MaxADLoader::OnLoadFailed(const MediationErrorInfo& error) {
    // Interstitial failures carry the rewarded labels too: the event log's readers count them
    // under those names.
    ADManager::Instance().SendLog("ad_error", LoadErrorLabel(error.code));
    if (Type == ADType::RewardedVideo) netWorkName.reset();
    RetryLater();
}

void MaxADLoader::OnDisplayFailed(const MediationErrorInfo& error, const MediationAdInfo& info) {
    ADManager::Instance().SendLog("ad_error", DisplayErrorLabel(info.networkName, error.code));
    // The next load is requested before Close, because the handler may destroy this loader and no
    // member may be touched after it.
    Load();
    Close(false);
}

void MaxADLoader::OnHidden(const MediationAdInfo& info) {
    // Without a waiting handler the event is ignored entirely, so a repeated hidden event does not
    // request another load either.
    if (!closeHandler) return;
    // An interstitial that was hidden counts as closed normally; a rewarded video depends on the
    // reward noted during this display.
    const bool result = Type == ADType::RewardedVideo ? isRewardedAdReceivedReward : true;
    if (Type == ADType::RewardedVideo) netWorkName.reset();
    currentAdInfo = info;
    Load();
    Close(result);
}

void MaxADLoader::Close(bool result) {
    // Taken out first: the handler runs once, and may end this loader (nothing after it here).
    CloseHandler handler = std::exchange(closeHandler, nullptr);
    if (handler) handler(result);
}

void MaxADLoader::ShowRewardedAd(CloseHandler handler) {
    if (AdUnitId.empty() || _sdk == nullptr) return;
    // Stored before the SDK is called, so that a callback fired from inside the show call finds
    // its handler.
    closeHandler = std::move(handler);
    // Cleared for each display, so a reward earned in an earlier one cannot count for this one.
    isRewardedAdReceivedReward = false;
    _sdk->ShowRewardedAd(AdUnitId);
}

void MaxADLoader::ShowInterstitial(CloseHandler handler) {
    if (AdUnitId.empty() || _sdk == nullptr) return;
    closeHandler = std::move(handler);
    _sdk->ShowInterstitial(AdUnitId);
}

bool MaxADLoader::IsRewardedAdReady() const {
    // After another SDK is installed the kept pointer may no longer be valid, so it is compared
    // before it is used.
    if (AdUnitId.empty() || _sdk == nullptr || _sdk != MediationSdk::Current()) return false;
    return _sdk->IsRewardedAdReady(AdUnitId);
}

bool MaxADLoader::IsInterstitialReady() const {
    if (AdUnitId.empty() || _sdk == nullptr || _sdk != MediationSdk::Current()) return false;
    return _sdk->IsInterstitialReady(AdUnitId);
}

std::optional<std::string> MaxADLoader::GetIlrd() const {
    if (!currentAdInfo) return std::nullopt;
    // An absent value is written as JSON null, so every record has the same keys.
    auto text = [](const std::optional<std::string>& v) { return v ? nlohmann::ordered_json(*v) : nullptr; };
    const nlohmann::ordered_json record = {{"adUnitIdentifier", text(currentAdInfo->adUnitIdentifier)},
                                           {"networkName", text(currentAdInfo->networkName)},
                                           {"networkPlacement", text(currentAdInfo->networkPlacement)},
                                           {"creativeIdentifier", text(currentAdInfo->creativeIdentifier)},
                                           {"placement", text(currentAdInfo->placement)},
                                           {"revenue", currentAdInfo->revenue}};
    // Compact, on one line. Invalid UTF-8 in a network's text is replaced instead of making dump
    // throw.
    return record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace Korvo::Ads

/*
 * Answers the mediation SDK's load and show calls with house ads. Load starts a coroutine that
 * requests a creative, downloads its picture, stores both in the unit and fires loaded or
 * load-failed. Show moves the creative into the single display slot; the reply to the impression
 * record starts the countdown, whose end grants the reward of a rewarded display, and CloseDisplay
 * fires hidden. Every coroutine checks the alive flag after each wait before it touches the
 * object, and the countdown and leave timers carry the display's serial, so one left over from an
 * earlier display does nothing.
 */
#include "ads/ServerHouseAdSdk.h"

#include <algorithm>

#include "ads/HouseAdOverlay.h"
#include "ads/HouseAdServerClient.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace Korvo::Ads {

using namespace Quorlin::Platform;

namespace {
void Note(const std::string& line) {
    Log::Tagged("ServerHouseAdSdk", line);
}
} // namespace

ServerHouseAdSdk::ServerHouseAdSdk(Options options) : _options(options) {}

MediationAdInfo ServerHouseAdSdk::InfoFor(const std::string& adUnitId, const std::string& creativeId) const {
    MediationAdInfo info;
    info.adUnitIdentifier = adUnitId;
    info.networkName = kNetworkName;
    info.networkPlacement = "house_" + adUnitId;
    // Left unset when no creative is involved, as in a refused display.
    if (!creativeId.empty()) info.creativeIdentifier = creativeId;
    return info;
}

void ServerHouseAdSdk::Load(const std::string& adUnitId, bool rewarded) {
    if (adUnitId.empty()) return;
    Unit& unit = _units[adUnitId];
    // A unit that already holds a creative or is fetching one ignores the call: no second request
    // goes out and no event fires.
    if (unit.creative || unit.loading) return;
    unit.loading = true;
    Spawn(LoadAsync(adUnitId, rewarded));
}

// The arguments are taken by value because the coroutine frame must own them across the waits.
Task<void> ServerHouseAdSdk::LoadAsync(std::string adUnitId, bool rewarded) {
    // Copied into the frame before the first wait, since the member itself cannot be read once the
    // object is gone.
    const std::weak_ptr<bool> alive = _alive;
    const HouseAdServed served = co_await HouseAdServerClient::RequestAsync(adUnitId, rewarded);
    if (auto flag = alive.lock(); !flag || !*flag) co_return;
    auto fail = [this, &adUnitId, rewarded](int code, const std::string& message) {
        // Cleared before the event fires; otherwise a handler that loads again at once would be
        // turned away as still loading.
        _units[adUnitId].loading = false;
        Events(rewarded).OnAdLoadFailedEvent.Fire(adUnitId, MediationErrorInfo{code, message});
    };
    if (served.kind != HouseAdServed::Kind::Fill) {
        if (served.kind == HouseAdServed::Kind::Failed) Note("unit " + adUnitId + ": " + served.message);
        fail(served.errorCode, served.message);
        co_return;
    }
    const HouseAdPicture picture = co_await HouseAdServerClient::DownloadAsync(
        served.imageUrl, "house_ad_" + served.creativeId, _options.imageLimits);
    if (auto flag = alive.lock(); !flag || !*flag) co_return;
    if (!picture.sprite) {
        // A picture that cannot be shown is no ad: the loader hears a load failure and backs off.
        Note("creative " + served.creativeId + " of unit " + adUnitId + " is not shown: " + picture.error);
        fail(MediationErrorCode::AdLoadFailed, "the creative's picture: " + picture.error);
        co_return;
    }
    Unit& unit = _units[adUnitId];
    unit.loading = false;
    // Stored before the event fires, so a handler that asks for readiness already finds the
    // creative.
    unit.creative =
        Creative{served.creativeId, served.impressionId, served.text, served.countdownSeconds, picture.sprite};
    Events(rewarded).OnAdLoadedEvent.Fire(adUnitId, InfoFor(adUnitId, served.creativeId));
}

bool ServerHouseAdSdk::IsReady(const std::string& adUnitId) const {
    const auto it = _units.find(adUnitId);
    // There is one display slot for all units, so while an ad is up no unit is ready, even one
    // with a creative.
    return it != _units.end() && it->second.creative.has_value() && !_display;
}

void ServerHouseAdSdk::Show(const std::string& adUnitId, bool rewarded) {
    if (_display || !IsReady(adUnitId)) {
        const int code =
            _display ? MediationErrorCode::FullscreenAdAlreadyShowing : MediationErrorCode::FullscreenAdNotReady;
        // The refusal goes through Later, so the caller has returned from Show before it hears of
        // the failure.
        Later(0, [this, adUnitId, rewarded, code] {
            Events(rewarded).OnAdDisplayFailedEvent.Fire(adUnitId, MediationErrorInfo{code, "cannot display"},
                                                         InfoFor(adUnitId, ""));
        });
        return;
    }
    // An impression is shown once: the unit loads a new one after this display.
    Creative creative = std::move(*_units[adUnitId].creative);
    // A moved-from optional still counts as holding a value; without the reset the unit would look
    // ready and refuse to load.
    _units[adUnitId].creative.reset();
    // Identifies this display to its timers: the leave timer of display 1 that fires during
    // display 2 sees another serial and closes nothing.
    const uint64_t serial = ++_displaySerial;
    _display = Display{adUnitId, rewarded, creative, serial, std::nullopt, false};
    ++_displays;
    if (_options.showOverlay)
        _overlay = HouseAdOverlay::Show(
            rewarded, creative.picture, creative.text, [this] { return CountdownLeft(); }, [this] { CloseDisplay(); });
    // The unit and creative ids are captured by value, because the display may be over when this
    // runs.
    Later(0, [this, adUnitId, rewarded, id = creative.id] {
        Events(rewarded).OnAdDisplayedEvent.Fire(adUnitId, InfoFor(adUnitId, id));
        Events(rewarded).OnAdRevenuePaidEvent.Fire(adUnitId, InfoFor(adUnitId, id));
    });
    // Zero counts as leaving too; only a negative value waits for the countdown.
    if (_options.leaveAfterSeconds >= 0) {
        Later(_options.leaveAfterSeconds, [this, serial] {
            if (_display && _display->serial == serial) CloseDisplay();
        });
    }
    Spawn(ImpressionAsync(serial, creative.impressionId));
}

Task<void> ServerHouseAdSdk::ImpressionAsync(uint64_t serial, std::string impressionId) {
    const std::weak_ptr<bool> alive = _alive;
    auto why = std::make_shared<std::string>();
    const bool recorded =
        co_await HouseAdServerClient::RecordAsync(HouseAdServerClient::kImpressionPath, impressionId, why);
    if (auto flag = alive.lock(); !flag || !*flag) co_return;
    // A failed record is only logged; the countdown starts either way.
    if (!recorded) Note("the impression " + impressionId + " was not recorded: " + *why);
    // The countdown runs from the server's stamp, so a display that reaches it here has reached
    // it on the server's clock too.
    StartCountdown(serial);
}

void ServerHouseAdSdk::StartCountdown(uint64_t serial) {
    // The display may have closed or been replaced while the record was under way, and a countdown
    // that has begun is not restarted.
    if (!_display || _display->serial != serial || _display->countdownStartedAt) return;
    _display->countdownStartedAt = Time::FrameTime();
    Later(_display->creative.countdownSeconds, [this, serial] {
        // Runs before the close, so the reward event precedes the hidden event, at which the
        // loader reads whether a reward came.
        CountdownDone(serial);
        // The runner's player presses the close button as soon as it appears.
        if (_options.autoClose && _options.leaveAfterSeconds < 0 && _display && _display->serial == serial)
            CloseDisplay();
    });
}

void ServerHouseAdSdk::CountdownDone(uint64_t serial) {
    if (!_display || _display->serial != serial || _display->countdownDone) return;
    // Set before the reward event fires, so the reward is granted once per display and
    // CountdownLeft already answers 0.
    _display->countdownDone = true;
    if (!_display->rewarded) return;
    Rewarded.OnAdReceivedRewardEvent.Fire(_display->unit, MediationReward{"revive", 1},
                                          InfoFor(_display->unit, _display->creative.id));
    Spawn(RewardAsync(_display->creative.impressionId));
}

Task<void> ServerHouseAdSdk::RewardAsync(std::string impressionId) {
    const std::weak_ptr<bool> alive = _alive;
    auto why = std::make_shared<std::string>();
    const bool recorded =
        co_await HouseAdServerClient::RecordAsync(HouseAdServerClient::kRewardPath, impressionId, why);
    if (auto flag = alive.lock(); !flag || !*flag) co_return;
    // Counts only rewards the server accepted; the reward event has fired by then whatever the
    // answer.
    if (recorded)
        ++_rewardsRecorded;
    else
        Note("the reward of " + impressionId + " was not recorded: " + *why);
}

double ServerHouseAdSdk::CountdownLeft() const {
    if (!_display || _display->countdownDone) return 0;
    if (!_display->countdownStartedAt) return _display->creative.countdownSeconds;
    const double elapsed = Time::FrameTime() - *_display->countdownStartedAt;
    // With a 5 s countdown started at frame time 100, time 103.5 gives 1.5 and time 106 gives 0,
    // not -1.
    return std::max(0.0, _display->creative.countdownSeconds - elapsed);
}

void ServerHouseAdSdk::CloseDisplay() {
    if (!_display) return;
    const Display display = std::move(*_display);
    // The slot is emptied before the hidden event fires, so a handler may show another unit at
    // once; the local copy still supplies the ids for the event.
    _display.reset();
    DismissOverlay();
    Events(display.rewarded).OnAdHiddenEvent.Fire(display.unit, InfoFor(display.unit, display.creative.id));
}

} // namespace Korvo::Ads

/*
 * Plays the part of an ad network with tasks posted on the frame clock. A load that fills marks
 * its unit ready, Show spends that readiness and starts one display at a time, and posted tasks
 * then end its countdown and, by the options, close it. _displayingUnit says whether a display is
 * under way, and _displaySerial tells a display's own timers from those of an earlier one.
 */
#include "ads/HouseAdSdk.h"

#include <algorithm>

#include "ads/HouseAdOverlay.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace Korvo::Ads {

HouseAdSdk::HouseAdSdk(Options options) : _options(options) {}

MediationAdInfo HouseAdSdk::InfoFor(const std::string& adUnitId) const {
    MediationAdInfo info;
    info.adUnitIdentifier = adUnitId;
    info.networkName = kNetworkName;
    info.networkPlacement = "house_" + adUnitId;
    info.creativeIdentifier = "house_creative_1";
    info.revenue = 0;
    return info;
}

void HouseAdSdk::Load(const std::string& adUnitId, bool rewarded) {
    if (adUnitId.empty()) return;
    Unit& unit = _units[adUnitId];
    // A repeated request is dropped without a second event; the load already pending or done
    // answers for it.
    if (unit.ready || unit.loading) return;
    unit.loading = true;
    Later(0, [this, adUnitId, rewarded] {
        Unit& u = _units[adUnitId];
        // Cleared before the events fire, so a listener may ask for the same unit again from
        // within a failure.
        u.loading = false;
        switch (_options.inventory) {
        case Inventory::Fill:
            u.ready = true;
            Events(rewarded).OnAdLoadedEvent.Fire(adUnitId, InfoFor(adUnitId));
            break;
        case Inventory::None:
            Events(rewarded).OnAdLoadFailedEvent.Fire(adUnitId,
                                                      MediationErrorInfo{MediationErrorCode::NoFill, "no fill"});
            break;
        case Inventory::Fail:
            Events(rewarded).OnAdLoadFailedEvent.Fire(
                adUnitId, MediationErrorInfo{MediationErrorCode::AdLoadFailed, "load failed"});
            break;
        }
    });
}

bool HouseAdSdk::IsReady(const std::string& adUnitId) const {
    const auto it = _units.find(adUnitId);
    return it != _units.end() && it->second.ready && _displayingUnit.empty();
}

void HouseAdSdk::Show(const std::string& adUnitId, bool rewarded) {
    if (!_displayingUnit.empty() || !IsReady(adUnitId)) {
        const int code = _displayingUnit.empty() ? MediationErrorCode::FullscreenAdNotReady
                                                 : MediationErrorCode::FullscreenAdAlreadyShowing;
        Later(0, [this, adUnitId, rewarded, code] {
            Events(rewarded).OnAdDisplayFailedEvent.Fire(adUnitId, MediationErrorInfo{code, "cannot display"},
                                                         InfoFor(adUnitId));
        });
        return;
    }
    _units[adUnitId].ready = false;
    _displayingUnit = adUnitId;
    _displayingRewarded = rewarded;
    _countdownDone = false;
    _displayStartedAt = Quorlin::Platform::Time::FrameTime();
    ++_displays;
    // CloseDisplay raises the serial too: a first display runs as 1, its close makes 2 and the
    // next display is 3, so a timer still holding 1 does nothing.
    const uint64_t serial = ++_displaySerial;
    if (_options.showOverlay)
        _overlay = HouseAdOverlay::Show(
            rewarded, [this] { return CountdownLeft(); }, [this] { CloseDisplay(); });
    Later(0, [this, adUnitId, rewarded] {
        Events(rewarded).OnAdDisplayedEvent.Fire(adUnitId, InfoFor(adUnitId));
        Events(rewarded).OnAdRevenuePaidEvent.Fire(adUnitId, InfoFor(adUnitId));
    });
    Later(_options.countdownSeconds, [this, serial] {
        if (serial == _displaySerial && !_displayingUnit.empty()) CountdownDone();
    });
    // With a countdown of 5 and a leave at 2 the close comes first and no reward is paid; a leave
    // at 7 comes after the reward.
    if (_options.leaveAfterSeconds >= 0) {
        Later(_options.leaveAfterSeconds, [this, serial] {
            if (serial == _displaySerial && !_displayingUnit.empty()) CloseDisplay();
        });
    } else if (_options.autoClose) {
        // The player presses the close button as soon as it appears.
        Later(_options.countdownSeconds, [this, serial] {
            // The countdown's task has the same delay and was posted earlier; it has to run first,
            // since closing empties _displayingUnit and the reward would be lost.
            if (serial == _displaySerial && !_displayingUnit.empty()) CloseDisplay();
        });
    }
}

void HouseAdSdk::CountdownDone() {
    if (_countdownDone) return;
    _countdownDone = true;
    if (_displayingRewarded)
        Rewarded.OnAdReceivedRewardEvent.Fire(_displayingUnit, MediationReward{"revive", 1}, InfoFor(_displayingUnit));
}

double HouseAdSdk::CountdownLeft() const {
    if (_displayingUnit.empty() || _countdownDone) return 0;
    const double elapsed = Quorlin::Platform::Time::FrameTime() - _displayStartedAt;
    return std::max(0.0, _options.countdownSeconds - elapsed);
}

void HouseAdSdk::CloseDisplay() {
    if (_displayingUnit.empty()) return;
    // Emptied, and the format copied, before the hidden event: a listener may start the next
    // display from there, which overwrites these fields.
    const std::string unit = std::exchange(_displayingUnit, std::string());
    const bool rewarded = _displayingRewarded;
    ++_displaySerial;
    DismissOverlay();
    Events(rewarded).OnAdHiddenEvent.Fire(unit, InfoFor(unit));
}

} // namespace Korvo::Ads

namespace Korvo::Ads {

} // namespace Korvo::Ads

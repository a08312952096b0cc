#pragma once
// The game's own ad network as a mediation SDK: house advertisements of the game, served in
// process. A unit loads in the frame after it is asked for (or fails, as the inventory mode
// says); a display runs a countdown on the frame clock, and a rewarded unit grants its reward
// only when the countdown completes. A player who leaves before that closes it without reward.
//
// Main thread only; every callback is posted to a later frame, as an SDK's would arrive.
#include <map>
#include <string>

#include "ads/HouseAdSdkBase.h"

namespace Korvo::Ads {

class HouseAdSdk : public HouseAdSdkBase {
public:
    enum class Inventory { Fill, None, Fail };

    struct Options {
        Inventory inventory = Inventory::Fill;
        // How long the countdown of a display lasts before it may be closed (frame clock).
        double countdownSeconds = 5.0;
        // Negative: the player waits for the countdown and closes the advertisement then.
        // Otherwise the player leaves this many seconds into the display.
        double leaveAfterSeconds = -1.0;
        // Whether the player presses the close button as soon as it appears (the runner); else
        // the display waits for CloseDisplay (the overlay's button).
        bool autoClose = true;
        // Whether a display shows its full-screen card (the window).
        bool showOverlay = false;
    };

    explicit HouseAdSdk(Options options);

    // The display under way closes now: after the countdown that is the close button, before
    // it the player leaving (no reward).
    void CloseDisplay();
    bool IsDisplaying() const { return !_displayingUnit.empty(); }
    // Seconds of countdown left in the display under way (0 when none or done).
    double CountdownLeft() const;
    int DisplayCount() const { return _displays; }

private:
    struct Unit {
        bool ready = false;
        bool loading = false;
    };
    void Load(const std::string& adUnitId, bool rewarded) override;
    bool IsReady(const std::string& adUnitId) const override;
    void Show(const std::string& adUnitId, bool rewarded) override;
    void CountdownDone();
    MediationAdInfo InfoFor(const std::string& adUnitId) const;

    Options _options;
    std::map<std::string, Unit> _units;
    std::string _displayingUnit;
    bool _displayingRewarded = false;
    bool _countdownDone = false;
    double _displayStartedAt = 0;
    int _displays = 0;
    uint64_t _displaySerial = 0;
};

} // namespace Korvo::Ads

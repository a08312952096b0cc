#pragma once
// The game's own ad network served by quorlin-server, as a mediation SDK. A load asks the server
// for a creative of the unit (POST /house_ads/request), downloads its picture and decodes it
// under the image caps; a unit is ready only with a decoded picture, so a creative that does not
// decode or is too large is no ad: the load fails and the loader backs off. A display shows the
// card (picture, text, countdown, then the close button), records its impression on the server
// and starts its countdown when the server has stamped it; a rewarded display that reaches the
// countdown grants the reward and records it. A player who leaves earlier closes it without
// reward, and nothing is recorded.
//
// Main thread only; every callback arrives on the main thread in a later frame.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ads/HouseAdSdkBase.h"
#include "platform/core/Task.h"
#include "platform/engine/ImageBytes.h"

namespace Korvo::Ads {

class ServerHouseAdSdk : public HouseAdSdkBase {
public:
    struct Options {
        // Negative: the player waits for the countdown. Otherwise the player leaves this many
        // seconds into the display.
        double leaveAfterSeconds = -1.0;
        // Whether the player presses the close button as soon as it appears (the runner); else
        // the display waits for CloseDisplay (the card's button).
        bool autoClose = true;
        // Whether a display shows its full-screen card (the window).
        bool showOverlay = false;
        // A creative's picture: a card of 640 x 360 is about 40 KB.
        Quorlin::Platform::ImageLimits imageLimits{size_t{2} << 20, 2048};
    };

    explicit ServerHouseAdSdk(Options options);

    // The display under way closes now: after the countdown that is the close button, before
    // it the player leaving (no reward).
    void CloseDisplay();
    bool IsDisplaying() const { return _display.has_value(); }
    // Seconds of countdown left in the display under way (its whole length until the server
    // stamped the impression; 0 when none or done).
    double CountdownLeft() const;
    int DisplayCount() const { return _displays; }
    int RewardsRecorded() const { return _rewardsRecorded; }

private:
    struct Creative {
        std::string id;
        std::string impressionId;
        std::string text;
        double countdownSeconds = 5.0;
        std::shared_ptr<const Quorlin::Platform::Sprite> picture;
    };
    struct Unit {
        bool loading = false;
        std::optional<Creative> creative;
    };
    struct Display {
        std::string unit;
        bool rewarded = false;
        Creative creative;
        uint64_t serial = 0;
        std::optional<double> countdownStartedAt; // frame clock, once the impression is stamped
        bool countdownDone = false;
    };

    void Load(const std::string& adUnitId, bool rewarded) override;
    Quorlin::Platform::Task<void> LoadAsync(std::string adUnitId, bool rewarded);
    Quorlin::Platform::Task<void> ImpressionAsync(uint64_t serial, std::string impressionId);
    Quorlin::Platform::Task<void> RewardAsync(std::string impressionId);
    bool IsReady(const std::string& adUnitId) const override;
    void Show(const std::string& adUnitId, bool rewarded) override;
    void StartCountdown(uint64_t serial);
    void CountdownDone(uint64_t serial);
    MediationAdInfo InfoFor(const std::string& adUnitId, const std::string& creativeId) const;

    Options _options;
    std::map<std::string, Unit> _units;
    std::optional<Display> _display;
    int _displays = 0;
    int _rewardsRecorded = 0;
    uint64_t _displaySerial = 0;
};

} // namespace Korvo::Ads

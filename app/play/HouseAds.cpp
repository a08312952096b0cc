#include "app/play/HouseAds.h"

#include <memory>

#include "ads/ADHelper.h"
#include "ads/HouseAdSdk.h"
#include "ads/ServerHouseAdSdk.h"
#include "services/NetSettings.h"

namespace Quorlin::Play {

void HouseAds::Install(const PlayOptions& options, bool inWindow) {
    using Korvo::Ads::HouseAdSdk;
    Korvo::Ads::ADManager::Instance().Reset();
    Korvo::Ads::ADHelper::Reset();
    if (!Korvo::Utility::NetSettings::ApiHost().empty()) {
        // A run with a game server: its own ad network serves, with the fill --ads asked of it
        // (the local server) or whatever the configured host serves.
        Korvo::Ads::MediationSdk::Install(
            std::make_shared<Korvo::Ads::ServerHouseAdSdk>(ServerOptions(options, inWindow)));
        Korvo::Ads::ADManager::Instance().IsFirstRun = [] { return true; };
        Korvo::Ads::ADHelper::DidFinishLaunch();
        return;
    }
    HouseAdSdk::Options sdkOptions;
    switch (options.ads) {
    case PlayOptions::Ads::Fill:
        sdkOptions.inventory = HouseAdSdk::Inventory::Fill;
        break;
    case PlayOptions::Ads::None:
        sdkOptions.inventory = HouseAdSdk::Inventory::None;
        break;
    case PlayOptions::Ads::Fail:
        sdkOptions.inventory = HouseAdSdk::Inventory::Fail;
        break;
    }
    if (!inWindow) {
        sdkOptions.countdownSeconds = kCountdownSeconds;
        sdkOptions.leaveAfterSeconds = options.revive == PlayOptions::Revive::Accept ? -1.0 : kLeaveAfterSeconds;
    } else {
        // In the window the player sees the card and closes it with its button.
        sdkOptions.countdownSeconds = kWindowCountdownSeconds;
        sdkOptions.autoClose = false;
        sdkOptions.showOverlay = true;
    }
    Korvo::Ads::MediationSdk::Install(std::make_shared<HouseAdSdk>(sdkOptions));
    // A run has no earlier launch: every placement starts loading at once.
    Korvo::Ads::ADManager::Instance().IsFirstRun = [] { return true; };
    Korvo::Ads::ADHelper::DidFinishLaunch();
}

Korvo::Ads::ServerHouseAdSdk::Options HouseAds::ServerOptions(const PlayOptions& options, bool inWindow) {
    Korvo::Ads::ServerHouseAdSdk::Options o;
    if (!inWindow) {
        o.leaveAfterSeconds = options.revive == PlayOptions::Revive::Accept ? -1.0 : kLeaveAfterSeconds;
    } else {
        o.showOverlay = true;
        // The window's `--revive accept` is a scripted player: it pressed the offer's continue and
        // presses the card's close button when it appears. Otherwise the player does.
        o.autoClose = options.revive == PlayOptions::Revive::Accept;
    }
    return o;
}

void HouseAds::InstallForGameIfNone() {
    if (Korvo::Ads::MediationSdk::Current() != nullptr) return;
    if (!Korvo::Utility::NetSettings::ApiHost().empty()) {
        // The game's server (the local one, or the configured host) serves its own ads.
        Korvo::Ads::MediationSdk::Install(
            std::make_shared<Korvo::Ads::ServerHouseAdSdk>(ServerOptions(PlayOptions{}, true)));
        return;
    }
    Korvo::Ads::HouseAdSdk::Options sdkOptions;
    sdkOptions.countdownSeconds = kWindowCountdownSeconds;
    sdkOptions.autoClose = false;
    sdkOptions.showOverlay = true;
    Korvo::Ads::MediationSdk::Install(std::make_shared<Korvo::Ads::HouseAdSdk>(sdkOptions));
}

} // namespace Quorlin::Play

#pragma once
// Advertisements of a run of the runner: the game's house-ad network as the mediation SDK,
// with the inventory --ads asks for, and the ad manager started as the launch would start it.
// With a game server (an API host is set) the network is the server's own, whose fill the
// server decides; without one (`quorlin play`) it runs in process.
// Headless, a declined revive is a player who leaves the video before its countdown ends and
// an accepted one a player who closes it when the close button appears; in the window the
// player sees the card and closes it.
#include "ads/ServerHouseAdSdk.h"
#include "app/play/PlayOptions.h"

namespace Quorlin::Play {

class HouseAds {
public:
    // Seconds a house advertisement counts down in a runner's play.
    static constexpr double kCountdownSeconds = 1.0;
    static constexpr double kLeaveAfterSeconds = 0.5;
    static constexpr double kWindowCountdownSeconds = 5.0;

    // Forgets the ads of an earlier run, installs the network and starts the ad manager.
    // `inWindow`: the player sees the card and closes it (else the runner's player).
    static void Install(const PlayOptions& options, bool inWindow);
    // The game's own start (the window's flow): a filled network whose cards the player sees
    // and closes, unless a network is installed already.
    static void InstallForGameIfNone();
    // The server network's player: the runner's (leaves early on a declined revive, else closes
    // at the countdown) or the window's (sees the card and presses its button).
    static Korvo::Ads::ServerHouseAdSdk::Options ServerOptions(const PlayOptions& options, bool inWindow);
};

} // namespace Quorlin::Play

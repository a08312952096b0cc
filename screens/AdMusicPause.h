#pragma once
// Holds the main list's music while an advertisement plays: the ad has its own sound, and music
// under it would be heard twice. The music comes back when the ad closes, and only if it was
// playing when the ad began (a closed ad must not start music the player had switched off or a
// scene had stopped).
namespace Korvo::Game {

class AdMusicPause {
public:
    static void Install();
    // One silence request from the ad layer: true before an ad shows, false when it closes.
    static void OnSilence(bool silence);
};

} // namespace Korvo::Game

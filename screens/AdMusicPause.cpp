/*
 * Stops the background music when an ad asks for silence and restarts it on release; heldMusic
 * remembers between the two calls whether there was any.
 */
#include "screens/AdMusicPause.h"

#include "ads/ADHelper.h"
#include "content/music/SoundManager.h"

namespace Korvo::Game {

namespace {
bool heldMusic = false;
} // namespace

void AdMusicPause::Install() {
    Korvo::Ads::ADHelper::BGMSilenceHook = [](bool silence) { OnSilence(silence); };
}

void AdMusicPause::OnSilence(bool silence) {
    auto& sound = SoundManager::Instance();
    if (silence) {
        if (!sound.NeedBGMPlaying()) return;
        heldMusic = true;
        sound.StopBGM();
        return;
    }
    if (!heldMusic) return;
    // Cleared first, so a repeated release starts nothing.
    heldMusic = false;
    sound.PlayBGM();
}

} // namespace Korvo::Game

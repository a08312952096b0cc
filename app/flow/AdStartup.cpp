#include "app/flow/AdStartup.h"

#include "ads/ADConfigManager.h"
#include "ads/ADHelper.h"
#include "app/play/HouseAds.h"
#include "platform/core/Log.h"
#include "screens/AdMusicPause.h"
#include "screens/AdToast.h"

namespace Quorlin::App {

namespace {
bool done = false;
} // namespace

bool AdStartup::Done() {
    return done;
}
void AdStartup::Reset() {
    done = false;
}

bool AdStartup::RunOnce() {
    if (done) return false;
    done = true;
    Run();
    return true;
}

// The configuration's fetch (for the next launch), the not-ready toast, the music held under an
// ad, and the manager over the house-ad network; ADHelper installs the not-ready callback.
void AdStartup::Run() {
    Korvo::Ads::ADConfigManager::Instance().DidFinishLaunch();
    Quorlin::Play::HouseAds::InstallForGameIfNone();
    Korvo::Game::AdToast::Install();
    Korvo::Game::AdMusicPause::Install();
    Korvo::Ads::ADHelper::DidFinishLaunch();
    Platform::Log::Tagged("AdStartup", "ads started");
}

} // namespace Quorlin::App

#include "app/flow/AdStartup.h"

#include "ads/ADHelper.h"
#include "platform/core/Log.h"
#include "screens/I18N.h"
#include "screens/ToastManager.h"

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

void AdStartup::Run() {
    Korvo::Ads::ADHelper::DefaultNotReadyCallback = [] {
        Korvo::Game::ToastManager::Instance()->Show(Korvo::Game::I18N::Text("ad_no_fill_retry_later"));
    };
    Platform::Log::Tagged("AdStartup", "ads started");
}

} // namespace Quorlin::App

#include "ads/HouseAdSdkBase.h"

#include "ads/HouseAdOverlay.h"
#include "platform/core/MainThreadDispatcher.h"

namespace Korvo::Ads {

using Quorlin::Platform::MainThreadDispatcher;

HouseAdSdkBase::~HouseAdSdkBase() {
    *_alive = false;
    DismissOverlay();
}

void HouseAdSdkBase::Later(double seconds, std::function<void()> work) {
    // Work of a destroyed SDK is dropped: the alive flag outlives the SDK, so nothing needs
    // cancelling (a destructor that runs at exit must not reach for the dispatcher).
    std::weak_ptr<bool> alive = _alive;
    MainThreadDispatcher::Instance().PostAfter(seconds, [alive, work = std::move(work)] {
        if (auto flag = alive.lock(); flag && *flag) work();
    });
}

void HouseAdSdkBase::InitializeSdk() {
    Later(0, [this] { OnSdkInitializedEvent.Fire(MediationSdkConfiguration{}); });
}

void HouseAdSdkBase::DismissOverlay() {
    if (HouseAdOverlay* overlay = _overlay.Get()) overlay->Dismiss();
    _overlay = {};
}

} // namespace Korvo::Ads

/*
 * Starts the installed mediation SDK and passes its configuration to the caller's action once it
 * reports ready.
 */
#include "ads/MaxPlatform.h"

#include "ads/AdSettings.h"
#include "platform/core/Log.h"

namespace Korvo::Ads {

void MaxPlatform::Init(const std::string& userId, InitFinishAction initFinishAction) {
    if (_isInitialized) return;
    if (_initStarted) {
        Quorlin::Platform::Log::Tagged("MaxPlatform", "the SDK is already starting; this start is ignored");
        return;
    }
    MediationSdk* sdk = MediationSdk::Current();
    // Returns before _initStarted is set, so a later Init can still succeed once an SDK is
    // installed.
    if (sdk == nullptr) {
        Quorlin::Platform::Log::Tagged("MaxPlatform", "no mediation SDK is installed; no advertisement will load");
        return;
    }
    _initStarted = true;
    _sdk = sdk;
    // Subscribed before InitializeSdk, so a report made during that call is heard.
    _token = sdk->OnSdkInitializedEvent.Subscribe(
        [this, action = std::move(initFinishAction)](const MediationSdkConfiguration& configuration) {
            // A repeated event does not run the action again.
            if (_isInitialized) return;
            _isInitialized = true;
            if (action) action(configuration);
        });
    sdk->SetSdkKey(AdSettings::SdkKey());
    if (!userId.empty()) sdk->SetUserId(userId);
    sdk->InitializeSdk();
}

void MaxPlatform::Reset() {
    // A replaced SDK may already be destroyed, so it is not touched.
    if (_sdk != nullptr && _sdk == MediationSdk::Current()) _sdk->OnSdkInitializedEvent.Unsubscribe(_token);
    _sdk = nullptr;
    _token = 0;
    _isInitialized = false;
    _initStarted = false;
}

} // namespace Korvo::Ads

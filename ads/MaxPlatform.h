#pragma once
// Starts the mediation SDK once per process. A second Init after the SDK is ready does
// nothing; one while the first is still under way neither subscribes nor initialises again
// (its callback is dropped), so a retried start-up cannot hand every loader a second set of
// callbacks.
#include <functional>
#include <string>

#include "ads/IADLoader.h"
#include "ads/MediationSdk.h"
#include "services/Singletons.h"

namespace Korvo::Ads {

class MaxPlatform : public Korvo::Utility::Singleton<MaxPlatform>, public IAdPlatform {
public:
    using InitFinishAction = std::function<void(const MediationSdkConfiguration&)>;

    bool isInitialized() const override { return _isInitialized; }
    void SetDebugMode(bool) override {}

    void Init(const std::string& userId, InitFinishAction initFinishAction);

    // Forgets the start-up (tests, a new headless run); the SDK's subscription goes too.
    void Reset();

private:
    bool _isInitialized = false;
    bool _initStarted = false;
    MediationSdk* _sdk = nullptr;
    MediationEvent<const MediationSdkConfiguration&>::Token _token = 0;
};

} // namespace Korvo::Ads

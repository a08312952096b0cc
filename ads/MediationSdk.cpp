/*
 * Holds the one SDK installed for the process and turns error codes into the names used in logs.
 */
#include "ads/MediationSdk.h"

namespace Korvo::Ads {
namespace {

std::shared_ptr<MediationSdk>& Installed() {
    // Created on first use, so it does not depend on the order in which files initialise their
    // statics.
    static std::shared_ptr<MediationSdk> sdk;
    return sdk;
}

} // namespace

MediationSdk* MediationSdk::Current() {
    return Installed().get();
}

void MediationSdk::Install(std::shared_ptr<MediationSdk> sdk) {
    // Drops this holder's reference to the previous SDK; raw pointers got from Current do not keep
    // it alive.
    Installed() = std::move(sdk);
}

std::string MediationErrorCode::Name(int code) {
    switch (code) {
    case Unspecified:
        return "Unspecified";
    case NoFill:
        return "NoFill";
    case AdLoadFailed:
        return "AdLoadFailed";
    case AdDisplayFailed:
        return "AdDisplayFailed";
    case NetworkError:
        return "NetworkError";
    case NetworkTimeout:
        return "NetworkTimeout";
    case NoNetwork:
        return "NoNetwork";
    case FullscreenAdAlreadyShowing:
        return "FullscreenAdAlreadyShowing";
    case FullscreenAdNotReady:
        return "FullscreenAdNotReady";
    case NoActivity:
        return "NoActivity";
    case DontKeepActivitiesEnabled:
        return "DontKeepActivitiesEnabled";
    default:
        return std::to_string(code);
    }
}

} // namespace Korvo::Ads

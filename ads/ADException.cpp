/*
 * Maps the refusal and load error reasons to fixed texts, which the exception classes use as their
 * messages.
 */
#include "ads/ADException.h"

namespace Korvo::Ads {

// The switch has no default, so compilers can warn when a new reason lacks a text. The return
// after it covers values outside the enumerators.
const char* Messaage(ADCanNotDisplayReason reason) {
    switch (reason) {
    case ADCanNotDisplayReason::None:
        return "none";
    case ADCanNotDisplayReason::Disable:
        return "disable";
    case ADCanNotDisplayReason::LessMinInterval:
        return "lessMinInterval";
    case ADCanNotDisplayReason::PlatformNotSupport:
        return "platformNotSupport";
    case ADCanNotDisplayReason::NotReady:
        return "notReady";
    case ADCanNotDisplayReason::AdidMissing:
        return "adidMissing";
    case ADCanNotDisplayReason::Other:
        return "other";
    }
    return "other";
}

const char* Message(ADLoadErrorReason reason) {
    switch (reason) {
    case ADLoadErrorReason::InvalidID:
        return "invalidID";
    case ADLoadErrorReason::Timeout:
        return "timeout";
    case ADLoadErrorReason::PlatformError:
        return "platformError";
    case ADLoadErrorReason::IsShowing:
        return "isShowing";
    }
    // A value outside the enumerators reads as a platform error.
    return "platformError";
}

} // namespace Korvo::Ads

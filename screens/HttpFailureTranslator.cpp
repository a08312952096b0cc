/*
 * Rethrows the exception to find out whether it is an HttpError and maps its kind to a
 * description; Install hands this to FailureDescriptions.
 */
#include "screens/HttpFailureTranslator.h"

#include "platform/net/HttpError.h"

namespace Korvo::Game {

std::optional<FailureDescription> HttpFailureTranslator::Describe(const std::exception_ptr& e) {
    using Quorlin::Platform::HttpError;
    using Quorlin::Platform::HttpErrorKind;
    if (!e) return std::nullopt;
    try {
        std::rethrow_exception(e);
    } catch (const HttpError& error) {
        FailureDescription d;
        switch (error.Kind()) {
        case HttpErrorKind::Timeout: d.kind = FailureDescription::Kind::Timeout; break;
        case HttpErrorKind::Cancelled: d.kind = FailureDescription::Kind::Cancellation; break;
        // errorText stays empty here because DialogTool::MessageFor reads any error text as "no
        // network". A status of 500 therefore shows as the retry text with " code:500".
        case HttpErrorKind::None:
            // An answer came, with an error status.
            d.kind = FailureDescription::Kind::WebRequest;
            d.status = error.StatusCode();
            break;
        default:
            d.kind = FailureDescription::Kind::WebRequest;
            d.errorText = error.what();
            d.status = error.StatusCode();
            break;
        }
        return d;
    } catch (...) {
        // No answer lets the next translator, or the built-in types, have a try.
        return std::nullopt;
    }
}

void HttpFailureTranslator::Install() {
    // A function-local static is initialized once, even when several threads call.
    static const int id = FailureDescriptions::RegisterTranslator(&HttpFailureTranslator::Describe);
    (void)id;
}

} // namespace Korvo::Game

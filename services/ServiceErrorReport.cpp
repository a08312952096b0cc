/*
 * Sends expected errors to the debug log and the others to the installed exception hook or, when
 * there is none, to the warning log.
 */
#include "services/ServiceErrorReport.h"

#include "platform/core/Cancellation.h"
#include "platform/core/Log.h"
#include "platform/net/HttpError.h"
#include "services/ServiceHooks.h"

#include <string>

namespace Korvo::Game {

void ServiceErrorReport::Handle(const std::exception& error) {
    using namespace Quorlin::Platform;
    // The casts also match classes derived from either type, so those are filtered too.
    if (dynamic_cast<const HttpError*>(&error) || dynamic_cast<const OperationCanceled*>(&error)) {
        Log::Debug(std::string("ExceptionHelper >> not reported: ") + error.what());
        return;
    }
    const auto& hooks = Korvo::Utility::ServiceHooks::Current();
    if (hooks.handleException) {
        hooks.handleException(error);
    } else {
        Log::Warning(std::string("ExceptionHelper >> ") + error.what());
    }
}

} // namespace Korvo::Game

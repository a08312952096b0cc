#pragma once
// The one place errors caught at a manager's boundary go. Transport errors of requests (failed
// connections, HTTP error statuses, time-outs) and cancellations are expected and dropped; an
// aggregate is taken apart and each inner error handled in order; everything else goes to the
// crash reporter as a non-fatal report (CrashlyticsHelper). Never raises on its own account.
//
// Two copies with the same behaviour: Korvo::Game::ExceptionHelper for the game's managers and
// screens, Tamber::Global::ExceptionHelper for the push and service-start code.
#include <exception>

namespace Korvo::Game {

class ExceptionHelper {
public:
    // Every caller passes UPLOAD_IF_NEED; the mode does not change what Handle does.
    enum class UploadMode { UPLOAD_IF_NEED = 0, UPLOAD = 1, NOT_UPLOAD = 2 };

    // An absent error is passed on to the reporter, which drops it.
    static void Handle(const std::exception_ptr& e, UploadMode uploadMode);
    static void Handle(const std::exception& e, UploadMode uploadMode);

    // True for the errors that are never reported: HTTP transport and status errors (time-outs
    // included) and cancellations.
    static bool IsExpected(const std::exception& e);
};

} // namespace Korvo::Game

namespace Tamber::Global {

class ExceptionHelper {
public:
    enum class UploadMode { UPLOAD_IF_NEED = 0, UPLOAD = 1, NOT_UPLOAD = 2 };

    static void Handle(const std::exception_ptr& e, UploadMode uploadMode);
    static void Handle(const std::exception& e, UploadMode uploadMode);
};

} // namespace Tamber::Global

#pragma once
// The ad subsystem's errors. The show flow reports refusals through callbacks; these carry the
// reasons where an error is wanted (a display or a load that cannot go ahead).
#include <exception>
#include <stdexcept>
#include <string>

namespace Korvo::Ads {

class ADException : public std::runtime_error {
public:
    explicit ADException(const std::string& message, std::exception_ptr inner = nullptr)
        : std::runtime_error(message), _inner(std::move(inner)) {}
    const std::exception_ptr& InnerException() const { return _inner; }

private:
    std::exception_ptr _inner;
};

enum class ADCanNotDisplayReason { None, Disable, LessMinInterval, PlatformNotSupport, NotReady, AdidMissing, Other };
// "none", "disable", "lessMinInterval", "platformNotSupport", "notReady", "adidMissing", "other".
const char* Messaage(ADCanNotDisplayReason reason);

class ADCanNotDisplayException : public ADException {
public:
    explicit ADCanNotDisplayException(ADCanNotDisplayReason reason) : ADException(Messaage(reason)), reason(reason) {}
    ADCanNotDisplayReason reason;
};

enum class ADLoadErrorReason { InvalidID, Timeout, PlatformError, IsShowing };
// "invalidID", "timeout", "platformError", "isShowing".
const char* Message(ADLoadErrorReason reason);

class ADLoadErrorException : public ADException {
public:
    ADLoadErrorException(ADLoadErrorReason reason, std::exception_ptr inner)
        : ADException(Message(reason), std::move(inner)), reason(reason) {}
    ADLoadErrorReason reason;
};

} // namespace Korvo::Ads

#pragma once
// Hands an error caught at a service's boundary to the exception handler with upload-if-needed
// (ServiceHooks::handleException), after the filter every handler applies: transport errors of
// requests and cancellations are expected and only logged.
#include <exception>

namespace Korvo::Game {

class ServiceErrorReport {
public:
    static void Handle(const std::exception& error);
};

} // namespace Korvo::Game

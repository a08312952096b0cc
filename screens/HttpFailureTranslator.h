#pragma once
// Teaches the error dialog to word the HTTP client's failures: a transport failure (no answer,
// a dropped connection) reads as "no network", an error status as the retry text with its code,
// a time-out and a cancellation as the plain retry text.
#include <exception>
#include <optional>

#include "screens/FailureDescription.h"

namespace Korvo::Game {

class HttpFailureTranslator {
public:
    // The description of an HTTP client failure, or none for any other exception.
    static std::optional<FailureDescription> Describe(const std::exception_ptr& e);
    // Registers Describe with FailureDescriptions once per process (later calls do nothing).
    static void Install();
};

} // namespace Korvo::Game

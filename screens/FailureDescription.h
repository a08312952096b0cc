#pragma once
// What the error dialog needs to know about a failure in order to word it. The screens do not
// see the network layer's exception types, so whoever owns such a type registers a translator
// that recognises it (the app does this for its HTTP errors at start-up); cancellations and
// aggregates are recognised here.
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Korvo::Game {

struct FailureDescription {
    enum class Kind { WebRequest, Timeout, Cancellation, Aggregate, Other };
    Kind kind = Kind::Other;
    // WebRequest: the transport's error text (empty when the request got an answer) and the
    // HTTP status.
    std::string errorText;
    long status = 0;
    // Aggregate: the failures it carries.
    std::vector<std::exception_ptr> inner;
    // Other: the exception's own text.
    std::string message;
};

using FailureTranslator = std::function<std::optional<FailureDescription>(const std::exception_ptr&)>;

class FailureDescriptions {
public:
    // Translators are asked newest first; the first that answers wins.
    static int RegisterTranslator(FailureTranslator translator);
    static void UnregisterTranslator(int id);
    // Never throws; a null pointer describes as Other with an empty message.
    static FailureDescription Describe(const std::exception_ptr& e);
};

} // namespace Korvo::Game

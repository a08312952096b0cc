#pragma once
// The settings panel's outside addresses: the feedback mail (its body carries the device's
// request parameters so a report can be matched to a device) and the two policy pages. The
// addresses are settings ("feedback_mail_address", "privacy_policy_url", "terms_of_use_url")
// with built-in defaults.
#include <string>

namespace Korvo::Game {

class FeedbackMail {
public:
    static constexpr const char* kAddressKey = "feedback_mail_address";
    static constexpr const char* kPrivacyKey = "privacy_policy_url";
    static constexpr const char* kTermsKey = "terms_of_use_url";

    static std::string Address();
    static std::string PrivacyPolicyUrl();
    static std::string TermsOfUseUrl();

    // Twelve line breaks, 33 hyphens, a line break, the common request parameters as JSON, a
    // line break, {"idfa": …}.
    static std::string Body();
    // Opens the mail through the URL opener.
    static void Send();
};

} // namespace Korvo::Game

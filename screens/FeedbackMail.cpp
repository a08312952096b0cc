/*
 * Supplies the feedback address and policy pages, each from the settings hook or a default, and
 * composes and sends the feedback mail.
 */
#include "screens/FeedbackMail.h"

#include <nlohmann/json.hpp>

#include "services/BaseUtilities.h"
#include "services/ServiceHooks.h"
#include "services/URLHelper.h"

namespace Korvo::Game {

namespace {
std::string SettingOr(const char* key, const char* fallback) {
    // A missing hook, a missing value and an empty value all lead to the fallback.
    if (const auto& hook = Korvo::Utility::ServiceHooks::Current().setting) {
        if (auto value = hook(key); value && !value->empty()) return *value;
    }
    return fallback;
}
} // namespace

std::string FeedbackMail::Address() {
    return SettingOr(kAddressKey, "feedback@quorlin.invalid");
}
std::string FeedbackMail::PrivacyPolicyUrl() {
    return SettingOr(kPrivacyKey, "https://quorlin.invalid/privacy");
}
std::string FeedbackMail::TermsOfUseUrl() {
    return SettingOr(kTermsKey, "https://quorlin.invalid/terms");
}

std::string FeedbackMail::Body() {
    // The ordered type keeps the parameters in the order they are added; a repeated key overwrites
    // the earlier value.
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const auto& [k, v] : Korvo::Utility::URLHelper::CommonParams())
        params[k] = v;
    // The nested braces make an object with one member, not an array.
    nlohmann::ordered_json idfa = {{"idfa", Korvo::Utility::BaseUtilities::GetIDFA()}};
    return std::string(12, '\n') + std::string(33, '-') + "\n" + params.dump() + "\n" + idfa.dump();
}

void FeedbackMail::Send() {
    Korvo::Utility::BaseUtilities::SendEmail(Address(), "feedback", "", "", Body());
}

} // namespace Korvo::Game

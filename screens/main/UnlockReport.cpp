/*
 * Builds the unlock request, sends it and judges the answer. Send awaits the transfer, drops
 * failed ones, and lets Confirms decide on the rest; Confirms touches no network and can be called
 * alone with any status and body.
 */
#include "screens/main/UnlockReport.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include <nlohmann/json.hpp>

#include "platform/core/JsonDepth.h"
#include "platform/core/Log.h"
#include "services/ExceptionHelper.h"
#include "services/HttpAwaiter.h"
#include "services/NetworkHelper.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;
using nlohmann::json;

namespace {

// The server may say true as a boolean, a non-zero number or the text "true".
bool ReadsTrue(const json& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number_integer() || v.is_number_unsigned()) return v.get<int64_t>() != 0;
    if (v.is_number_float()) return v.get<double>() != 0.0;
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        // Case is ignored, so "TRUE" passes while the text "1" does not. The unsigned char
        // parameter matters because tolower is undefined for negative char values.
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s == "true";
    }
    return false;
}

// An id sent as a number still names the song.
std::string AsText(const json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer() || v.is_number_unsigned()) return v.dump();
    // Other types, fractional numbers included, become empty text, which Confirms can never match.
    return {};
}

} // namespace

P::HttpRequest UnlockReport::MakeRequest(const std::string& aid) {
    json body = json::object();
    body["reason"] = "ad";
    body["aid"] = aid;
    return Korvo::Utility::NetworkHelper::POSTRequest(kPath, std::nullopt, body);
}

bool UnlockReport::Confirms(long httpStatus, const std::string& body, const std::string& aid) {
    if (httpStatus != 200) return false;
    // A server answer is outside input: measured before the recursive parser sees it.
    const json doc = P::JsonDepth::Parse(body);
    if (doc.is_discarded() || !doc.is_object()) return false;
    const auto status = doc.find("status");
    // The envelope status is stricter than unlock_status: it must be the integer 1, so "1", 1.0
    // and true are refused.
    if (status == doc.end() || !status->is_number_integer() || status->get<int64_t>() != 1) return false;
    const auto data = doc.find("data");
    if (data == doc.end() || !data->is_object()) return false;
    const auto unlocked = data->find("unlock_status");
    const auto id = data->find("aid");
    if (unlocked == data->end() || id == data->end() || unlocked->is_null() || id->is_null()) return false;
    // The check for an empty aid is needed because AsText also returns empty text for an unusable
    // id, and the two would otherwise compare equal. An id sent as 42 matches the aid "42".
    return ReadsTrue(*unlocked) && !aid.empty() && AsText(*id) == aid;
}

// The aid is taken by value so that the coroutine owns it while suspended; a reference could
// dangle once the caller returns.
P::Task<bool> UnlockReport::Send(std::string aid) {
    try {
        HttpAwaiter transfer{MakeRequest(aid)};
        const P::HttpResponse response = co_await transfer;
        if (!response.Succeeded()) {
            P::Log::Tagged("UnlockReport", "unlock of " + aid + " failed: status " +
                                               std::to_string(response.statusCode) + " " + response.errorText);
            co_return false;
        }
        const bool confirmed = Confirms(response.statusCode, response.body, aid);
        if (!confirmed) P::Log::Tagged("UnlockReport", "the server did not confirm the unlock of " + aid);
        co_return confirmed;
    } catch (...) {
        ExceptionHelper::Handle(std::current_exception(), ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
        co_return false;
    }
}

} // namespace Korvo::Game

/*
 * Turns a link's query into a DeepLinkTarget, with one shared reader and a stricter check on top
 * for push links.
 */
#include "services/DeepLink.h"

#include "platform/core/Log.h"
#include "services/OpenUrl.h"

namespace Korvo::Game {
namespace {

std::optional<DeepLinkTarget> Read(std::string_view url) {
    if (url.empty()) return std::nullopt;
    std::string query;
    try {
        query = OpenUrl::QueryOfAbsoluteUri(url);
    } catch (const MalformedUrl& e) {
        // The link itself is not logged: it is outside text of any length and content.
        Quorlin::Platform::Log::Tagged("DeepLink", std::string("link ignored: ") + e.what());
        return std::nullopt;
    }
    if (query.empty()) return std::nullopt;
    const auto pairs = OpenUrl::GetQueryPairs(query);
    // An absent key and a key without a value both read as an empty string, so the checks below
    // need only empty().
    const auto value = [&pairs](std::string_view key) {
        const auto* v = pairs.Find(key);
        return v != nullptr && v->has_value() ? **v : std::string();
    };
    DeepLinkTarget target{value("sid"), value("aid"), value("is_debug") == "true"};
    if (target.sid.empty()) return std::nullopt;
    return target;
}

} // namespace

std::optional<DeepLinkTarget> DeepLink::ReadDeepLink(std::string_view url) {
    return Read(url);
}

std::optional<DeepLinkTarget> DeepLink::ReadPushLink(std::string_view url) {
    // The query sid=s1&is_debug=1 gives sid "s1", no aid and isDebug false: enough for a deep
    // link, nullopt here.
    auto target = Read(url);
    if (!target || target->aid.empty()) return std::nullopt;
    return target;
}

} // namespace Korvo::Game

/*
 * Takes a raw request target apart into its path, its parameters and its path segments. Text is
 * first split at the separators and only then decoded, so an escaped "%26" or "%2F" stays inside
 * its value or segment and never splits it.
 */
#include "server/QueryString.h"

#include "platform/core/PercentEncoding.h"

namespace Quorlin::Server {

std::optional<std::string> QueryString::PercentDecode(std::string_view text) {
    return Quorlin::Platform::PercentDecodeStrict(text);
}

// The result is a view into target and is valid only as long as that text. Without a "?" it is the
// whole target.
std::string_view QueryString::PathOf(std::string_view target) {
    return target.substr(0, target.find('?'));
}

std::optional<QueryParams> QueryString::Parse(std::string_view target) {
    QueryParams params;
    const std::size_t q = target.find('?');
    // A target without a query gives an empty map, which callers can tell from the empty optional
    // of a malformed one.
    if (q == std::string_view::npos) return params;
    std::string_view query = target.substr(q + 1);
    // A fragment never reaches a server from a well-behaved client; drop it if one does.
    query = query.substr(0, query.find('#'));
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        // The last pair needs its own case: npos + 1 wraps to 0 and the loop would never end.
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (pair.empty()) continue;
        // Only the first "=" splits, so "a=b=c" gives key "a" and value "b=c"; a bare "a" gets an
        // empty value.
        const std::size_t eq = pair.find('=');
        auto key = PercentDecode(pair.substr(0, eq));
        auto value = PercentDecode(eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1));
        if (!key || !value) return std::nullopt;
        params.emplace(std::move(*key), std::move(*value)); // keeps the first occurrence
    }
    return params;
}

// Empty segments are kept: "/a/" gives "a" and "", and "/" gives a single empty one.
std::optional<std::vector<std::string>> QueryString::PathSegments(std::string_view rawPath) {
    std::vector<std::string> segments;
    if (!rawPath.empty() && rawPath.front() == '/') rawPath.remove_prefix(1);
    while (true) {
        const std::size_t slash = rawPath.find('/');
        auto segment = PercentDecode(rawPath.substr(0, slash));
        if (!segment) return std::nullopt;
        segments.push_back(std::move(*segment));
        if (slash == std::string_view::npos) break;
        rawPath.remove_prefix(slash + 1);
    }
    return segments;
}

// An absent key and an empty value both give an empty string; use find on the map where the
// difference matters.
std::string QueryString::Get(const QueryParams& params, std::string_view key) {
    auto it = params.find(key);
    return it == params.end() ? std::string{} : it->second;
}

} // namespace Quorlin::Server

/*
 * Extracts the path, file name and extension from a URL by plain string scanning. Each function
 * builds on the one before it, so a URL without a scheme ends up as an empty name and an empty
 * extension.
 */
#include "content/fetch/URIHelper.h"

#include "platform/core/PercentEncoding.h"

namespace Korvo::Game {
namespace {

bool IsAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<std::string> URIHelper::UnescapedPath(std::string_view url) {
    // scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ), then ":".
    std::size_t i = 0;
    if (url.empty() || !IsAlpha(url[0])) return std::nullopt;
    while (i < url.size() && (IsAlpha(url[i]) || IsDigit(url[i]) || url[i] == '+' || url[i] == '-' || url[i] == '.')) {
        ++i;
    }
    if (i >= url.size() || url[i] != ':') return std::nullopt;
    std::string_view rest = url.substr(i + 1);
    if (rest.starts_with("//")) {
        const std::size_t end = rest.find_first_of("/?#", 2);
        // The search starts at 2 to skip the slashes before the host: "//h/a.bpm?x=1" leaves
        // "/a.bpm?x=1", and a host with nothing after it leaves an empty path.
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
    }
    const std::size_t pathEnd = rest.find_first_of("?#");
    // Query and fragment are cut off before decoding, so an escaped "%3F" or "%23" stays part of
    // the name.
    return Quorlin::Platform::PercentDecodeLenient(rest.substr(0, pathEnd));
}

std::string URIHelper::GetFileName(std::string_view url) {
    const auto path = UnescapedPath(url);
    if (!path) return {};
    // The path is already decoded, so an escaped slash separates too: "a%2Fb.bpm" gives "b.bpm".
    const std::size_t slash = path->rfind('/');
    std::string name = slash == std::string::npos ? *path : path->substr(slash + 1);
    // "." and ".." name directories, not files.
    if (name == "." || name == "..") return {};
    return name;
}

std::string URIHelper::GetExtension(std::string_view url) {
    const std::string name = GetFileName(url);
    const std::size_t dot = name.rfind('.');
    // Only the last dot counts and it is kept: "a.tar.gz" gives ".gz".
    return dot == std::string::npos ? std::string{} : name.substr(dot);
}

std::string URIHelper::GetExtensionWithoutDot(std::string_view url) {
    const std::string ext = GetExtension(url);
    const std::size_t first = ext.find_first_not_of('.');
    // A name ending in a dot has the extension ".", which becomes empty here.
    return first == std::string::npos ? std::string{} : ext.substr(first);
}

} // namespace Korvo::Game

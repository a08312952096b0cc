/*
 * Takes URL strings apart without touching the network or the disk. The functions build on one
 * another: the extension comes from the file name, the file name from the unescaped path, and a
 * URL without a scheme ends up as an empty string in all of them.
 */
#include "content/URIHelper.h"

namespace Korvo::Game {
namespace {

bool IsAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes once, left to right: "%41" gives 4 * 16 + 1 = 65, "A", while "%4" stays as written.
std::string PercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
            i += 2;
        } else {
            // A '%' not followed by two hex digits is kept as it is.
            out.push_back(text[i]);
        }
    }
    return out;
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
        // Skips the authority. With rest "//h/a%20b.bpm?v=1" the slash at index 3 starts the path,
        // and the result is "/a b.bpm".
        const std::size_t end = rest.find_first_of("/?#", 2);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
    }
    const std::size_t pathEnd = rest.find_first_of("?#");
    return PercentDecode(rest.substr(0, pathEnd));
}

std::string URIHelper::GetFileName(std::string_view url) {
    const auto path = UnescapedPath(url);
    if (!path) return {};
    // The path is already decoded, so an escaped slash splits too: "x%2Fy.bpm" gives "y.bpm".
    const std::size_t slash = path->rfind('/');
    std::string name = slash == std::string::npos ? *path : path->substr(slash + 1);
    // "." and ".." name directories, not files.
    if (name == "." || name == "..") return {};
    return name;
}

std::string URIHelper::GetExtension(std::string_view url) {
    const std::string name = GetFileName(url);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string{} : name.substr(dot);
}

// "a.tar.gz" gives "gz"; a name ending in a dot has the extension "." and gives an empty string.
std::string URIHelper::GetExtensionWithoutDot(std::string_view url) {
    const std::string ext = GetExtension(url);
    const std::size_t first = ext.find_first_not_of('.');
    return first == std::string::npos ? std::string{} : ext.substr(first);
}

} // namespace Korvo::Game

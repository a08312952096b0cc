#pragma once
// File names of content URLs. The name is what the cache extension and the decryption key are
// derived from, so it is taken from the unescaped path: "a%20b.bpm" names the file "a b.bpm".
#include <optional>
#include <string>
#include <string_view>

namespace Korvo::Game {

class URIHelper {
public:
    // The last segment of the URL's unescaped path, extension included; empty when the text is
    // not an absolute URL (scheme ":" ...) or its path ends in a directory.
    static std::string GetFileName(std::string_view url);
    // From the last dot of the file name, dot included; empty when there is none.
    static std::string GetExtension(std::string_view url);
    // The extension with its leading dots removed.
    static std::string GetExtensionWithoutDot(std::string_view url);

    // The path of an absolute URL with %XX escapes decoded; none for a text that is not one.
    static std::optional<std::string> UnescapedPath(std::string_view url);
};

} // namespace Korvo::Game

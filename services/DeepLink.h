#pragma once
// What a deep link or a push link names: a stage ("sid"), a song ("aid") and the debug flag.
// Reading never raises: a link that is not an absolute URI, or names no stage, is logged and
// opens nothing (a malformed link must not reach the main list's start or the engine's event).
#include <optional>
#include <string>
#include <string_view>

namespace Korvo::Game {

struct DeepLinkTarget {
    std::string sid;
    std::string aid;      // empty when the link has none
    bool isDebug = false; // "is_debug" is exactly "true"
};

class DeepLink {
public:
    // A deep link: needs a non-empty "sid".
    static std::optional<DeepLinkTarget> ReadDeepLink(std::string_view url);
    // A push link: needs non-empty "sid" and "aid".
    static std::optional<DeepLinkTarget> ReadPushLink(std::string_view url);
};

} // namespace Korvo::Game

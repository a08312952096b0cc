#pragma once
// The network settings: API host, content host and the signature constant shared with the
// server. Read through ServiceHooks::setting on every call, so a changed setting applies to
// the next request.
#include <cstdint>
#include <string>

namespace Korvo::Utility {

class NetSettings {
public:
    static constexpr const char* kApiHostKey = "quorlin.api_host";
    static constexpr const char* kContentHostKey = "quorlin.content_host";
    static constexpr const char* kSignatureConstantKey = "quorlin.signature_constant";
    // Shared with quorlin-server; override both sides together.
    static constexpr int64_t kDefaultSignatureConstant = 7305119853217755231;

    // Scheme and host (and port), without a trailing slash; empty when not configured (the
    // game then starts its own server on loopback and sets this).
    static std::string ApiHost();
    static std::string ContentHost();
    // A content address as the catalogue gives it: an absolute address ("scheme://...") as it
    // is; a relative one ("files/a.bpm", "/files/a.bpm") under the content host, else under the
    // API host (the game's own server is both). Unchanged when neither is configured.
    static std::string ContentUrl(const std::string& url);
    // A malformed value falls back to the default with a warning.
    static int64_t SignatureConstant();
};

} // namespace Korvo::Utility

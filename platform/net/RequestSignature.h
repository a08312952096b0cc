#pragma once
// The request signature sent as "jms" with every API request, and its check on the server.
//
// The value is 8 hex digits of the random salt `s` followed by the hex HMAC-SHA256 of
// "s\nu\nl\nt\nst" (all decimal except the device id u), keyed by the decimal text of the
// shared constant st. The salt travels in the clear because the server cannot guess it; the
// device id and the server time travel as their own query parameters.
#include <cstdint>
#include <string>
#include <string_view>

namespace Quorlin::Platform {

class RequestSignature {
public:
    // s: salt, u: device id, l: its length in UTF-16 code units, t: server time (ms),
    // st: shared constant. Empty when signing failed.
    static std::string Sign(uint32_t s, std::string_view u, int32_t l, int64_t t, int64_t st);

    // Recomputes the signature from the salt inside `jms` and compares in constant time.
    static bool Verify(std::string_view jms, std::string_view u, int64_t t, int64_t st);

    // Length of UTF-8 text in UTF-16 code units (what the signature's `l` counts). Malformed
    // bytes count one unit each.
    static int32_t Utf16Length(std::string_view utf8);
};

} // namespace Quorlin::Platform

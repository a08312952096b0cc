#pragma once
// The request signature sent as "jms" with every API request, computed by the game and checked
// by quorlin-server. Both sides call this one function so they cannot drift apart.
//
// jms = the 8 lower-case hex digits of the random salt s, followed by the 64 lower-case hex
// digits of HMAC-SHA256(key = decimal text of st, message =
//     s "\n" u "\n" l "\n" t "\n" st "\n" METHOD "\n" path "\n" hex(SHA-256(body))),
// where s, l, t and st are written in decimal. The device id u is the only field that can hold
// a "\n" (the method is a token, the path comes from a request line, the digest is hex), and it
// is read between the first separator and the six fixed ones at the end, so two different
// requests never give the same message.
//
//   s      : the random salt in [0, 2147483647); the server accepts each salt once per device
//   u      : the unique device id (empty before the server has issued one)
//   l      : the length of u in UTF-16 code units
//   t      : the server-corrected time stamp in ms, the same number the request sends as "ts";
//            the server refuses it outside kFreshnessMs of its own clock
//   st     : the signature constant shared by the game and the server (a setting)
//   METHOD : "GET" or "POST", as sent
//   path   : the request path as sent, without the query ("/quorlin/stage/list")
//   body   : the body bytes as sent (a gzip body compressed); empty for a GET
//
// So a signature taken from one request authorises nothing else: not another path, method or
// body, not the same request later, and not the same request twice.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Korvo::Netwrok {

// What the signature binds of the request itself.
struct SignedRequest {
    std::string_view method = "GET";
    std::string_view path;
    std::string_view body;
};

class RequestSignature {
public:
    // The documented default of the shared constant; deployments override it through their
    // settings (the game's "quorlin.signature_constant", the server's --sign-key).
    static constexpr int64_t kDefaultSignatureConstant = 7305119853217755231LL;
    // How far "ts" may lie from the server's clock, either way.
    static constexpr int64_t kFreshnessMs = 10 * 60 * 1000;

    // 72 characters; empty if the digest could not be computed, the method is empty or the method
    // or path holds a byte no request line can carry.
    static std::string Sign(uint32_t s, std::string_view u, int32_t l, int64_t t, int64_t st,
                            const SignedRequest& request);

    // Reads the salt from the front of `jms`, recomputes the value for (u, t, st, request) and
    // compares the two in constant time. A value of the wrong length or with anything but
    // lower-case hex digits is rejected. Freshness and replays are the server's business.
    static bool Verify(std::string_view jms, std::string_view u, int64_t t, int64_t st, const SignedRequest& request);

    // The salt at the front of a well-formed `jms`.
    static std::optional<uint32_t> Salt(std::string_view jms);

    // Lower-case hex SHA-256 of the body.
    static std::string BodyDigest(std::string_view body);

    // Length of UTF-8 text in UTF-16 code units (what `l` counts): a supplementary character is
    // two units; each byte of a malformed sequence counts as one.
    static int32_t Utf16Length(std::string_view utf8);
};

} // namespace Korvo::Netwrok

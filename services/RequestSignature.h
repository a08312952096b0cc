#pragma once
// The request signature sent as "jms" with every API request, computed by the game and checked
// by quorlin-server. Both sides call this one function so they cannot drift apart.
//
// jms = the 8 lower-case hex digits of the random salt s, followed by the 64 lower-case hex
// digits of HMAC-SHA256(key = decimal text of st, message = s "\n" u "\n" l "\n" t "\n" st),
// where s, l, t and st are written in decimal. The parts are joined with "\n" because no
// decimal number contains one, so two different value tuples never give the same message
// (the device id u is the only free text, and it sits between two fixed separators).
//
//   s  : the random salt in [0, 2147483647)
//   u  : the unique device id (empty before the server has issued one)
//   l  : the length of u in UTF-16 code units
//   t  : the server-corrected time stamp in ms, the same number the request sends as "ts"
//   st : the signature constant shared by the game and the server (a setting)
//
// The salt travels in front of the digest because the server cannot know it otherwise; the
// device id and the time travel as their own query parameters ("unique_device_id", "ts").
#include <cstdint>
#include <string>
#include <string_view>

namespace Korvo::Netwrok {

class RequestSignature {
public:
    // The documented default of the shared constant; deployments override it through their
    // settings (the game's "quorlin.signature_constant", the server's --sign-key).
    static constexpr int64_t kDefaultSignatureConstant = 7305119853217755231LL;

    // 72 characters; empty only if the digest could not be computed.
    static std::string Sign(uint32_t s, std::string_view u, int32_t l, int64_t t, int64_t st);

    // Reads the salt from the front of `jms`, recomputes the value for (u, t, st) and compares
    // the two in constant time. A value of the wrong length or with anything but lower-case hex
    // digits is rejected.
    static bool Verify(std::string_view jms, std::string_view u, int64_t t, int64_t st);

    // Length of UTF-8 text in UTF-16 code units (what `l` counts): a supplementary character is
    // two units; each byte of a malformed sequence counts as one.
    static int32_t Utf16Length(std::string_view utf8);
};

} // namespace Korvo::Netwrok

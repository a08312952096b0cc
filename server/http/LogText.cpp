/*
 * Walks the text once, copying printable ASCII and whole well-formed UTF-8 sequences and escaping
 * any other byte on its own, so after a broken sequence the scan resumes at the very next byte.
 */
#include "server/http/LogText.h"

#include <cstdio>

namespace Quorlin::Server::Http {
namespace {

// Length of the well-formed UTF-8 sequence at `i` (no overlongs, no surrogates), or 0.
std::size_t Utf8Sequence(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        // Only the second byte has a narrower range: E0 80 80 is overlong and fails against A0, ED
        // A0 80 is a surrogate and fails against 9F.
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return 0;
    }
    return n;
}

} // namespace

std::string LogText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto u = static_cast<unsigned char>(text[i]);
        // The backslash is escaped as well, so a literal \x0a in the input comes out as \x5cx0a
        // and cannot pass for an escaped newline.
        if (u >= 0x20 && u < 0x7F && u != '\\') {
            out.push_back(text[i++]);
            continue;
        }
        if (u >= 0x80) {
            if (const std::size_t n = Utf8Sequence(text, i); n > 0) {
                out.append(text.substr(i, n));
                i += n;
                continue;
            }
        }
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\x%02x", u);
        out += escape;
        ++i;
    }
    return out;
}

} // namespace Quorlin::Server::Http

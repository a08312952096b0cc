/*
 * Converts between raw bytes and their %XX form. Both decoders rely on EscapeAt to judge a single
 * escape and differ only in what they do with a broken one: the strict one gives up, the lenient
 * one copies the '%'.
 */
#include "platform/core/PercentEncoding.h"

namespace Quorlin::Platform {

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string PercentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // The unsigned type matters: a byte above 0x7F in a signed char would give a negative index
    // into kHex. A space becomes %20, and the UTF-8 bytes C3 A9 become %C3%A9.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return out;
}

namespace {

// Decodes the escape at text[i] ('%'), or -1 when it is not a whole escape.
int EscapeAt(std::string_view text, std::size_t i) {
    // Both digits must lie inside the text: "%4" fails here, while "%41" passes and gives 4 * 16 +
    // 1 = 65, 'A'.
    if (i + 2 >= text.size()) return -1;
    const int hi = HexDigitValue(text[i + 1]);
    const int lo = HexDigitValue(text[i + 2]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

} // namespace

std::optional<std::string> PercentDecodeStrict(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        const int v = EscapeAt(text, i);
        if (v < 0) return std::nullopt;
        out.push_back(static_cast<char>(v));
        // Steps over the two digits; the loop's own increment steps over the '%'.
        i += 2;
    }
    return out;
}

std::string PercentDecodeLenient(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // After a broken escape only the '%' is consumed, so "%%41" gives "%A".
        const int v = text[i] == '%' ? EscapeAt(text, i) : -1;
        if (v >= 0) {
            out.push_back(static_cast<char>(v));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

} // namespace Quorlin::Platform

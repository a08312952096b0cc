/*
 * Cleans outside text and moves byte offsets over UTF-8 by whole code points. CleanLine decodes
 * strictly and drops what does not pass, while the counting and boundary functions only tell
 * continuation bytes from the rest, so they rely on text that is already valid. OffsetOf walks
 * from the start with NextBoundary, and Prefix cuts where OffsetOf lands.
 */
#include "platform/engine/Utf8Text.h"

#include <cstdint>

namespace Quorlin::Platform::Utf8Text {

namespace {
bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Length of the valid sequence starting at text[i], or 0.
size_t SequenceLength(std::string_view text, size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t len = 0;
    uint32_t cp = 0;
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) {
        len = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid; this also keeps the loop below in
    // range.
    if (i + len > text.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto d = static_cast<unsigned char>(text[i + k]);
        if (!IsContinuation(d)) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes through 0x2 and 0x82 to 0x20AC.
        cp = (cp << 6) | (d & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not text.
    static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    // C0 80 decodes to 0, below the minimum of 0x80 for two bytes, so it is refused.
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}
} // namespace

std::string CleanLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t len = SequenceLength(text, i);
        if (len == 0) {
            // Skips a single byte, so a valid character right after a bad byte is kept.
            ++i;
            continue;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        const bool control = len == 1 && (c < 0x20 || c == 0x7F);
        if (!control) out.append(text.substr(i, len));
        i += len;
    }
    return out;
}

size_t CodePoints(std::string_view text) {
    size_t n = 0;
    for (unsigned char c : text)
        if (!IsContinuation(c)) ++n;
    return n;
}

size_t PreviousBoundary(std::string_view text, size_t offset) {
    if (offset == 0) return 0;
    offset = offset > text.size() ? text.size() : offset;
    // Moves at least one byte: from offset 3, after one three-byte character, it goes 2, 1, 0.
    do {
        --offset;
    } while (offset > 0 && IsContinuation(static_cast<unsigned char>(text[offset])));
    return offset;
}

size_t NextBoundary(std::string_view text, size_t offset) {
    if (offset >= text.size()) return text.size();
    ++offset;
    while (offset < text.size() && IsContinuation(static_cast<unsigned char>(text[offset])))
        ++offset;
    return offset;
}

size_t OffsetOf(std::string_view text, size_t index) {
    size_t offset = 0;
    for (size_t k = 0; k < index && offset < text.size(); ++k)
        offset = NextBoundary(text, offset);
    return offset;
}

std::string_view Prefix(std::string_view text, size_t codePoints) {
    return text.substr(0, OffsetOf(text, codePoints));
}

} // namespace Quorlin::Platform::Utf8Text

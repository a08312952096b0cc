/*
 * Turns the text of a link into key-value pairs. QueryOfAbsoluteUri checks the link and cuts out
 * the query, GetQueryPairs splits a query into segments and decodes them, and GetQueryString reads
 * a single key from the result. Decoding runs in a fixed order: plus signs, then percent escapes,
 * then UTF-8 repair, since bad bytes may appear only once the escapes are undone. Nothing is kept
 * between calls, so each GetQueryString parses the query anew.
 */
#include "services/OpenUrl.h"

#include "platform/core/PercentEncoding.h"

#include <algorithm>

namespace Korvo::Game {
namespace {

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

// Length of the well-formed UTF-8 sequence at text[i], or 0.
size_t Utf8SequenceLength(std::string_view text, size_t i) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) return 1;
    size_t n = 0;
    // Bounds for the second byte only; later bytes take the full 80 to BF. The narrowed cases shut
    // out overlong forms (E0, F0), surrogates (ED) and code points above U+10FFFF (F4): ED A0 80
    // would be U+D800, and A0 exceeds hi = 9F, so the answer is 0.
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF)
        n = 2;
    else if (b0 == 0xE0)
        n = 3, lo = 0xA0;
    else if (b0 >= 0xE1 && b0 <= 0xEC)
        n = 3;
    else if (b0 == 0xED)
        n = 3, hi = 0x9F;
    else if (b0 >= 0xEE && b0 <= 0xEF)
        n = 3;
    else if (b0 == 0xF0)
        n = 4, lo = 0x90;
    else if (b0 >= 0xF1 && b0 <= 0xF3)
        n = 4;
    else if (b0 == 0xF4)
        n = 4, hi = 0x8F;
    else
        return 0;
    // A sequence cut off by the end of the text is malformed; this check also keeps the loop below
    // inside the view.
    if (i + n > text.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return 0;
    }
    return n;
}

std::string ValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t n = Utf8SequenceLength(text, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // Steps over one byte, not a guessed length, so a good character right after a stray
            // lead byte survives: C3 41 becomes U+FFFD and then A.
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string Decode(std::string_view text) {
    std::string spaced(text);
    // Before the percent decoding, so that an escaped plus stays a plus: a+b%2Bc gives "a b+c".
    std::replace(spaced.begin(), spaced.end(), '+', ' ');
    return ValidUtf8(Quorlin::Platform::PercentDecodeLenient(spaced));
}

} // namespace

void QueryPairs::Set(std::string key, std::optional<std::string> value) {
    for (auto& [k, v] : _pairs) {
        if (EqualsIgnoreCase(k, key)) {
            v = std::move(value);
            return;
        }
    }
    _pairs.emplace_back(std::move(key), std::move(value));
}

// The pointer leads into _pairs; a later Set may move the elements and leave it dangling.
const std::optional<std::string>* QueryPairs::Find(std::string_view key) const {
    for (const auto& [k, v] : _pairs)
        if (EqualsIgnoreCase(k, key)) return &v;
    return nullptr;
}

QueryPairs OpenUrl::GetQueryPairs(std::string_view query, bool decode) {
    QueryPairs pairs;
    if (query.size() > kMaxQueryBytes) return pairs;
    std::string text;
    text.reserve(query.size());
    for (char c : query)
        if (c != '?') text += c;

    std::string_view rest(text);
    std::string lastRawKey;
    bool sawSegment = false;
    size_t segments = 0;
    // The cap counts segments, not kept pairs, so empty and repeated ones use it up as well.
    while (!rest.empty() && segments < kMaxPairs) {
        const size_t amp = rest.find('&');
        const std::string_view segment = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        ++segments;
        const size_t eq = segment.find('=');
        const std::string_view rawKey = segment.substr(0, eq);
        std::optional<std::string> value;
        if (eq != std::string_view::npos) {
            const std::string_view rawValue = segment.substr(eq + 1);
            value = decode ? Decode(rawValue) : std::string(rawValue);
        }
        pairs.Set(decode ? Decode(rawKey) : std::string(rawKey), std::move(value));
        lastRawKey = std::string(rawKey);
        sawSegment = true;
    }
    // A trailing "&" leaves the segment before it with an empty value rather than the one it
    // was written with: "sid=12&" names no stage.
    if (sawSegment && rest.empty() && !text.empty() && text.back() == '&')
        pairs.Set(ValidUtf8(lastRawKey), std::string());
    return pairs;
}

std::string OpenUrl::GetQueryString(std::string_view query, std::string_view key) {
    const auto pairs = GetQueryPairs(query);
    const auto* value = pairs.Find(key);
    if (value == nullptr || !value->has_value()) return {};
    return **value;
}

std::string OpenUrl::QueryOfAbsoluteUri(std::string_view url) {
    if (url.size() > kMaxQueryBytes)
        throw MalformedUrl("link longer than " + std::to_string(kMaxQueryBytes) + " bytes");
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) throw MalformedUrl("link has no scheme");
    const auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!isAlpha(url[0])) throw MalformedUrl("link scheme does not start with a letter");
    for (size_t i = 1; i < colon; ++i) {
        const char c = url[i];
        if (!isAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.')
            throw MalformedUrl("link scheme has a character a scheme cannot have");
    }
    for (char c : url) {
        // char may be signed; without the cast, bytes from 0x80 up would be negative and be
        // refused as control bytes.
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b == 0x7F) throw MalformedUrl("link has a space or control byte");
    }
    const size_t q = url.find('?');
    if (q == std::string_view::npos) return {};
    const size_t hash = url.find('#', q);
    // For app:x?sid=12#top, q is 5 and hash is 12, so 12 - 5 - 1 = 6 bytes are taken: sid=12.
    return std::string(url.substr(q + 1, hash == std::string_view::npos ? std::string_view::npos : hash - q - 1));
}

} // namespace Korvo::Game

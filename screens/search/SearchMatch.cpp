/*
 * Decides which songs a typed text finds by reducing both sides to a common folded spelling and
 * looking for one inside the other. Fold decodes the text one code point at a time with Next and
 * hands each to FoldInto, which writes through Append and remembers the last code point so that a
 * voicing mark after it can join it. FindSongs folds the typed text once, while Matches folds a
 * song's texts on each call; no folded text is kept between searches.
 */
#include "screens/search/SearchMatch.h"

#include <array>

namespace Korvo::Game::Search {
namespace {

// Reads one code point of `s` at `i` and moves `i` past it; an invalid sequence yields 0 and
// moves one byte.
char32_t Next(std::string_view s, size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    // Gives the six payload bits of the byte `k` places on, or -1 when the text ends before it or
    // the byte is not of the form 10xxxxxx.
    auto cont = [&](size_t k) -> int {
        if (i + k >= s.size()) return -1;
        const auto b = static_cast<unsigned char>(s[i + k]);
        return (b & 0xC0) == 0x80 ? (b & 0x3F) : -1;
    };
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int len = 0;
    char32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
    } else {
        ++i;
        return 0;
    }
    for (int k = 1; k < len; ++k) {
        const int c = cont(static_cast<size_t>(k));
        if (c < 0) {
            ++i;
            return 0;
        }
        // Each continuation byte adds six bits: E3 81 B2 gives 3, then 0xC1, then 0x3072 (ひ).
        cp = (cp << 6) | static_cast<char32_t>(c);
    }
    // The smallest value that needs each length, indexed by length; anything lower is an overlong
    // form. C1 81 decodes to 0x41, below 0x80, and yields 0. By then `i` has passed the whole
    // sequence, unlike the one-byte step taken when a continuation byte is missing.
    static constexpr std::array<char32_t, 5> kMin = {0, 0, 0x80, 0x800, 0x10000};
    i += static_cast<size_t>(len);
    if (cp < kMin[static_cast<size_t>(len)] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return cp;
}

void Append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Base letters of U+00C0..U+00FF; '*' marks a letter written with two (Æ, Þ, ß).
using namespace std::string_view_literals;
// Indexed by cp - 0xC0. The \0 entries stand for × and ÷, which have no base letter. The sv suffix
// is needed to keep them: a view built from a plain char pointer would end at the first one.
constexpr std::string_view kLatin1 = "aaaaaa*ceeeeiiiidnooooo\0ouuuuy*"
                                     "*aaaaaa*ceeeeiiiidnooooo\0ouuuuy*y"sv;
static_assert(kLatin1.size() == 64);
// Base letters of U+0100..U+017F; '*' for Ĳ ĳ Œ œ.
constexpr std::string_view kLatinExtA = "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiii**"
                                        "jjkkkllllllllllnnnnnnnnnoooooo**"
                                        "rrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs"sv;
static_assert(kLatinExtA.size() == 128);

// Full-width katakana of U+FF61..U+FF9F (the half-width forms).
constexpr std::array<char16_t, 63> kHalfWidthKana = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5,
    0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3,
    0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC,
    0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4,
    0x30E6, 0x30E8, 0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C};

bool IsVoiceMark(char32_t cp) {
    return cp == 0xFF9E || cp == 0x3099 || cp == 0x309B;
}
bool IsSemiVoiceMark(char32_t cp) {
    return cp == 0xFF9F || cp == 0x309A || cp == 0x309C;
}

// The katakana that a voicing mark turns `kana` into, or 0.
char32_t Voiced(char32_t kana) {
    if (kana == 0x30A6) return 0x30F4;                                                 // ウ -> ヴ
    // Up to ヂ, plain and voiced kana alternate, so even distances from カ are the plain ones. The
    // small ッ (0x30C3) then shifts the pattern, which is why ツ, テ and ト are named singly.
    if (kana >= 0x30AB && kana <= 0x30C2 && (kana - 0x30AB) % 2 == 0) return kana + 1; // カ..ヂ
    if (kana == 0x30C4 || kana == 0x30C6 || kana == 0x30C8) return kana + 1;           // ツ テ ト
    if (kana >= 0x30CF && kana <= 0x30DB && (kana - 0x30CF) % 3 == 0) return kana + 1; // ハ..ホ
    return 0;
}
char32_t SemiVoiced(char32_t kana) {
    if (kana >= 0x30CF && kana <= 0x30DB && (kana - 0x30CF) % 3 == 0) return kana + 2; // パ..ポ
    return 0;
}

// Folds one code point into `out` (see the header). `last` is the last code point written.
void FoldInto(std::string& out, char32_t cp, char32_t& last) {
    auto put = [&](char32_t c) {
        Append(out, c);
        last = c;
    };
    auto replaceLast = [&](char32_t c) {
        // The last code point written is a katakana of three bytes.
        out.resize(out.size() - 3);
        put(c);
    };
    if (cp == 0) return;
    if (cp < 0x80) {
        put(cp >= 'A' && cp <= 'Z' ? cp + 0x20 : cp);
        return;
    }
    if (cp >= 0x0300 && cp <= 0x036F) return; // combining diacritics, as written apart
    // Joins the mark to the kana before it: half-width ｶ (0xFF76) was written as 0x30AB, so ﾞ
    // turns it into 0x30AC. A mark that fits nothing, such as one at the very start where `last`
    // is 0, is written as a full-width mark of its own.
    if (IsVoiceMark(cp) || IsSemiVoiceMark(cp)) {
        const char32_t joined = IsVoiceMark(cp) ? Voiced(last) : SemiVoiced(last);
        if (joined)
            replaceLast(joined);
        else
            put(IsVoiceMark(cp) ? 0x309B : 0x309C);
        return;
    }
    if (cp >= 0xC0 && cp <= 0xFF) {
        const char base = kLatin1[cp - 0xC0];
        if (base == '*') {
            if (cp == 0xC6 || cp == 0xE6)
                out += "ae";
            else if (cp == 0xDE || cp == 0xFE)
                out += "th";
            else
                out += "ss";
            last = out.back();
        } else if (base) {
            put(static_cast<char32_t>(base));
        } else {
            put(cp); // × and ÷
        }
        return;
    }
    if (cp >= 0x100 && cp <= 0x17F) {
        const char base = kLatinExtA[cp - 0x100];
        if (base == '*') {
            out += (cp <= 0x133) ? "ij" : "oe";
            last = out.back();
        } else {
            put(static_cast<char32_t>(base));
        }
        return;
    }
    if (cp >= 0x391 && cp <= 0x3A9 && cp != 0x3A2) return put(cp + 0x20); // Greek capitals
    if (cp >= 0x410 && cp <= 0x42F) return put(cp + 0x20);                // Cyrillic capitals
    if (cp >= 0x400 && cp <= 0x40F) return put(cp + 0x50);
    if (cp == 0x3000) return put(' ');
    // Ａ (0xFF21) becomes 0x41 and the ASCII branch lowers it to 'a'. The highest result is 0x7E,
    // so the recursion goes one level deep.
    if (cp >= 0xFF01 && cp <= 0xFF5E) return FoldInto(out, cp - 0xFEE0, last); // full-width ASCII
    if (cp >= 0xFF61 && cp <= 0xFF9F) return put(kHalfWidthKana[cp - 0xFF61]);
    if (cp >= 0x3041 && cp <= 0x3096) return put(cp + 0x60); // hiragana -> katakana
    if (cp == 0x309D || cp == 0x309E) return put(cp + 0x60); // ゝ ゞ
    put(cp);
}

// `key` must not be empty, or any text that is present would match. A byte search is enough
// because both sides are folded UTF-8, where a hit cannot begin inside a character.
bool Contains(const std::optional<std::string>& text, std::string_view key, bool blankFree) {
    if (!text) return false;
    const std::string folded = Fold(*text);
    if (folded.find(key) != std::string::npos) return true;
    return blankFree && WithoutBlanks(folded).find(key) != std::string::npos;
}

} // namespace

std::string Fold(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    char32_t last = 0;
    // There is no increment because Next moves `i` by at least one byte whatever it reads, which
    // is what ends the loop.
    for (size_t i = 0; i < utf8.size();)
        FoldInto(out, Next(utf8, i), last);
    return out;
}

// Only the ASCII blank is removed, so this has to come after Fold, which turns the ideographic
// space into one.
std::string WithoutBlanks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ' ') out += c;
    return out;
}

bool Matches(const AudioModel& song, std::string_view foldedKey) {
    // Takes the first of easy, normal and hard that is present. If that one has no stage record
    // the others are not tried, and the keywords decide.
    const StageModel* first = song.easy ? &*song.easy : song.normal ? &*song.normal : song.hard ? &*song.hard : nullptr;
    if (first && first->stage) {
        if (Contains(first->stage->title, foldedKey, true) || Contains(first->stage->artist, foldedKey, true))
            return true;
    }
    if (!song.keywords) return false;
    for (const std::string& keyword : *song.keywords)
        if (Fold(keyword).find(foldedKey) != std::string::npos) return true;
    return false;
}

std::vector<std::shared_ptr<AudioModel>> FindSongs(const std::vector<std::shared_ptr<AudioModel>>& songs,
                                                   std::string_view text) {
    std::vector<std::shared_ptr<AudioModel>> found;
    const std::string key = Fold(text);
    // Tested after folding, so a text made up only of dropped code points finds nothing either,
    // while a single blank is a real key.
    if (key.empty()) return found;
    for (const auto& song : songs)
        if (song && Matches(*song, key)) found.push_back(song);
    return found;
}

} // namespace Korvo::Game::Search

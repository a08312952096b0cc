/*
 * Finds font files, opens them at the sizes asked for and picks a font that can show a given
 * string. FontFor lists the candidates, a named asset font before _files, gets handles through
 * Open and checks them against the characters from DecodeUtf8. Open remembers handles in _open and
 * failures in _broken until SetFiles clears both. The handles belong to the FontSet: callers must
 * not close them, or use them after SetFiles or the destructor.
 */
#include "platform/backends/sdl/FontSet.h"

#include <SDL_ttf.h>

#include <array>
#include <cstdio>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/engine/AssetPath.h"

namespace Quorlin::Platform {
namespace {

// Packaged locations first: they need no subprocess and do not depend on fontconfig's choice.
// The CJK collection carries Latin, kana, kanji and hangul in one face, so it leads.
constexpr std::array kKnownFonts = {
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

// Fixed queries (no outside input reaches the command line).
constexpr std::array kFontconfigQueries = {
    "fc-match -f '%{file}' 'sans-serif:lang=ja' 2>/dev/null",
    "fc-match -f '%{file}' 'sans-serif:lang=ko' 2>/dev/null",
    "fc-match -f '%{file}' 'sans-serif' 2>/dev/null",
};

// Gives back what the command printed, or an empty string if it could not be started. Reading
// stops once 4096 bytes or more are held.
std::string RunQuery(const char* command) {
    std::string out;
    FILE* p = popen(command, "r");
    if (!p) return out;
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0 && out.size() < 4096) out.append(buf, n);
    pclose(p);
    return out;
}

bool IsFile(const std::filesystem::path& p) {
    std::error_code ec;
    // The error_code overload reports a missing or unreachable path as false instead of throwing.
    return std::filesystem::is_regular_file(p, ec);
}

} // namespace

FontSet::FontSet() = default;

// Has to run before TTF_Quit, since it closes fonts through SDL_ttf.
FontSet::~FontSet() {
    for (auto& [key, font] : _open) {
        if (font) TTF_CloseFont(font);
    }
}

std::vector<std::filesystem::path> FontSet::DiscoverSystemFonts() {
    std::vector<std::filesystem::path> out;
    // Drops empty answers, paths that are not files, and repeats, since several queries can name
    // the same font. The first mention keeps its place in the order.
    auto add = [&out](const std::filesystem::path& p) {
        if (p.empty() || !IsFile(p)) return;
        for (const auto& q : out) {
            if (q == p) return;
        }
        out.push_back(p);
    };
    for (const char* f : kKnownFonts) add(f);
    for (const char* q : kFontconfigQueries) add(RunQuery(q));
    return out;
}

void FontSet::SetFiles(std::vector<std::filesystem::path> files) {
    for (auto& [key, font] : _open) {
        if (font) TTF_CloseFont(font);
    }
    _open.clear();
    _broken.clear();
    _files = std::move(files);
}

// For the bytes E3 81 82 the lead byte gives length 3 and the bits 3; adding six bits from each of
// the other two gives U+3042.
std::vector<uint32_t> FontSet::DecodeUtf8(std::string_view s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits give the length; 0 marks a stray continuation byte or a byte
        // from 0xF8 up.
        int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + static_cast<size_t>(len) > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Skips only the lead byte, so the byte that broke the sequence is read afresh: E3 41
            // 42 gives U+FFFD, "A", "B".
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

std::filesystem::path FontSet::AssetFont(std::string_view name) const {
    // The name is checked before it becomes part of a path.
    if (name.empty() || _assetsRoot.empty() || !IsSafeAssetName(name)) return {};
    for (const char* ext : {".ttf", ".otf", ".ttc"}) {
        auto p = _assetsRoot / "Fonts" / (std::string(name) + ext);
        if (IsFile(p)) return p;
    }
    return {};
}

TTF_Font* FontSet::Open(const std::filesystem::path& file, int pixelSize) {
    const std::string key = file.string();
    if (_broken.count(key)) return nullptr;
    // The size is part of the key because a handle is opened for one pixel size.
    auto it = _open.find({key, pixelSize});
    if (it != _open.end()) return it->second;
    // Face 0 of the CJK collection is the Japanese one; its hangul covers Korean as well.
    TTF_Font* f = TTF_OpenFontIndex(key.c_str(), pixelSize, 0);
    if (!f) {
        Log::Warning(std::string("FontSet >> cannot open font ") + key + ": " + TTF_GetError());
        _broken[key] = true;
        return nullptr;
    }
    _open[{key, pixelSize}] = f;
    return f;
}

TTF_Font* FontSet::FontFor(std::string_view utf8, int pixelSize, std::string_view fontName) {
    std::vector<std::filesystem::path> order;
    if (auto asset = AssetFont(fontName); !asset.empty()) order.push_back(asset);
    order.insert(order.end(), _files.begin(), _files.end());
    const auto codepoints = DecodeUtf8(utf8);
    TTF_Font* first = nullptr;
    for (const auto& file : order) {
        TTF_Font* f = Open(file, pixelSize);
        if (!f) continue;
        if (!first) first = f;
        bool covers = true;
        for (uint32_t cp : codepoints) {
            // Spaces and line breaks need no glyph, so a font lacking them is not passed over.
            if (cp == '\n' || cp == '\r' || cp == '\t' || cp == ' ') continue;
            if (!TTF_GlyphIsProvided32(f, cp)) {
                covers = false;
                break;
            }
        }
        if (covers) return f;
    }
    // No font covers the whole string, so the first that opened is used; null if none did.
    return first;
}

} // namespace Quorlin::Platform

#pragma once
// The fonts texts are drawn with. The game's strings are Latin, Japanese and Korean; the
// system's fonts (Debian packages fonts-noto-cjk, fonts-noto-core, fonts-dejavu-core) are found
// at run time at their packaged paths, then through fontconfig's fc-match. For each string the
// first font that has a glyph for every character is used, so a line of Korean never comes out
// as boxes while a Latin-only font is first.
//
// Requires TTF_Init() (the SDL backend and the renderer tests do it).
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace Quorlin::Platform {

class FontSet {
public:
    FontSet();
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    // The candidate files, in preference order, that exist on this machine.
    static std::vector<std::filesystem::path> DiscoverSystemFonts();

    // Replaces the search list (tests, or a game shipping its own font).
    void SetFiles(std::vector<std::filesystem::path> files);
    const std::vector<std::filesystem::path>& Files() const { return _files; }
    // A font of the assets folder by name ("Fonts/<name>.ttf|.otf|.ttc"), tried first for texts
    // that ask for it. Unsafe or missing names fall back to the system fonts.
    void SetAssetsRoot(std::filesystem::path root) { _assetsRoot = std::move(root); }

    // The font to draw `utf8` with at this pixel size; null when no font could be opened.
    TTF_Font* FontFor(std::string_view utf8, int pixelSize, std::string_view fontName = {});
    bool Empty() const { return _files.empty(); }

    // Decodes UTF-8; malformed bytes become U+FFFD.
    static std::vector<uint32_t> DecodeUtf8(std::string_view utf8);

private:
    TTF_Font* Open(const std::filesystem::path& file, int pixelSize);
    std::filesystem::path AssetFont(std::string_view name) const;

    std::vector<std::filesystem::path> _files;
    std::filesystem::path _assetsRoot;
    std::map<std::pair<std::string, int>, TTF_Font*> _open;
    // Files that failed to open are not retried every frame.
    std::map<std::string, bool> _broken;
};

} // namespace Quorlin::Platform

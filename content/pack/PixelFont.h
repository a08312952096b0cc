#pragma once
// A 5x7 pixel font for the titles on generated covers: upper-case letters (lower case is
// drawn as upper case), digits and common punctuation. Anything else is drawn as '?'.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "content/pack/PngWriter.h"

namespace Quorlin::Pack {

class PixelFont {
public:
    static constexpr int GlyphWidth = 5;
    static constexpr int GlyphHeight = 7;
    static constexpr int Advance = 6; // glyph plus one column of space

    // Rows top to bottom; bit 4 is the leftmost column.
    static const uint8_t* Glyph(char c);

    // Draws `text` with its top-left corner at (x, y), every font pixel a scale x scale square.
    // Bytes outside ASCII (UTF-8 sequences) are drawn as one '?' per character.
    static void Draw(RgbImage& image, std::string_view text, int x, int y, int scale, uint8_t r, uint8_t g, uint8_t b);

    static int TextWidth(std::string_view text, int scale);

    // Splits text at spaces into lines of at most maxChars characters; longer words are cut.
    static std::vector<std::string> Wrap(std::string_view text, std::size_t maxChars);
};

} // namespace Quorlin::Pack

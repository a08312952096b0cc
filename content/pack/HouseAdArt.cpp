/*
 * Composes a card back to front on one image: gradient, lanes and cells, key row, headline band,
 * button. Later shapes cover earlier ones or blend with them through At and Put, so the drawing
 * order decides what stays visible. The hue sets the palette and also shifts the cells, while
 * headline and action affect only the text, its scale and the button's width.
 */
#include "content/pack/HouseAdArt.h"

#include "content/pack/ArtColour.h"

#include <algorithm>
#include <cstdlib>

#include "content/pack/PixelFont.h"

namespace Quorlin::Pack {
namespace {

using ArtColour::FromHue;
using ArtColour::Mix;
using ArtColour::Rgb;

// Channels are clamped before narrowing, so 260 becomes 255 rather than wrapping to 4.
void Put(RgbImage& image, int x, int y, Rgb c) {
    image.Set(x, y, static_cast<uint8_t>(std::clamp(c.r, 0, 255)), static_cast<uint8_t>(std::clamp(c.g, 0, 255)),
              static_cast<uint8_t>(std::clamp(c.b, 0, 255)));
}

// Reads three bytes straight from the row-ordered buffer with no bounds check; callers clip or
// clamp the position first.
Rgb At(const RgbImage& image, int x, int y) {
    const uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 3];
    return {p[0], p[1], p[2]};
}

// A rectangle with rounded corners of radius r, blended over what is there by alpha/255.
void RoundRect(RgbImage& image, int x0, int y0, int w, int h, int r, Rgb c, int alpha) {
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
            // dx and dy are 0 along the straight parts and count from 1 to r inside a corner, so
            // the circle test cuts pixels only where both are set. With r = 4 the outermost corner
            // pixel gives 16 + 16 > 16 and is skipped.
            const int dx = x < x0 + r ? x0 + r - x : (x >= x0 + w - r ? x - (x0 + w - r - 1) : 0);
            const int dy = y < y0 + r ? y0 + r - y : (y >= y0 + h - r ? y - (y0 + h - r - 1) : 0);
            if (dx * dx + dy * dy > r * r) continue;
            Put(image, x, y, Mix(At(image, x, y), c, alpha, 255));
        }
    }
}

// Text of one line centred on cx, with a one-pixel-per-scale shadow.
void Centred(RgbImage& image, const std::string& text, int cx, int y, int scale, Rgb c) {
    const int x = cx - PixelFont::TextWidth(text, scale) / 2;
    // The shadow goes first so that the text covers it where they overlap.
    PixelFont::Draw(image, text, x + scale, y + scale, scale, 10, 10, 20);
    PixelFont::Draw(image, text, x, y, scale, static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g),
                    static_cast<uint8_t>(c.b));
}

} // namespace

RgbImage HouseAdArt::Draw(int hue, const std::string& headline, const std::string& action) {
    RgbImage image(Width, Height);
    const Rgb top = FromHue(hue + 200, 200, 40);
    const Rgb bottom = FromHue(hue, 220, 150);
    const Rgb lane = FromHue(hue + 30, 120, 255);
    const Rgb accent = FromHue(hue + 180, 160, 255);

    // Sky to floor.
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            Put(image, x, y, Mix(top, bottom, y, Height));

    // Four lanes from a vanishing point above the card's centre to the bottom edge.
    const int vx = Width / 2, vy = 40;
    const int halfBase = 300;
    for (int y = vy; y < Height; ++y) {
        const int depth = y - vy;
        const int half = halfBase * depth / (Height - vy);
        for (int k = 0; k <= 4; ++k) {
            // Five lines bound the four lanes. half reaches 299 in the last row, so there they
            // spread from x = 21 to x = 619.
            const int x = vx - half + half * 2 * k / 4;
            const int thickness = 1 + depth / 120;
            for (int t = 0; t < thickness; ++t)
                Put(image, x + t, y, Mix(At(image, std::clamp(x + t, 0, Width - 1), y), lane, 3 * depth / 4 + 40, 400));
        }
        // Cells: one bright bar in a few lanes at set depths.
        for (int k = 0; k < 4; ++k) {
            // The hue shifts where each lane's cell sits, between depths 60 and 279. For hue 0 the
            // four lanes get 60, 157, 254 and 131, and bars thicken with depth: 5 rows at 60, 13
            // at 254.
            const int at = 60 + ((k * 97 + hue) % 220);
            if (std::abs(depth - at) > 1 + at / 50) continue;
            const int xa = vx - half + half * 2 * k / 4 + 3;
            const int xb = vx - half + half * 2 * (k + 1) / 4 - 3;
            for (int x = xa; x <= xb; ++x)
                Put(image, x, y, accent);
        }
    }
    // The key row.
    RoundRect(image, 0, Height - 44, Width, 10, 4, lane, 150);

    // Headline on a dark band, then the call to action as a button.
    RoundRect(image, 40, 86, Width - 80, 84, 14, {8, 8, 24}, 170);
    std::vector<std::string> lines = PixelFont::Wrap(headline, 18);
    if (lines.size() > 2) lines.resize(2);
    // A single line gets larger glyphs and a lower start; two lines share the band at the smaller
    // scale.
    const int scale = lines.size() == 1 ? 6 : 4;
    int y = lines.size() == 1 ? 107 : 96;
    for (const auto& line : lines) {
        Centred(image, line, Width / 2, y, scale, {255, 255, 255});
        y += PixelFont::GlyphHeight * scale + 8;
    }
    const int buttonWidth = std::min(Width - 120, PixelFont::TextWidth(action, 3) + 48);
    RoundRect(image, Width / 2 - buttonWidth / 2, 200, buttonWidth, 46, 22, accent, 255);
    Centred(image, action, Width / 2, 200 + (46 - PixelFont::GlyphHeight * 3) / 2, 3, {20, 16, 40});
    return image;
}

} // namespace Quorlin::Pack

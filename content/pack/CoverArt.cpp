/*
 * Paints a square cover in passes: a diagonal gradient with faint white stripes, rings or dots,
 * then a darkened strip along the bottom with the text centred on it. One hash of the seed yields
 * the colours, the pattern and its measures, so title and artist change only the strip and its
 * text. The strip's height depends on the wrapped lines, so wrapping comes before darkening.
 */
#include "content/pack/CoverArt.h"

#include "content/pack/ArtColour.h"

#include "content/pack/PixelFont.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Quorlin::Pack {
namespace {

using ArtColour::FromHue;
using ArtColour::Mix;
using ArtColour::Rgb;

// Each byte is mixed in by xor and multiply, wrapping modulo 2^64. The loop variable is unsigned
// so that bytes above 127 hash the same whether char is signed or not.
uint64_t Fnv1a(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

} // namespace

RgbImage CoverArt::Draw(const std::string& seed, const std::string& title, const std::string& artist, int size) {
    size = std::clamp(size, 32, 4096);
    RgbImage image(size, size);
    const uint64_t h = Fnv1a(seed);
    const int hue = static_cast<int>(h % 360);
    const Rgb dark = FromHue(hue, 200, 70);
    const Rgb light = FromHue(hue + 40 + static_cast<int>((h >> 12) % 80), 170, 230);
    const int pattern = static_cast<int>((h >> 24) % 3);
    // The size is divided by 6 to 11, so a cover of 256 gets a period of 23 to 42 pixels. The
    // clamp above keeps the period at 2 or more, so the remainders below never divide by zero.
    const int period = size / (6 + static_cast<int>((h >> 32) % 6));
    const int cx = static_cast<int>((h >> 40) % static_cast<uint64_t>(size));
    const int cy = static_cast<int>((h >> 48) % static_cast<uint64_t>(size));

    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Rgb base = Mix(dark, light, x + y, 2 * size);
            bool band = false;
            if (pattern == 0) {
                band = ((x + y) / std::max(period / 2, 1)) % 2 == 0;
            } else if (pattern == 1) {
                const int64_t dx = x - cx, dy = y - cy;
                // sqrt is correctly rounded under IEEE 754, so this is the same everywhere.
                const auto r = static_cast<int64_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
                band = (r / std::max(period / 2, 1)) % 2 == 0;
            } else {
                // Measured from the middle of a period-wide tile. With a period of 40, squared
                // distances below 160 count, which makes a dot of some 12 pixels radius.
                const int px = x % period - period / 2, py = y % period - period / 2;
                band = px * px + py * py < period * period / 10;
            }
            if (band) base = Mix(base, Rgb{255, 255, 255}, 1, 6);
            image.Set(x, y, static_cast<uint8_t>(base.r), static_cast<uint8_t>(base.g), static_cast<uint8_t>(base.b));
        }
    }

    // A dark strip keeps the text legible on any pattern.
    const int scale = std::max(1, size / 96);
    const std::size_t perLine = static_cast<std::size_t>((size - 4 * scale) / (PixelFont::Advance * scale));
    auto lines = PixelFont::Wrap(title, perLine);
    if (lines.size() > 3) lines.resize(3);
    const auto artistLines = PixelFont::Wrap(artist, perLine);
    const int lineHeight = (PixelFont::GlyphHeight + 3) * scale;
    // Only the first artist line is drawn, so the artist adds one row at most to the title's
    // three.
    const int textRows = static_cast<int>(lines.size()) + (artistLines.empty() ? 0 : 1);
    const int stripTop = size - (textRows * lineHeight + 4 * scale);
    for (int y = stripTop; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * size + x) * 3];
            for (int k = 0; k < 3; ++k)
                p[k] = static_cast<uint8_t>(p[k] / 4);
        }
    }
    int y = stripTop + 2 * scale;
    for (const auto& line : lines) {
        const int x = (size - PixelFont::TextWidth(line, scale)) / 2;
        PixelFont::Draw(image, line, x, y, scale, 255, 255, 255);
        y += lineHeight;
    }
    if (!artistLines.empty()) {
        const int x = (size - PixelFont::TextWidth(artistLines[0], scale)) / 2;
        PixelFont::Draw(image, artistLines[0], x, y, scale, static_cast<uint8_t>(light.r),
                        static_cast<uint8_t>(light.g), static_cast<uint8_t>(light.b));
    }
    return image;
}

} // namespace Quorlin::Pack

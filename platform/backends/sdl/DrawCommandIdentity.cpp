/*
 * Decides whether two draw records paint the same thing, reduces a record to a 64-bit hash and
 * boxes the area it covers. SameDrawing and DrawingHash read the same fields: the common ones, the
 * clip only when the record is clipped, then those of the record's kind. Records that compare
 * equal therefore hash alike, and a field hashed but not compared would break that. The functions
 * depend only on their arguments and keep no state between calls.
 */
#include "platform/backends/sdl/DrawCommandIdentity.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <string_view>

namespace Quorlin::Platform {
namespace {

// Floats compare bit for bit: a colour tween that moves by the smallest step is a change.
bool Same(float a, float b) {
    // Differs from == in two cases: 0.0 and -0.0 count as different, and a NaN matches another
    // with the same bits, so a record holding one does not look changed forever.
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}
bool Same(Vec2 a, Vec2 b) {
    return Same(a.x, b.x) && Same(a.y, b.y);
}
bool Same(Color a, Color b) {
    return Same(a.r, b.r) && Same(a.g, b.g) && Same(a.b, b.b) && Same(a.a, b.a);
}
bool Same(const Rect& a, const Rect& b) {
    return Same(a.x, b.x) && Same(a.y, b.y) && Same(a.width, b.width) && Same(a.height, b.height);
}
bool Same(const Affine2D& a, const Affine2D& b) {
    return Same(a.a, b.a) && Same(a.b, b.b) && Same(a.c, b.c) && Same(a.d, b.d) && Same(a.tx, b.tx) && Same(a.ty, b.ty);
}

// The result depends on the order of the Add calls, so DrawingHash has to feed its fields in a
// fixed order.
class Hasher {
public:
    void Add(uint64_t v) {
        // 64-bit FNV-1a over the value's bytes, then a final mix in Value().
        for (int i = 0; i < 8; ++i) {
            _h ^= (v >> (i * 8)) & 0xffu;
            _h *= 0x100000001b3ull;
        }
    }
    void Add(float f) { Add(static_cast<uint64_t>(std::bit_cast<uint32_t>(f))); }
    void Add(Vec2 v) {
        Add(v.x);
        Add(v.y);
    }
    void Add(std::string_view s) {
        // The length goes in first to mark where a string ends: text "ab" with font "c" must not
        // feed the same bytes as "a" with "bc".
        Add(static_cast<uint64_t>(s.size()));
        for (unsigned char ch : s) {
            _h ^= ch;
            _h *= 0x100000001b3ull;
        }
    }
    uint64_t Value() const {
        // Mixes a copy, so _h stays as it was and more values could still be added.
        uint64_t z = _h + 0x9e3779b97f4a7c15ull;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

private:
    uint64_t _h = 0xcbf29ce484222325ull;
};

} // namespace

bool SameDrawing(const DrawCommand& a, const DrawCommand& b) {
    if (a.kind != b.kind || !Same(a.color, b.color) || !Same(a.matrix, b.matrix) || !Same(a.localRect, b.localRect))
        return false;
    // An unclipped record's rectangle is ignored, whatever it holds.
    if (a.clipped != b.clipped || (a.clipped && !Same(a.clip, b.clip))) return false;
    switch (a.kind) {
    case DrawKind::Image:
        // Sprites compare by address: two objects with equal contents are different drawings.
        return a.sprite == b.sprite && a.radialFill == b.radialFill && Same(a.fillAmount, b.fillAmount) &&
               a.fillClockwise == b.fillClockwise;
    case DrawKind::Text:
        return a.text == b.text && a.font == b.font && a.fontSize == b.fontSize && a.alignment == b.alignment;
    case DrawKind::Polygon:
        // The sizes must match first, because this form of std::equal reads as many points from b
        // as a has.
        return a.triangles.size() == b.triangles.size() &&
               std::equal(a.triangles.begin(), a.triangles.end(), b.triangles.begin(),
                          [](Vec2 p, Vec2 q) { return Same(p, q); });
    case DrawKind::SliderKnob:
        return Same(a.knobCenter, b.knobCenter) && Same(a.knobRadius, b.knobRadius);
    }
    return false;
}

uint64_t DrawingHash(const DrawCommand& c) {
    Hasher h;
    h.Add(static_cast<uint64_t>(c.kind));
    for (float f : {c.color.r, c.color.g, c.color.b, c.color.a, c.matrix.a, c.matrix.b, c.matrix.c, c.matrix.d,
                    c.matrix.tx, c.matrix.ty, c.localRect.x, c.localRect.y, c.localRect.width, c.localRect.height})
        h.Add(f);
    if (c.clipped)
        for (float f : {c.clip.x, c.clip.y, c.clip.width, c.clip.height}) h.Add(f);
    switch (c.kind) {
    case DrawKind::Image:
        h.Add(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(c.sprite.get())));
        // Two flags in one word: bit 0 is the radial fill, bit 1 the direction, so a clockwise
        // radial fill adds 3.
        h.Add(static_cast<uint64_t>(c.radialFill) | static_cast<uint64_t>(c.fillClockwise) << 1);
        h.Add(c.fillAmount);
        break;
    case DrawKind::Text:
        h.Add(std::string_view(c.text));
        h.Add(std::string_view(c.font));
        // The alignment takes the low 8 bits: size 24 with alignment value 1 gives 24 * 256 + 1 =
        // 6145.
        h.Add(static_cast<uint64_t>(c.fontSize) << 8 | static_cast<uint64_t>(c.alignment));
        break;
    case DrawKind::Polygon:
        h.Add(static_cast<uint64_t>(c.triangles.size()));
        for (Vec2 p : c.triangles)
            h.Add(p);
        break;
    case DrawKind::SliderKnob:
        h.Add(c.knobCenter);
        h.Add(c.knobRadius);
        break;
    }
    return h.Value();
}

Rect DrawingBounds(const DrawCommand& c) {
    // Starts inside out, so the first point taken sets all four sides.
    float x0 = std::numeric_limits<float>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    auto take = [&](Vec2 p) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    };
    switch (c.kind) {
    case DrawKind::Polygon:
        for (Vec2 p : c.triangles)
            take(p);
        break;
    case DrawKind::SliderKnob:
        // Two opposite corners are enough: centre (100, 50) with radius 20 takes (80, 30) and
        // (120, 70), giving x 80, y 30, width 40, height 40.
        take({c.knobCenter.x - c.knobRadius, c.knobCenter.y - c.knobRadius});
        take({c.knobCenter.x + c.knobRadius, c.knobCenter.y + c.knobRadius});
        break;
    case DrawKind::Image:
    case DrawKind::Text:
        // A text is laid out inside its rectangle (wrapped to its width); a line taller than the
        // rectangle can spill above and below it, so texts are not culled by this box.
        for (Vec2 p : c.Corners())
            take(p);
        break;
    }
    // Still inside out when no point was taken, as for a polygon without triangles; subtracting
    // would then give infinite sizes.
    if (!(x1 >= x0) || !(y1 >= y0)) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace Quorlin::Platform

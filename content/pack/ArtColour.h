#pragma once
// Integer colour arithmetic of the content tool's drawings (covers, house-ad cards): whole
// numbers only, so the same arguments give the same pixels on every machine.
namespace Quorlin::Pack::ArtColour {

struct Rgb {
    int r, g, b;
};

// HSV with hue in degrees (any integer) and saturation and value in 0..255.
inline Rgb FromHue(int hue, int saturation, int value) {
    hue = ((hue % 360) + 360) % 360;
    const int region = hue / 60;
    const int f = (hue % 60) * 255 / 60;
    const int p = value * (255 - saturation) / 255;
    const int q = value * (255 - saturation * f / 255) / 255;
    const int t = value * (255 - saturation * (255 - f) / 255) / 255;
    switch (region) {
    case 0:
        return {value, t, p};
    case 1:
        return {q, value, p};
    case 2:
        return {p, value, t};
    case 3:
        return {p, q, value};
    case 4:
        return {t, p, value};
    default:
        return {value, p, q};
    }
}

// a + (b - a) * weight / total, per channel.
inline Rgb Mix(Rgb a, Rgb b, int weight, int total) {
    return {a.r + (b.r - a.r) * weight / total, a.g + (b.g - a.g) * weight / total, a.b + (b.b - a.b) * weight / total};
}

} // namespace Quorlin::Pack::ArtColour

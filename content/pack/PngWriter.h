#pragma once
// A minimal PNG encoder for the covers the content tool draws: 8-bit RGB, no interlacing,
// one IDAT chunk. The output depends only on the pixels, so generated covers are reproducible.
#include <cstdint>
#include <vector>

#include "platform/crypto/Bytes.h"

namespace Quorlin::Pack {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // rows top to bottom, 3 bytes per pixel

    RgbImage() = default;
    RgbImage(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 3, 0) {}

    // Pixels outside the image are ignored, so drawing code needs no clipping of its own.
    void Set(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
        p[0] = r;
        p[1] = g;
        p[2] = b;
    }
};

// Throws PackError for an empty image or one whose pixel buffer does not match its size.
Platform::Bytes EncodePng(const RgbImage& image);

} // namespace Quorlin::Pack

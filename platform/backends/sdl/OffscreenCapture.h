#pragma once
// A picture of the loaded scenes without a window: the draw list drawn by the software renderer
// into a surface of its own, saved as PNG. Works beside the headless backend (no SDL video
// needed); texts need the fonts, so SDL_ttf is initialised on first use.
#include <filesystem>
#include <string>

namespace Quorlin::Platform {

class OffscreenCapture {
public:
    // False with the reason in `error` (an unwritable file, a renderer that cannot be made).
    static bool SavePng(const std::filesystem::path& file, int width, int height, std::string& error);
};

} // namespace Quorlin::Platform

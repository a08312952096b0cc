#pragma once
// Covers for songs that bring none: a pattern generated from the song id, with the title and
// the artist written over it in the built-in pixel font.
#include <string>

#include "content/pack/PngWriter.h"

namespace Quorlin::Pack {

class CoverArt {
public:
    // The song list shows covers as squares; this size stays sharp on a phone's list cell.
    static constexpr int Size = 256;

    // Same arguments, same pixels.
    static RgbImage Draw(const std::string& seed, const std::string& title, const std::string& artist, int size = Size);
};

} // namespace Quorlin::Pack

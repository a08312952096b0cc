#pragma once
// The cards of the game's own advertisements: a wide picture with four lanes running into the
// distance, a few cells on them, the headline and a call to action in the pixel font. Integer
// arithmetic only, so the same card has the same bytes on every machine.
#include <string>

#include "content/pack/PngWriter.h"

namespace Quorlin::Pack {

class HouseAdArt {
public:
    static constexpr int Width = 640;
    static constexpr int Height = 360;

    // `hue` 0-359 picks the palette; `headline` and `action` are drawn in upper case.
    static RgbImage Draw(int hue, const std::string& headline, const std::string& action);
};

} // namespace Quorlin::Pack

#pragma once
// A sprite: a name, a size in pixels and its RGBA pixels (row 0 at the top). Loaded from
// <assets>/Sprites/<name>.png or generated (solid, rounded rectangle, circle) so that the engine
// also works without image files. Sprites are immutable and shared by the images showing them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/EngineMath.h"

namespace Quorlin::Platform {

class Sprite {
public:
    Sprite(std::string name, int width, int height, std::vector<uint8_t> rgba);

    const std::string& Name() const { return _name; }
    int Width() const { return _width; }
    int Height() const { return _height; }
    const std::vector<uint8_t>& Pixels() const { return _rgba; }
    // Alpha (0..1) at normalised coordinates u, v in [0,1], v = 0 at the bottom edge.
    // Outside the sprite: 0.
    float AlphaAt(float u, float v) const;

    static std::shared_ptr<const Sprite> Solid(std::string name, int width, int height, Color color);
    static std::shared_ptr<const Sprite> RoundedRect(std::string name, int width, int height, float radius, Color color);
    static std::shared_ptr<const Sprite> Circle(std::string name, int diameter, Color color);

private:
    std::string _name;
    int _width;
    int _height;
    std::vector<uint8_t> _rgba;
};

class SpriteCache {
public:
    static SpriteCache& Instance();

    // The sprite of this name: a registered one, else the PNG under <assets>/Sprites/, cached.
    // Null (with a warning) when the name is unsafe, the file is missing or unreadable.
    std::shared_ptr<const Sprite> Get(std::string_view name);
    void Register(std::shared_ptr<const Sprite> sprite);
    void Clear() { _sprites.clear(); }

    // Largest image accepted from a file, per side; larger files are refused unread.
    static constexpr int kMaxSide = 8192;

private:
    std::unordered_map<std::string, std::shared_ptr<const Sprite>> _sprites;
};

// Loads a PNG (or any format the image library reads) into RGBA pixels. Null on failure,
// with the reason in `error`.
std::shared_ptr<const Sprite> LoadSpriteFile(const std::string& name, const std::string& path, std::string& error);

} // namespace Quorlin::Platform

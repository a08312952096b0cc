#pragma once
// A sprite: a name, a size in pixels and its RGBA pixels (row 0 at the top). Loaded from
// <assets>/Sprites/<name>.png or generated (solid, rounded rectangle, circle) so that the engine
// also works without image files. Sprites are immutable and shared by the images showing them.
//
// A PNG file is only opened for its header (IHDR: the size) when the sprite is loaded; its
// pixels are decoded the first time they are asked for (Pixels(), AlphaAt()), so a run that
// draws nothing (headless) decodes nothing. A file whose pixels then turn out to be unreadable
// gives transparent pixels of the header's size and a warning.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/EngineMath.h"

namespace Quorlin::Platform {

class Sprite {
public:
    Sprite(std::string name, int width, int height, std::vector<uint8_t> rgba);
    // A sprite of a PNG file whose header gave this size; the pixels are decoded on first use.
    Sprite(std::string name, int width, int height, std::string path);

    const std::string& Name() const { return _name; }
    int Width() const { return _width; }
    int Height() const { return _height; }
    const std::vector<uint8_t>& Pixels() const;
    // Whether the pixels are in memory (generated, or decoded already).
    bool PixelsDecoded() const { return _path.empty() || _decoded; }
    // Alpha (0..1) at normalised coordinates u, v in [0,1], v = 0 at the bottom edge.
    // Outside the sprite: 0.
    float AlphaAt(float u, float v) const;

    static std::shared_ptr<const Sprite> Solid(std::string name, int width, int height, Color color);
    static std::shared_ptr<const Sprite> RoundedRect(std::string name, int width, int height, float radius, Color color);
    static std::shared_ptr<const Sprite> Circle(std::string name, int diameter, Color color);

private:
    void Decode() const;

    std::string _name;
    int _width;
    int _height;
    std::string _path; // set while the pixels still wait in the file
    mutable std::vector<uint8_t> _rgba;
    mutable std::once_flag _decodeOnce;
    mutable bool _decoded = false;
};

class SpriteCache {
public:
    static SpriteCache& Instance();

    // The sprite of this name: a registered one, else the PNG under <assets>/Sprites/, cached.
    // Null (with a warning) when the name is unsafe, the file is missing or unreadable.
    std::shared_ptr<const Sprite> Get(std::string_view name);
    // A sprite already loaded or registered under `name`; never reads a file.
    std::shared_ptr<const Sprite> Find(std::string_view name) const;
    void Register(std::shared_ptr<const Sprite> sprite);
    void Clear() { _sprites.clear(); }

    // Largest image accepted from a file, per side; larger files are refused unread.
    static constexpr int kMaxSide = 8192;

private:
    std::unordered_map<std::string, std::shared_ptr<const Sprite>> _sprites;
};

// Loads a PNG (or any format the image library reads). A PNG with a sound header is sized from
// it and decoded on first use; anything else is decoded now. Null on failure, with the reason in
// `error`.
std::shared_ptr<const Sprite> LoadSpriteFile(const std::string& name, const std::string& path, std::string& error);

} // namespace Quorlin::Platform

#pragma once
// Draws a frame's draw list with an SDL renderer: every command becomes triangles through
// SDL_RenderGeometry, so rotated and scaled nodes, radial fills and polygons share one path and
// the software renderer (tests, machines without a GPU) draws exactly what a GPU one does.
//
// The canvas is fitted into the output with CanvasViewport; the bars are cleared to the bar
// colour and nothing is drawn into them. Sprite textures are made once per sprite and text
// textures once per (font, size, string), and dropped when unused.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/backends/sdl/CanvasViewport.h"
#include "platform/backends/sdl/DrawList.h"
#include "platform/backends/sdl/FontSet.h"

namespace Quorlin::Platform {

class SdlRenderer {
public:
    // Does not own `renderer`. Needs TTF_Init() for texts.
    explicit SdlRenderer(SDL_Renderer* renderer);
    ~SdlRenderer();
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Reads the renderer's output size and fits the canvas into it.
    void UpdateViewport();
    const CanvasViewport& Viewport() const { return _viewport; }

    // Clears the output (bars and canvas background) and draws the commands in order.
    void Draw(const std::vector<DrawCommand>& commands);
    // A line of text in window pixels on top of everything (the frame-time readout).
    void DrawOverlayText(const std::string& text, int x, int y, Color color = {1, 1, 0.4f, 1});

    void SetBarColor(Color c) { _barColor = c; }
    void SetBackgroundColor(Color c) { _background = c; }
    FontSet& Fonts() { return _fonts; }

    size_t CachedSpriteTextures() const { return _sprites.size(); }
    size_t CachedTextTextures() const { return _texts.size(); }

    // Text textures unused for this many frames are freed; the cache never holds more than
    // kMaxTextTextures (the least recently used go first).
    static constexpr uint64_t kTextIdleFrames = 120;
    static constexpr size_t kMaxTextTextures = 512;
    // Largest side, in output pixels, of one textured quad handed to SDL (bigger ones are split).
    static constexpr float kMaxQuadCell = 256.0f;

private:
    struct SpriteTexture {
        std::weak_ptr<const Sprite> sprite;
        SDL_Texture* texture = nullptr;
        uint64_t used = 0;
    };
    struct TextTexture {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        uint64_t used = 0;
    };

    void DrawImage(const DrawCommand& cmd);
    void DrawText(const DrawCommand& cmd);
    void DrawPolygon(const DrawCommand& cmd);
    void DrawKnob(const DrawCommand& cmd);
    SDL_Texture* SpriteTextureFor(const std::shared_ptr<const Sprite>& sprite);
    // `wrapPixels` > 0 breaks lines at that width (words first); `align` is the engine's
    // TextAlignment as an int, for the lines of a wrapped text.
    const TextTexture* TextTextureFor(const std::string& text, const std::string& fontName, int pixelSize,
                                      int wrapPixels = 0, int align = 0);
    SDL_Vertex Vertex(Vec2 canvas, SDL_Color color, float u, float v) const;
    void Prune();

    SDL_Renderer* _renderer;
    CanvasViewport _viewport;
    int _outputWidth = 0;
    int _outputHeight = 0;
    Color _barColor{0, 0, 0, 1};
    Color _background{0.04f, 0.04f, 0.08f, 1};
    FontSet _fonts;
    std::unordered_map<const Sprite*, SpriteTexture> _sprites;
    std::unordered_map<std::string, TextTexture> _texts;
    uint64_t _frame = 0;
    std::vector<SDL_Vertex> _vertices;
    std::vector<int> _indices;
};

} // namespace Quorlin::Platform

#pragma once
// Draws a frame's draw list with an SDL renderer. Upright images are rectangle copies, rotated
// ones, radial fills, polygons and texts triangles through SDL_RenderGeometry.
//
// The canvas is fitted into the output with CanvasViewport; the bars are cleared to the bar
// colour and nothing is drawn into them. Sprite textures are made once per sprite (in a pixel
// format of the output, so blending needs no conversion) and text textures once per (font, size,
// string), and dropped when unused. What does not move (the stage's background and lanes) is
// copied from a StaticLayer; on the software renderer, sprites drawn at a size seen before are
// drawn from a copy already stretched to it (ScaledSpriteCache). Texture modulation is set only
// when it changes, and images wholly outside the canvas are not drawn.
#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/backends/sdl/CanvasViewport.h"
#include "platform/backends/sdl/DrawList.h"
#include "platform/backends/sdl/FontSet.h"
#include "platform/backends/sdl/ScaledSpriteCache.h"
#include "platform/backends/sdl/StaticLayer.h"

namespace Quorlin::Platform {

class SdlRenderer {
public:
    // Does not own `renderer`. Needs TTF_Init() for texts. `outputFormat` is the pixel format
    // drawn into; unknown: the window's surface (software) or pixel format, and for a renderer
    // of an off-screen surface SDL_PIXELFORMAT_RGBA32 (the layout this project draws them in).
    explicit SdlRenderer(SDL_Renderer* renderer, Uint32 outputFormat = SDL_PIXELFORMAT_UNKNOWN);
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
    // Changing the fonts changes how texts in the static layer look: it is composed again.
    FontSet& Fonts() {
        if (_layer) _layer->Invalidate();
        return _fonts;
    }

    // Off: every record is drawn directly each frame (comparisons, measurements).
    void SetStaticLayerEnabled(bool on) { _layerEnabled = on; }
    // Off: scaled sprites are stretched by SDL at every draw.
    void SetSpriteScalingEnabled(bool on) { _scalingEnabled = on; }
    bool IsSoftware() const { return _software; }
    // Leading records drawn from the static layer last frame, and layers composed so far.
    size_t StaticLayerRecords() const { return _layerRecords; }
    uint64_t StaticLayerCompositions() const { return _layer ? _layer->Compositions() : 0; }

    size_t CachedSpriteTextures() const { return _sprites.size(); }
    size_t CachedTextTextures() const { return _texts.size(); }
    size_t CachedScaledSprites() const { return _scaled ? _scaled->Entries() : 0; }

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
        // The modulation last set on the texture.
        SDL_Color mod{255, 255, 255, 255};
        uint64_t used = 0;
    };
    struct TextTexture {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        uint64_t used = 0;
    };

    void DrawBase();
    void DrawCommandNow(const DrawCommand& cmd);
    void DrawCommandKind(const DrawCommand& cmd);
    void DrawImage(const DrawCommand& cmd);
    void DrawUprightImage(const DrawCommand& cmd, SpriteTexture* sprite, SDL_Color col);
    void DrawText(const DrawCommand& cmd);
    void DrawPolygon(const DrawCommand& cmd);
    void DrawKnob(const DrawCommand& cmd);
    SpriteTexture* SpriteTextureFor(const std::shared_ptr<const Sprite>& sprite);
    static void Modulate(SDL_Texture* texture, SDL_Color& state, SDL_Color want);
    // Whether a window-space box misses the canvas area entirely.
    bool OutsideCanvas(float x0, float y0, float x1, float y1) const;
    static int OnRenderEvent(void* self, SDL_Event* event);
    // `wrapPixels` > 0 breaks lines at that width (words first); `align` is the engine's
    // TextAlignment as an int, for the lines of a wrapped text.
    const TextTexture* TextTextureFor(const std::string& text, const std::string& fontName, int pixelSize,
                                      int wrapPixels = 0, int align = 0);
    SDL_Vertex Vertex(Vec2 canvas, SDL_Color color, float u, float v) const;
    void Prune();

    SDL_Renderer* _renderer;
    bool _software = false;
    Uint32 _spriteFormat = SDL_PIXELFORMAT_RGBA32;
    CanvasViewport _viewport;
    SDL_Rect _clip{0, 0, 0, 0};
    int _outputWidth = 0;
    int _outputHeight = 0;
    Color _barColor{0, 0, 0, 1};
    Color _background{0.04f, 0.04f, 0.08f, 1};
    FontSet _fonts;
    std::unordered_map<const Sprite*, SpriteTexture> _sprites;
    std::unordered_map<std::string, TextTexture> _texts;
    uint64_t _frame = 0;
    std::unique_ptr<StaticLayer> _layer;
    std::unique_ptr<ScaledSpriteCache> _scaled;
    bool _layerEnabled = true;
    bool _scalingEnabled = true;
    size_t _layerRecords = 0;
    // Set from SDL's event watch when render targets or the device were lost.
    std::atomic<bool> _targetsLost{false};
    std::vector<uint8_t> _convert;
    std::vector<SDL_Vertex> _vertices;
    std::vector<int> _indices;
};

} // namespace Quorlin::Platform

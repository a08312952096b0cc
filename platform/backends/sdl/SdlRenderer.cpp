/*
 * Draws a frame's list of DrawCommands through an SDL_Renderer, mapping canvas coordinates (y up)
 * to output pixels with a viewport refitted on each Draw. A static layer may supply the leading
 * commands as one stored picture; the rest are drawn in list order, with DrawCommandNow setting
 * the clip and DrawCommandKind picking the method. Sprite and text textures are cached between
 * frames, and Prune drops stale ones after the last command. The software renderer has paths of
 * its own, since it works in whole pixels and gains from sprites scaled in advance.
 */
#include "platform/backends/sdl/SdlRenderer.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

namespace Quorlin::Platform {
namespace {

constexpr float kPi = 3.14159265358979f;

SDL_Color ToSdl(Color c) {
    auto ch = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

float Length(Vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// The same 32-bit layout with its spare byte as alpha (XRGB8888 -> ARGB8888).
Uint32 WithAlpha(Uint32 format) {
    int bpp = 0;
    Uint32 r = 0, g = 0, b = 0, a = 0;
    if (SDL_PixelFormatEnumToMasks(format, &bpp, &r, &g, &b, &a) != SDL_TRUE || bpp != 32)
        return static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32);
    // The bits no colour uses become the alpha mask: with red, green and blue filling 0x00FFFFFF,
    // alpha is 0xFF000000.
    if (a == 0) a = ~(r | g | b);
    const Uint32 f = SDL_MasksToPixelFormatEnum(32, r, g, b, a);
    return f == SDL_PIXELFORMAT_UNKNOWN ? static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32) : f;
}

} // namespace

// The SDL renderer is borrowed and must outlive this object, whose destructor still destroys
// textures made with it.
SdlRenderer::SdlRenderer(SDL_Renderer* renderer, Uint32 outputFormat) : _renderer(renderer) {
    _fonts.SetFiles(FontSet::DiscoverSystemFonts());
    _fonts.SetAssetsRoot(Engine::Instance().AssetsRoot());
    if (_fonts.Empty()) Log::Warning("SdlRenderer >> no font found; texts will not be drawn");
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) == 0) _software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    Uint32 output = outputFormat;
    if (output == SDL_PIXELFORMAT_UNKNOWN) {
        if (SDL_Window* window = SDL_RenderGetWindow(renderer)) {
            SDL_Surface* surface = _software ? SDL_GetWindowSurface(window) : nullptr;
            output = surface ? surface->format->format : SDL_GetWindowPixelFormat(window);
        }
    }
    if (output == SDL_PIXELFORMAT_UNKNOWN || SDL_ISPIXELFORMAT_FOURCC(output) || SDL_BITSPERPIXEL(output) != 32)
        output = SDL_PIXELFORMAT_RGBA32;
    Uint32 layerFormat = SDL_PIXELFORMAT_ARGB8888;
    if (_software) {
        // Textures in the output's own layout (with alpha): SDL blends them with its fast loops,
        // and the static layer is copied to the output as plain rows.
        _spriteFormat = WithAlpha(output);
        layerFormat = output;
    }
    _layer = std::make_unique<StaticLayer>(renderer, layerFormat);
    if (_software) _scaled = std::make_unique<ScaledSpriteCache>(renderer, _spriteFormat);
    // The watch holds a raw pointer to this object, so the destructor has to remove it before
    // anything else is torn down.
    SDL_AddEventWatch(&SdlRenderer::OnRenderEvent, this);
    UpdateViewport();
}

SdlRenderer::~SdlRenderer() {
    SDL_DelEventWatch(&SdlRenderer::OnRenderEvent, this);
    _layer.reset();
    _scaled.reset();
    for (auto& [k, t] : _sprites)
        SDL_DestroyTexture(t.texture);
    for (auto& [k, t] : _texts)
        SDL_DestroyTexture(t.texture);
}

// SDL may call this on whichever thread adds the event, so it only raises a flag; Draw takes the
// flag with exchange and does the invalidating on its own thread.
int SdlRenderer::OnRenderEvent(void* self, SDL_Event* event) {
    // The contents of render targets are gone after these (a lost graphics device).
    if (event->type == SDL_RENDER_TARGETS_RESET || event->type == SDL_RENDER_DEVICE_RESET)
        static_cast<SdlRenderer*>(self)->_targetsLost = true;
    return 1;
}

// Skips SDL calls for a tint the texture already has. This works only while `state` mirrors the
// texture, so a texture with such a record must have its tint changed through here alone.
void SdlRenderer::Modulate(SDL_Texture* texture, SDL_Color& state, SDL_Color want) {
    if (state.r != want.r || state.g != want.g || state.b != want.b)
        SDL_SetTextureColorMod(texture, want.r, want.g, want.b);
    if (state.a != want.a) SDL_SetTextureAlphaMod(texture, want.a);
    state = want;
}

// Tests a box in output pixels against the canvas clip. Boxes that merely touch an edge count as
// outside: with a clip from 0 to 540, one starting at x 540 is skipped.
bool SdlRenderer::OutsideCanvas(float x0, float y0, float x1, float y1) const {
    return x1 <= static_cast<float>(_clip.x) || y1 <= static_cast<float>(_clip.y) ||
           x0 >= static_cast<float>(_clip.x + _clip.w) || y0 >= static_cast<float>(_clip.y + _clip.h);
}

void SdlRenderer::UpdateViewport() {
    int w = 0, h = 0;
    // A failed query counts as an empty output; DrawText checks for the zero scale this can lead
    // to before it divides by it.
    if (SDL_GetRendererOutputSize(_renderer, &w, &h) != 0) w = h = 0;
    _outputWidth = w;
    _outputHeight = h;
    _viewport = CanvasViewport::Fit(static_cast<float>(w), static_cast<float>(h));
}

SDL_Vertex SdlRenderer::Vertex(Vec2 canvas, SDL_Color color, float u, float v) const {
    const Vec2 w = _viewport.CanvasToWindow(canvas);
    return SDL_Vertex{{w.x, w.y}, color, {u, v}};
}

// Fills the whole output with the bar colour and the canvas area with the background, then leaves
// the canvas clip and alpha blending set for the commands that follow.
void SdlRenderer::DrawBase() {
    SDL_RenderSetClipRect(_renderer, nullptr);
    const SDL_Color bar = ToSdl(_barColor);
    // Without blending the background replaces the bar colour, even when its own alpha is below
    // one.
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, bar.r, bar.g, bar.b, bar.a);
    SDL_RenderClear(_renderer);
    const SDL_Color bg = ToSdl(_background);
    SDL_SetRenderDrawColor(_renderer, bg.r, bg.g, bg.b, bg.a);
    SDL_RenderFillRect(_renderer, &_clip);
    SDL_RenderSetClipRect(_renderer, &_clip);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::DrawCommandNow(const DrawCommand& cmd) {
    if (cmd.clipped) {
        // The command's clip (canvas, y up) in output pixels, within the canvas's own clip.
        const Vec2 a = _viewport.CanvasToWindow({cmd.clip.x, cmd.clip.y + cmd.clip.height});
        const Vec2 b = _viewport.CanvasToWindow({cmd.clip.x + cmd.clip.width, cmd.clip.y});
        // Rounding goes outwards so that partly covered pixels stay in: edges at 10.4 and 20.2
        // become 10 and 21, a clip 11 pixels wide.
        const int x0 = std::max(_clip.x, static_cast<int>(std::floor(std::min(a.x, b.x))));
        const int y0 = std::max(_clip.y, static_cast<int>(std::floor(std::min(a.y, b.y))));
        const int x1 = std::min(_clip.x + _clip.w, static_cast<int>(std::ceil(std::max(a.x, b.x))));
        const int y1 = std::min(_clip.y + _clip.h, static_cast<int>(std::ceil(std::max(a.y, b.y))));
        // A clip that misses the canvas leaves no pixels, so the command is skipped before SDL's
        // clip is touched.
        if (x1 <= x0 || y1 <= y0) return;
        const SDL_Rect clip{x0, y0, x1 - x0, y1 - y0};
        SDL_RenderSetClipRect(_renderer, &clip);
        DrawCommandKind(cmd);
        // The next command may have no clip of its own and relies on the canvas clip being back in
        // place.
        SDL_RenderSetClipRect(_renderer, &_clip);
        return;
    }
    DrawCommandKind(cmd);
}

void SdlRenderer::DrawCommandKind(const DrawCommand& cmd) {
    switch (cmd.kind) {
    case DrawKind::Image:
        DrawImage(cmd);
        break;
    case DrawKind::Text:
        DrawText(cmd);
        break;
    case DrawKind::Polygon:
        DrawPolygon(cmd);
        break;
    case DrawKind::SliderKnob:
        DrawKnob(cmd);
        break;
    }
}

// Order matters here: lost targets are invalidated and the viewport and clip refreshed before the
// layer is asked, because its callback draws with them.
void SdlRenderer::Draw(const std::vector<DrawCommand>& commands) {
    ++_frame;
    if (_targetsLost.exchange(false)) _layer->Invalidate();
    UpdateViewport();
    const Rect area = _viewport.WindowRect();
    // An area starting at x 656.25 and 607.5 wide gives a clip at 656, 608 pixels wide.
    _clip = {static_cast<int>(std::floor(area.x)), static_cast<int>(std::floor(area.y)),
             static_cast<int>(std::ceil(area.width)), static_cast<int>(std::ceil(area.height))};

    size_t first = 0;
    if (_layerEnabled) {
        // Holds what shapes the stored picture besides the commands themselves: output size, bar
        // colour and background.
        const StaticLayerBase base{_outputWidth, _outputHeight, ToSdl(_barColor), ToSdl(_background)};
        // Returns how many leading commands the layer has put on the output. The callback draws
        // the base and the first `count` commands when the layer needs its picture made.
        first = _layer->Present(commands, base, [&](size_t count) {
            DrawBase();
            for (size_t i = 0; i < count; ++i)
                DrawCommandNow(commands[i]);
        });
    } else {
        // While the layer is off its picture goes stale, so it is dropped rather than reused when
        // the layer comes back on.
        _layer->Invalidate();
    }
    _layerRecords = first;
    // With 0 the layer has put nothing on the output, so the base is drawn here; otherwise the
    // base is already part of the picture and only the clip and blend mode need setting.
    if (first == 0) {
        DrawBase();
    } else {
        SDL_RenderSetClipRect(_renderer, &_clip);
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    }
    for (size_t i = first; i < commands.size(); ++i)
        DrawCommandNow(commands[i]);
    // Leaves the clip open, so DrawOverlayText can also draw over the bars.
    SDL_RenderSetClipRect(_renderer, nullptr);
    Prune();
}

// Finds or makes the texture for a sprite, keyed by the sprite's address. The entry holds only a
// weak reference, so caching does not keep a sprite alive. On null, DrawImage goes on without a
// texture and fills the shape with the plain colour.
SdlRenderer::SpriteTexture* SdlRenderer::SpriteTextureFor(const std::shared_ptr<const Sprite>& sprite) {
    if (!sprite || sprite->Width() <= 0 || sprite->Height() <= 0) return nullptr;
    auto it = _sprites.find(sprite.get());
    // A sprite freed and another made at the same address must not reuse the old texture.
    if (it != _sprites.end() && it->second.sprite.lock() == sprite) {
        it->second.used = _frame;
        return &it->second;
    }
    if (it != _sprites.end()) {
        SDL_DestroyTexture(it->second.texture);
        _sprites.erase(it);
    }
    const int w = sprite->Width(), h = sprite->Height();
    const std::vector<uint8_t>& rgba = sprite->Pixels();
    // SDL reads width x height x 4 bytes from this buffer, so a shorter one is refused here
    // instead of being read past its end.
    if (rgba.size() < static_cast<size_t>(w) * static_cast<size_t>(h) * 4) return nullptr;
    SDL_Texture* t = SDL_CreateTexture(_renderer, _spriteFormat, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) {
        Log::Warning(std::string("SdlRenderer >> cannot make a texture for sprite ") + sprite->Name() + ": " +
                     SDL_GetError());
        return nullptr;
    }
    if (_spriteFormat == SDL_PIXELFORMAT_RGBA32) {
        SDL_UpdateTexture(t, nullptr, rgba.data(), w * 4);
    } else {
        // The target format also has four bytes a pixel, so size and row pitch stay the same. The
        // buffer is a member to save an allocation for each sprite.
        _convert.resize(rgba.size());
        SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4, _spriteFormat, _convert.data(), w * 4);
        SDL_UpdateTexture(t, nullptr, _convert.data(), w * 4);
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    // Sprites are drawn scaled (cells shrink with distance, the window scales the canvas).
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    // The recorded tint starts as opaque white because that is the state of a new SDL texture, and
    // Modulate compares against it.
    auto& entry = _sprites[sprite.get()] = {sprite, t, {255, 255, 255, 255}, _frame};
    return &entry;
}

void SdlRenderer::DrawUprightImage(const DrawCommand& cmd, SpriteTexture* sprite, SDL_Color col) {
    const Rect r = cmd.localRect;
    // Opposite corners are enough for an upright rectangle. The y axis flips on the way to the
    // output, so the minimum and the absolute difference below restore a top-left corner and a
    // positive size.
    const Vec2 p0 = _viewport.CanvasToWindow(cmd.matrix.Apply({r.x, r.y}));
    const Vec2 p1 = _viewport.CanvasToWindow(cmd.matrix.Apply({r.x + r.width, r.y + r.height}));
    const SDL_FRect dst{std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::fabs(p1.x - p0.x), std::fabs(p1.y - p0.y)};
    if (!sprite) {
        if (_software) {
            // The software renderer truncates to whole pixels and fills at least one.
            const int x = static_cast<int>(dst.x), y = static_cast<int>(dst.y);
            // A bar 0.6 pixels high truncates to 0 but is still painted one pixel high, so the
            // test uses 1.
            const int w = std::max(static_cast<int>(dst.w), 1), h = std::max(static_cast<int>(dst.h), 1);
            if (OutsideCanvas(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + w),
                              static_cast<float>(y + h)))
                return;
        } else if (OutsideCanvas(dst.x, dst.y, dst.x + dst.w, dst.y + dst.h)) {
            return;
        }
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(_renderer, col.r, col.g, col.b, col.a);
        SDL_RenderFillRectF(_renderer, &dst);
        return;
    }
    if (!_software) {
        if (OutsideCanvas(dst.x, dst.y, dst.x + dst.w, dst.y + dst.h)) return;
        Modulate(sprite->texture, sprite->mod, col);
        SDL_RenderCopyF(_renderer, sprite->texture, nullptr, &dst);
        return;
    }
    // The software renderer truncates the rectangle to whole pixels; decide on the same pixels.
    const SDL_Rect px{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
                      static_cast<int>(dst.h)};
    if (OutsideCanvas(static_cast<float>(px.x), static_cast<float>(px.y), static_cast<float>(px.x + std::max(px.w, 1)),
                      static_cast<float>(px.y + std::max(px.h, 1))))
        return;
    const auto& spriteRef = cmd.sprite;
    // A copy cut by a clip inside the output is stretched by SDL from just the visible part of
    // the sprite, which is not the same as cutting the whole stretched sprite; those stay with SDL.
    const bool uncut =
        (px.x >= _clip.x && px.y >= _clip.y && px.x + px.w <= _clip.x + _clip.w && px.y + px.h <= _clip.y + _clip.h) ||
        (_clip.x == 0 && _clip.y == 0 && _clip.w == _outputWidth && _clip.h == _outputHeight);
    // A sprite already at its drawn size needs no scaled copy. When the cache returns none, the
    // copy at the end lets SDL do the scaling.
    if (_scalingEnabled && uncut && px.w > 0 && px.h > 0 &&
        (px.w != spriteRef->Width() || px.h != spriteRef->Height())) {
        if (ScaledSpriteCache::Entry* scaled = _scaled->Get(spriteRef, px.w, px.h, _frame)) {
            Modulate(scaled->texture, scaled->mod, col);
            SDL_RenderCopy(_renderer, scaled->texture, nullptr, &px);
            return;
        }
    }
    Modulate(sprite->texture, sprite->mod, col);
    SDL_RenderCopyF(_renderer, sprite->texture, nullptr, &dst);
}

void SdlRenderer::DrawImage(const DrawCommand& cmd) {
    SpriteTexture* sprite = SpriteTextureFor(cmd.sprite);
    SDL_Texture* tex = sprite ? sprite->texture : nullptr;
    const SDL_Color col = ToSdl(cmd.color);
    const Rect r = cmd.localRect;
    // A radial fill of 1 or more covers the whole rectangle, so it can take the faster paths for
    // plain images.
    const bool whole = !cmd.radialFill || cmd.fillAmount >= 1.0f;
    if (whole && std::fabs(cmd.matrix.b) < 1e-5f && std::fabs(cmd.matrix.c) < 1e-5f && cmd.matrix.a > 0.0f &&
        cmd.matrix.d > 0.0f) {
        // Upright and unflipped (nearly everything: the stage, the HUD, the cells): a copy or a
        // fill of a rectangle, which every renderer does far faster than textured triangles.
        DrawUprightImage(cmd, sprite, col);
        return;
    }
    // Triangles wholly outside the canvas draw nothing.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (Vec2 c : cmd.Corners()) {
        const Vec2 w = _viewport.CanvasToWindow(c);
        x0 = std::min(x0, w.x);
        y0 = std::min(y0, w.y);
        x1 = std::max(x1, w.x);
        y1 = std::max(y1, w.y);
    }
    if (OutsideCanvas(x0, y0, x1, y1)) return;
    // Vertex colours carry the tint; the texture itself stays unmodulated.
    if (sprite) Modulate(tex, sprite->mod, SDL_Color{255, 255, 255, 255});
    // Maps a point of the local rectangle to a vertex. Texture rows run downwards while local y
    // runs up, so the bottom edge gets v = 1; a rectangle without width or height gets 0 instead
    // of a division by zero.
    auto vertexAt = [&](Vec2 local) {
        const float u = r.width != 0.0f ? (local.x - r.x) / r.width : 0.0f;
        const float v = r.height != 0.0f ? 1.0f - (local.y - r.y) / r.height : 0.0f;
        return Vertex(cmd.matrix.Apply(local), col, u, v);
    };
    _vertices.clear();
    _indices.clear();
    if (whole) {
        // SDL's software rasteriser loses precision in the texture coordinates of large
        // triangles (the two halves of a big quad come out shifted against each other), so a
        // quad larger than kMaxQuadCell output pixels is drawn as a grid of smaller ones. The
        // mapping is affine, so the grid is exact.
        const Vec2 o = _viewport.CanvasToWindow(cmd.matrix.Apply({r.x, r.y}));
        const Vec2 ex = _viewport.CanvasToWindow(cmd.matrix.Apply({r.x + r.width, r.y}));
        const Vec2 ey = _viewport.CanvasToWindow(cmd.matrix.Apply({r.x, r.y + r.height}));
        const float lenX = std::hypot(ex.x - o.x, ex.y - o.y), lenY = std::hypot(ey.x - o.x, ey.y - o.y);
        // An edge 2.5 times kMaxQuadCell long gets 3 cells. The limit of 64 bounds the vertex
        // count, so cells of a huge quad may grow beyond kMaxQuadCell.
        const int nx = std::clamp(static_cast<int>(std::ceil(lenX / kMaxQuadCell)), 1, 64);
        const int ny = std::clamp(static_cast<int>(std::ceil(lenY / kMaxQuadCell)), 1, 64);
        for (int j = 0; j <= ny; ++j)
            for (int i = 0; i <= nx; ++i)
                _vertices.push_back(vertexAt({r.x + r.width * i / nx, r.y + r.height * j / ny}));
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                // Vertices lie row by row, nx + 1 to a row. With nx = 2, the second cell of the
                // first row has a = 1, b = 2, c = 5 and d = 4, which gives the triangles 1, 2, 5
                // and 1, 5, 4.
                const int a = j * (nx + 1) + i, b = a + 1, c = a + nx + 2, d = a + nx + 1;
                _indices.insert(_indices.end(), {a, b, c, a, c, d});
            }
    } else {
        // Radial fill from twelve o'clock, clockwise unless told otherwise: a fan from the
        // centre to the rectangle's edge. The corners the sweep passes are vertices of their own,
        // so each triangle spans one straight stretch of the edge and the shape is exact.
        const Vec2 c{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
        const float hw = r.width * 0.5f, hh = r.height * 0.5f;
        // A quarter fill sweeps 90 degrees; on a square the angles are then 0, 45 and 90, which
        // makes two triangles. A fill of 0 leaves one triangle without area.
        const float sweep = cmd.fillAmount * 2.0f * kPi;
        std::vector<float> angles{0.0f};
        // Angle (clockwise from up) of each corner.
        const float a0 = std::atan2(hw, hh);
        // The corners are listed in rising order because the fan joins neighbouring angles; out of
        // order, the triangles would overlap.
        for (float a : {a0, kPi - a0, kPi + a0, 2.0f * kPi - a0}) {
            if (a > 0.0f && a < sweep) angles.push_back(a);
        }
        angles.push_back(sweep);
        // Anticlockwise is the same fan mirrored in x. The corners lie symmetrically about the
        // vertical, so the same angles serve both directions.
        const float side = cmd.fillClockwise ? 1.0f : -1.0f;
        _vertices.push_back(vertexAt(c));
        for (float a : angles) {
            const float dx = std::sin(a) * side, dy = std::cos(a);
            // Finds how far the ray runs before it meets the nearest edge. An axis the ray hardly
            // moves along is left out to avoid dividing by almost zero. For a square with half
            // size 50 at 45 degrees, t is about 70.7 and the point is the corner 50, 50 from the
            // centre.
            float t = 1e30f;
            if (std::fabs(dx) > 1e-6f) t = std::min(t, hw / std::fabs(dx));
            if (std::fabs(dy) > 1e-6f) t = std::min(t, hh / std::fabs(dy));
            _vertices.push_back(vertexAt({c.x + dx * t, c.y + dy * t}));
        }
        for (int i = 1; i + 1 < static_cast<int>(_vertices.size()); ++i)
            _indices.insert(_indices.end(), {0, i, i + 1});
    }
    SDL_RenderGeometry(_renderer, tex, _vertices.data(), static_cast<int>(_vertices.size()), _indices.data(),
                       static_cast<int>(_indices.size()));
}

// Returns a cached texture of the text in white, or null if it cannot be drawn. Colour is not part
// of the key: callers tint the white pixels, so one texture serves every colour.
const SdlRenderer::TextTexture* SdlRenderer::TextTextureFor(const std::string& text, const std::string& fontName,
                                                            int pixelSize, int wrapPixels, int align) {
    // The separators keep different numbers apart: size 18 with wrap 0 and size 1 with wrap 80
    // would otherwise both start with 180.
    std::string key = std::to_string(pixelSize) + '\x1f' + std::to_string(wrapPixels) + '\x1f' + std::to_string(align) +
                      '\x1f' + fontName + '\x1f' + text;
    auto it = _texts.find(key);
    if (it != _texts.end()) {
        // Marking failures as used too keeps them cached for as long as the text is asked for.
        it->second.used = _frame;
        return it->second.texture ? &it->second : nullptr;
    }
    TextTexture entry;
    entry.used = _frame;
    if (TTF_Font* font = _fonts.FontFor(text, pixelSize, fontName)) {
        // Lines break at the text's own newlines and, given a width, where a line would leave its
        // rectangle, so a long hint stays inside its card.
        int width = 0, height = 0;
        // The width is passed on only when the text is too wide; a wrap length of 0 makes SDL_ttf
        // break at newlines alone.
        const bool wrap =
            wrapPixels > 0 && TTF_SizeUTF8(font, text.c_str(), &width, &height) == 0 && width > wrapPixels;
        TTF_SetFontWrappedAlign(font, align == 1   ? TTF_WRAPPED_ALIGN_LEFT
                                      : align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                                   : TTF_WRAPPED_ALIGN_CENTER);
        SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                        wrap ? static_cast<Uint32>(wrapPixels) : 0);
        if (s) {
            entry.texture = SDL_CreateTextureFromSurface(_renderer, s);
            entry.width = s->w;
            entry.height = s->h;
            SDL_FreeSurface(s);
            if (entry.texture) SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
        }
    }
    // Failures are cached too, so a string no font can draw costs one attempt, not one a frame.
    auto& slot = _texts[std::move(key)] = entry;
    return slot.texture ? &slot : nullptr;
}

void SdlRenderer::DrawText(const DrawCommand& cmd) {
    if (_viewport.scale <= 0.0f) return;
    // Render at the size the text has on the output, so it stays sharp at any window size.
    const float nodeScale = Length({cmd.matrix.c, cmd.matrix.d});
    const float pixels = static_cast<float>(cmd.fontSize) * nodeScale * _viewport.scale;
    // Written as a negation so that NaN is refused too. It also rules out a zero node scale, by
    // which toLocal divides below.
    if (!(pixels >= 1.0f)) return;
    const int pixelSize = std::min(512, static_cast<int>(std::lround(pixels)));
    // The font size is rounded, so the wrap width is corrected by the same ratio. At output scale
    // 0.5 and node scale 1, font size 37 gives 18.5 pixels, rendered at 19; a rectangle 400 wide
    // then wraps at 205 pixels instead of 200.
    const float wrapPixels =
        cmd.localRect.width * nodeScale * _viewport.scale * (static_cast<float>(pixelSize) / pixels);
    const int align = cmd.alignment == TextAlignment::Left ? 1 : cmd.alignment == TextAlignment::Right ? 2 : 0;
    const TextTexture* t =
        TextTextureFor(cmd.text, cmd.font, pixelSize, wrapPixels >= 1.0f ? static_cast<int>(wrapPixels) : 0, align);
    if (!t) return;
    // Texture pixels -> node units.
    const float toLocal = 1.0f / (nodeScale * _viewport.scale) * (pixels / static_cast<float>(pixelSize));
    const float w = static_cast<float>(t->width) * toLocal, h = static_cast<float>(t->height) * toLocal;
    const Rect r = cmd.localRect;
    // Centred unless aligned left or right. Vertically the text is always centred, so one taller
    // than its rectangle sticks out equally above and below.
    float x = r.x + (r.width - w) * 0.5f;
    if (cmd.alignment == TextAlignment::Left) x = r.x;
    if (cmd.alignment == TextAlignment::Right) x = r.x + r.width - w;
    const float y = r.y + (r.height - h) * 0.5f;
    const SDL_Color col = ToSdl(cmd.color);
    // Corners run from the lower left; v is 1 at the bottom because the texture's first row is its
    // top. Going through the matrix lets the text rotate with its node.
    const SDL_Vertex v[4] = {
        Vertex(cmd.matrix.Apply({x, y}), col, 0, 1), Vertex(cmd.matrix.Apply({x + w, y}), col, 1, 1),
        Vertex(cmd.matrix.Apply({x + w, y + h}), col, 1, 0), Vertex(cmd.matrix.Apply({x, y + h}), col, 0, 0)};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(_renderer, t->texture, v, 4, idx, 6);
}

// The points are already canvas positions, so no matrix is applied, and every three of them form
// one triangle without an index list. An empty list keeps the inside-out bounds, which
// OutsideCanvas reports as outside, so nothing is sent to SDL.
void SdlRenderer::DrawPolygon(const DrawCommand& cmd) {
    const SDL_Color col = ToSdl(cmd.color);
    _vertices.clear();
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (Vec2 p : cmd.triangles) {
        _vertices.push_back(Vertex(p, col, 0, 0));
        const SDL_FPoint w = _vertices.back().position;
        x0 = std::min(x0, w.x);
        y0 = std::min(y0, w.y);
        x1 = std::max(x1, w.x);
        y1 = std::max(y1, w.y);
    }
    // A hold body that has run off the canvas draws nothing.
    if (OutsideCanvas(x0, y0, x1, y1)) return;
    SDL_RenderGeometry(_renderer, nullptr, _vertices.data(), static_cast<int>(_vertices.size()), nullptr, 0);
}

// Draws the disc as a fan of 32 triangles of 11.25 degrees each, from a centre and radius given in
// canvas units.
void SdlRenderer::DrawKnob(const DrawCommand& cmd) {
    constexpr int kSegments = 32;
    const SDL_Color col = ToSdl(cmd.color);
    _vertices.clear();
    _indices.clear();
    _vertices.push_back(Vertex(cmd.knobCenter, col, 0, 0));
    // Makes 33 rim points, the last on top of the first, so the final triangle 0, 32, 33 closes
    // the circle without a special case.
    for (int i = 0; i <= kSegments; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / kSegments;
        _vertices.push_back(
            Vertex({cmd.knobCenter.x + std::cos(a) * cmd.knobRadius, cmd.knobCenter.y + std::sin(a) * cmd.knobRadius},
                   col, 0, 0));
    }
    for (int i = 1; i <= kSegments; ++i)
        _indices.insert(_indices.end(), {0, i, i + 1});
    SDL_RenderGeometry(_renderer, nullptr, _vertices.data(), static_cast<int>(_vertices.size()), _indices.data(),
                       static_cast<int>(_indices.size()));
}

// Takes x and y in output pixels from the top left, not canvas units. Call it after Draw, which
// repaints the whole output.
void SdlRenderer::DrawOverlayText(const std::string& text, int x, int y, Color color) {
    const TextTexture* t = TextTextureFor(text, {}, 18);
    if (!t) return;
    SDL_SetTextureColorMod(t->texture, ToSdl(color).r, ToSdl(color).g, ToSdl(color).b);
    SDL_Rect dst{x, y, t->width, t->height};
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 160);
    // The backdrop reaches 4 pixels past the text at the sides and 2 above and below: a 100x20
    // text at 10, 10 gets a box of 108x24 at 6, 8. It is filled before the text is copied, so the
    // text lies on top.
    SDL_Rect back{x - 4, y - 2, t->width + 8, t->height + 4};
    SDL_RenderFillRect(_renderer, &back);
    SDL_RenderCopy(_renderer, t->texture, nullptr, &dst);
    // The texture stays in the shared cache and has no record of its tint, so it is put back to
    // white before another caller gets it.
    SDL_SetTextureColorMod(t->texture, 255, 255, 255);
}

// Runs once the frame's commands are drawn, so no texture goes while a command still needs it.
// Sprite textures go when their sprite has been freed, text textures when unused for more than
// kTextIdleFrames frames.
void SdlRenderer::Prune() {
    if (_scaled) _scaled->Prune(_frame);
    for (auto it = _sprites.begin(); it != _sprites.end();) {
        if (it->second.sprite.expired()) {
            SDL_DestroyTexture(it->second.texture);
            it = _sprites.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = _texts.begin(); it != _texts.end();) {
        if (_frame - it->second.used > kTextIdleFrames) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = _texts.erase(it);
        } else {
            ++it;
        }
    }
    // Caps the cache even when many texts are fresh, as with a readout that changes constantly.
    // The least recently used goes first; if a single frame draws more than the cap, some of its
    // own texts are dropped and made again when next needed.
    while (_texts.size() > kMaxTextTextures) {
        auto oldest = std::min_element(_texts.begin(), _texts.end(),
                                       [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
        if (oldest->second.texture) SDL_DestroyTexture(oldest->second.texture);
        _texts.erase(oldest);
    }
}

} // namespace Quorlin::Platform

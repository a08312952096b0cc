/*
 * Draws small node trees into a surface in memory and checks single pixels of the result. Draw has
 * the builder turn the engine's current nodes into a draw list and gives that to the renderer
 * under test, while At and Lit read the surface. Nodes are placed in canvas units, 1080 by 1920
 * with y up, and pixels are read in window units with y down. On the usual 540 by 960 surface a
 * canvas point (x, y) is therefore pixel (x / 2, (1920 - y) / 2).
 */
#include "platform/backends/sdl/SdlRenderer.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"
#include "platform/engine/RectMask.h"

using namespace Quorlin::Platform;

namespace {

struct Rgb {
    int r, g, b;
};

// Draws into an off-screen surface with SDL's software renderer: no display, no video driver.
class SdlRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Instance().Reset();
        ASSERT_EQ(TTF_Init(), 0);
        Open(540, 960);
    }
    void TearDown() override {
        // Close destroys the renderer with its fonts, which has to happen before SDL_ttf shuts
        // down.
        Close();
        TTF_Quit();
        Engine::Instance().Reset();
    }
    void Open(int w, int h) {
        // Lets a test open a surface of another size over the one from SetUp.
        Close();
        // RGBA32 means the bytes lie in the order r, g, b, a on any machine, and At relies on
        // that.
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(surface, nullptr);
        sdl = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(sdl, nullptr) << SDL_GetError();
        renderer = std::make_unique<SdlRenderer>(sdl);
        renderer->SetBackgroundColor({0, 0, 0, 1});
        renderer->SetBarColor({0.2f, 0.2f, 0.2f, 1});
    }
    void Close() {
        // Torn down in reverse order of creation: the renderer uses the SDL renderer, which draws
        // into the surface. The pointers are cleared so that a second Close does nothing.
        renderer.reset();
        if (sdl) SDL_DestroyRenderer(sdl);
        if (surface) SDL_FreeSurface(surface);
        sdl = nullptr;
        surface = nullptr;
    }
    void Draw() { renderer->Draw(builder.Build()); }
    Rgb At(int x, int y) const {
        // Rows are pitch bytes apart, which may be more than four times the width. The caller
        // keeps x and y inside the surface.
        const auto* p = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
        return {p[0], p[1], p[2]};
    }
    bool Lit(int x, int y) const {
        const Rgb c = At(x, y);
        // Meant for white drawings: half-covered white sums to about 384 and counts, while pure
        // red or blue reaches just 255 and does not.
        return c.r + c.g + c.b > 300;
    }
    static Node* Box(const char* name, Vec2 canvasCentre, Vec2 size) {
        Node* n = Node::Create(name);
        n->SetSize(size);
        // Node positions are relative to the canvas centre, so a box at (540, 960) gets position
        // (0, 0).
        n->SetLocalPosition({canvasCentre.x - 540, canvasCentre.y - 960, 0});
        return n;
    }

    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<SdlRenderer> renderer;
    DrawListBuilder builder;
};

// The tolerance of 3 absorbs rounding in the blending, such as 127 or 128 for one half.
void ExpectColor(Rgb c, Rgb want) {
    EXPECT_NEAR(c.r, want.r, 3);
    EXPECT_NEAR(c.g, want.g, 3);
    EXPECT_NEAR(c.b, want.b, 3);
}

TEST_F(SdlRendererTest, ImageLandsAtItsPlaceWithItsColourAndAlpha) {
    // Canvas (300, 1460), 200x100 -> window centre (150, 230), 100x50 at half scale.
    Box("Red", {300, 1460}, {200, 100})->AddComponent<Image>()->SetColor({1, 0, 0, 1});
    Box("HalfGreen", {800, 400}, {100, 100})->AddComponent<Image>()->SetColor({0, 1, 0, 0.5f});
    Draw();
    ExpectColor(At(150, 230), {255, 0, 0});
    ExpectColor(At(105, 210), {255, 0, 0});
    // The image covers x 100 to 200 and y 205 to 255. This probe at x 205 and the next at y 260
    // lie 5 pixels outside.
    ExpectColor(At(150 + 55, 230), {0, 0, 0});
    ExpectColor(At(150, 230 + 30), {0, 0, 0});
    ExpectColor(At(400, 760), {0, 128, 0});
}

TEST_F(SdlRendererTest, SpriteIsDrawnUprightAndTintedByTheColour) {
    // Top half red, bottom half blue (row 0 is the top of a sprite).
    std::vector<uint8_t> px(4 * 4 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t* p = &px[(y * 4 + x) * 4];
            p[0] = y < 2 ? 255 : 0, p[1] = 0, p[2] = y < 2 ? 0 : 255, p[3] = 255;
        }
    auto* img = Box("Sprite", {540, 960}, {400, 400})->AddComponent<Image>();
    img->SetSprite(std::make_shared<const Sprite>("split", 4, 4, px));
    Draw();
    // The sprite covers rows 380 to 580, so row 420 is in its upper half and row 540 in its lower.
    ExpectColor(At(270, 480 - 60), {255, 0, 0});
    ExpectColor(At(270, 480 + 60), {0, 0, 255});
    img->SetColor({0.5f, 1, 1, 1});
    Draw();
    ExpectColor(At(270, 480 - 60), {128, 0, 0});
    // Two draws with different colours share one texture, so the tint is applied while drawing and
    // not stored in the texture.
    EXPECT_EQ(renderer->CachedSpriteTextures(), 1u);
}

TEST_F(SdlRendererTest, LargeSpriteKeepsItsTextureStraightAcrossBothTriangles) {
    // A full-canvas sprite with one white column at a third of its width: the column must come
    // out as one straight vertical line over the whole height (the software rasteriser used to
    // shift one triangle of a large quad against the other).
    Open(1080, 1920);
    // The surface is as large as the canvas here, so a sprite pixel is a window pixel. The sprite
    // covers rows 110 to 1810, and the probes from 130 to below 1790 stay inside.
    const int w = 1080, h = 1700, column = 360;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = column - 2; x <= column + 2; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = p[1] = p[2] = p[3] = 255;
        }
    }
    auto* img = Box("Big", {540, 960}, {1080, 1700})->AddComponent<Image>();
    img->SetSprite(std::make_shared<const Sprite>("big", w, h, px));
    Draw();
    for (int y = 130; y < 1790; y += 37) {
        // The white strip is 5 pixels wide, x 358 to 362. A shift of 12 pixels or so anywhere
        // along it would fail one of these three checks.
        EXPECT_TRUE(Lit(column, y)) << "row " << y;
        EXPECT_FALSE(Lit(column + 12, y)) << "row " << y;
        EXPECT_FALSE(Lit(column - 12, y)) << "row " << y;
    }
}

TEST_F(SdlRendererTest, RadialFillStartsAtTheTopAndTurnsTheAskedWay) {
    auto* img = Box("Ring", {540, 960}, {400, 400})->AddComponent<Image>();
    img->SetColor({1, 1, 1, 1});
    img->SetType(ImageType::Filled);
    // Window: centre (270, 480), half side 100.
    struct Case {
        const char* name;
        float fill;
        bool clockwise;
        bool topRight, bottomRight, bottomLeft, topLeft;
    };
    const Case cases[] = {
        {"quarter clockwise", 0.25f, true, true, false, false, false},
        {"half clockwise", 0.5f, true, true, true, false, false},
        {"quarter counter-clockwise", 0.25f, false, false, false, false, true},
        {"three quarters clockwise", 0.75f, true, true, true, true, false},
        {"full", 1.0f, true, true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        img->SetFillAmount(c.fill);
        img->SetFillClockwise(c.clockwise);
        Draw();
        // The four probes sit on the diagonals, in the middle of the quarters, well away from the
        // edges where a fill starts or ends.
        EXPECT_EQ(Lit(270 + 60, 480 - 60), c.topRight);
        EXPECT_EQ(Lit(270 + 60, 480 + 60), c.bottomRight);
        EXPECT_EQ(Lit(270 - 60, 480 + 60), c.bottomLeft);
        EXPECT_EQ(Lit(270 - 60, 480 - 60), c.topLeft);
        // The corners are reached: a fill stops at the rectangle, not at an inscribed circle.
        if (c.topRight) {
            // This point is about 137 pixels from the centre, while a circle inside the square
            // would end at 100.
            EXPECT_TRUE(Lit(270 + 97, 480 - 97));
        }
    }
    img->SetFillAmount(0);
    Draw();
    EXPECT_FALSE(Lit(270 + 60, 480 - 60));
}

TEST_F(SdlRendererTest, ConcavePolygonIsFilledWithoutItsNotch) {
    Node* n = Node::Create("Hold");
    n->SetLocalPosition({390 - 540, 810 - 960, 0}); // node origin at canvas (390, 810)
    auto* poly = n->AddComponent<PolygonGraphic>();
    poly->SetColor({0, 0.5f, 1, 1});
    // A U shape: two arms 100 wide and 300 high on a base 100 high. The notch is x 100 to 200
    // above y 100.
    poly->SetPoints({{0, 0}, {300, 0}, {300, 300}, {200, 300}, {200, 100}, {100, 100}, {100, 300}, {0, 300}});
    poly->SetVerticesDirty();
    Draw();
    auto win = [](float cx, float cy) { return std::pair{static_cast<int>(cx * 0.5f), static_cast<int>((1920 - cy) * 0.5f)}; };
    auto [lx, ly] = win(390 + 50, 810 + 200);
    auto [rx, ry] = win(390 + 250, 810 + 200);
    auto [bx, by] = win(390 + 150, 810 + 50);
    // Inside the polygon's bounding box but in the notch. A plain triangle fan from the first
    // point would cover it.
    auto [nx, ny] = win(390 + 150, 810 + 200);
    ExpectColor(At(lx, ly), {0, 128, 255});
    ExpectColor(At(rx, ry), {0, 128, 255});
    ExpectColor(At(bx, by), {0, 128, 255});
    ExpectColor(At(nx, ny), {0, 0, 0});
}

TEST_F(SdlRendererTest, TextsAreDrawnInLatinJapaneseAndKorean) {
    ASSERT_FALSE(renderer->Fonts().Empty()) << "no system font found (scripts/deps installs them)";
    auto* text = Box("Label", {540, 960}, {1000, 200})->AddComponent<Text>();
    text->SetFontSize(80);
    text->SetColor({1, 1, 1, 1});
    for (const char* s : {"PERFECT", "パーフェクト", "퍼펙트"}) {
        SCOPED_TRACE(s);
        text->SetText(s);
        Draw();
        int lit = 0, outside = 0;
        for (int y = 380; y < 580; ++y)
            for (int x = 0; x < 540; ++x) {
                // The text's rectangle in window pixels: 1000 by 200 canvas units around the
                // centre. The scan goes 50 rows beyond it above and below to catch glyphs that
                // spill over.
                const bool inRect = x >= 20 && x < 520 && y >= 430 && y < 530;
                if (Lit(x, y)) (inRect ? lit : outside)++;
            }
        EXPECT_GT(lit, 200);
        EXPECT_EQ(outside, 0);
    }
}

TEST_F(SdlRendererTest, AlignmentMovesTheTextWithinItsRectangle) {
    ASSERT_FALSE(renderer->Fonts().Empty());
    auto* text = Box("Score", {540, 960}, {1000, 200})->AddComponent<Text>();
    text->SetText("1");
    text->SetFontSize(80);
    // Counts lit pixels, not columns, in the given x range over the rectangle's height.
    auto litColumns = [&](int from, int to) {
        int n = 0;
        for (int x = from; x < to; ++x)
            for (int y = 430; y < 530; ++y) n += Lit(x, y);
        return n;
    };
    text->SetAlignment(TextAlignment::Left);
    Draw();
    // The rectangle runs from x 20 to 520, so the two ranges are its first and last 100 pixels,
    // and one narrow digit fits into either.
    EXPECT_GT(litColumns(20, 120), 0);
    EXPECT_EQ(litColumns(420, 520), 0);
    text->SetAlignment(TextAlignment::Right);
    Draw();
    EXPECT_EQ(litColumns(20, 120), 0);
    EXPECT_GT(litColumns(420, 520), 0);
}

TEST_F(SdlRendererTest, BarsAroundTheCanvasStayClear) {
    Open(1000, 960); // canvas 540 wide at x 230..770
    // A blue background makes it plain that the grey in the bars comes from the bar colour, 0.2 *
    // 255 = 51.
    renderer->SetBackgroundColor({0, 0, 0.5f, 1});
    // A full-canvas image, and one sticking out past the canvas's left edge.
    Box("Full", {540, 960}, {1080, 1920})->AddComponent<Image>()->SetColor({1, 1, 1, 1});
    Box("Overhang", {0, 960}, {600, 100})->AddComponent<Image>()->SetColor({1, 0, 0, 1});
    Draw();
    ExpectColor(At(100, 480), {51, 51, 51});
    ExpectColor(At(900, 480), {51, 51, 51});
    // The overhanging image would reach from x 80 to 380. At 225 it is still in the bar and must
    // be hidden; at 235 it is on the canvas and shows red.
    ExpectColor(At(225, 480), {51, 51, 51});
    ExpectColor(At(235, 480), {255, 0, 0});
    ExpectColor(At(500, 100), {255, 255, 255});
}

TEST_F(SdlRendererTest, AMaskClipsItsSubtreeToItsRectangle) {
    // A 400x400 mask at canvas (340..740, 760..1160) -> window (170..370, 380..580); its child
    // is a 1000x1000 red square centred on it.
    Node* mask = Box("Mask", {540, 960}, {400, 400});
    mask->AddComponent<RectMask>();
    Node* big = Node::Create("Big", mask);
    // Unclipped, the child would cover x 20 to 520 and y 230 to 730, so all the probes below would
    // be red without the mask.
    big->SetSize({1000, 1000});
    big->AddComponent<Image>()->SetColor({1, 0, 0, 1});
    Draw();
    ExpectColor(At(270, 480), {255, 0, 0});
    ExpectColor(At(175, 385), {255, 0, 0});
    // The four black probes lie 10 pixels outside the mask, one on each side, so a clip that
    // misses a single edge is noticed.
    ExpectColor(At(160, 480), {0, 0, 0});
    ExpectColor(At(380, 480), {0, 0, 0});
    ExpectColor(At(270, 370), {0, 0, 0});
    ExpectColor(At(270, 590), {0, 0, 0});
}

} // namespace

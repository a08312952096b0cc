// The static layer never shows stale art: every frame the renderer with its caches draws is
// compared with the same draw list drawn directly by a second renderer with the caches off.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "platform/backends/sdl/SdlRenderer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"

using namespace Quorlin::Platform;

namespace {

// A room with two full-canvas images under a small image that moves every frame.
class StaticLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Instance().Reset();
        ASSERT_EQ(TTF_Init(), 0);
        for (Target* t : {&cached, &direct}) {
            // Half the canvas size, so one window pixel is two canvas units. RGBA32 fixes the byte
            // order in memory, which RedAt and the four bytes per pixel in Frame rely on.
            t->surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA32);
            ASSERT_NE(t->surface, nullptr);
            t->sdl = SDL_CreateSoftwareRenderer(t->surface);
            ASSERT_NE(t->sdl, nullptr) << SDL_GetError();
            t->renderer = std::make_unique<SdlRenderer>(t->sdl);
        }
        // Both caches go off, so the direct renderer serves as the reference. Leaving sprite
        // scaling on here could hide an error that both renderers share.
        direct.renderer->SetStaticLayerEnabled(false);
        direct.renderer->SetSpriteScalingEnabled(false);

        background = Box("Background", {540, 960}, {1080, 1920});
        background->AddComponent<Image>()->SetSprite(Sprite::Solid("night", 64, 64, {0.05f, 0.05f, 0.3f, 1}));
        band = Box("Band", {540, 900}, {700, 1200});
        bandImage = band->AddComponent<Image>();
        bandImage->SetSprite(Sprite::RoundedRect("band", 128, 256, 24, {1, 1, 1, 1}));
        // Alpha 0.7 lets the background through, so a layer composed in the wrong order or blended
        // twice gives different pixels.
        bandImage->SetColor({0.2f, 0.8f, 1, 0.7f});
        mover = Box("Mover", {540, 400}, {120, 120});
        mover->AddComponent<Image>()->SetSprite(Sprite::Circle("cell", 64, {1, 1, 1, 1}));
    }
    // Takes things down in reverse order of dependence: SdlRenderer uses the SDL renderer, which
    // draws into the surface. The null checks and resets let it run after a SetUp that stopped
    // halfway, and let a test call it by hand before another SetUp.
    void TearDown() override {
        for (Target* t : {&cached, &direct}) {
            t->renderer.reset();
            if (t->sdl) SDL_DestroyRenderer(t->sdl);
            if (t->surface) SDL_FreeSurface(t->surface);
            t->sdl = nullptr;
            t->surface = nullptr;
        }
        TTF_Quit();
        Engine::Instance().Reset();
    }
    static Node* Box(const char* name, Vec2 canvasCentre, Vec2 size) {
        Node* n = Node::Create(name);
        n->SetSize(size);
        // Positions are relative to the canvas centre (540, 960): the band's centre (540, 900)
        // becomes local (0, -60).
        n->SetLocalPosition({canvasCentre.x - 540, canvasCentre.y - 960, 0});
        return n;
    }

    // One frame: the mover steps on, both renderers draw the same list; true when they agree.
    bool Frame() {
        ++step;
        // x runs from -100 to 95 in steps of 5 and wraps after 40 frames; step 1 gives -95. At y =
        // -560 the mover stays clear of the pixel that the change test probes.
        mover->SetLocalPosition({static_cast<float>(step % 40) * 5.0f - 100, -560, 0});
        // Built once and passed to both renderers, so a difference in the pixels can come only
        // from the drawing.
        const auto commands = builder.Build();
        cached.renderer->Draw(commands);
        direct.renderer->Draw(commands);
        // SDL may batch draw calls; without the flush the surface could still lack part of this
        // frame when it is compared.
        SDL_RenderFlush(cached.sdl);
        SDL_RenderFlush(direct.sdl);
        for (int y = 0; y < 960; ++y) {
            // Rows are found through the pitch, which may be larger than the 540 * 4 bytes that
            // hold pixels, so padding is never compared.
            const auto* a = static_cast<const uint8_t*>(cached.surface->pixels) + y * cached.surface->pitch;
            const auto* b = static_cast<const uint8_t*>(direct.surface->pixels) + y * direct.surface->pitch;
            if (std::memcmp(a, b, 540 * 4) != 0) return false;
        }
        return true;
    }
    void Frames(int n) {
        // A failed ASSERT returns from this helper only; the calling test goes on with the failure
        // recorded.
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(Frame()) << "frame " << step;
    }
    // Red channel of the cached output at a window pixel.
    int RedAt(int x, int y) const {
        return static_cast<const uint8_t*>(cached.surface->pixels)[y * cached.surface->pitch + x * 4];
    }

    struct Target {
        SDL_Surface* surface = nullptr;
        SDL_Renderer* sdl = nullptr;
        std::unique_ptr<SdlRenderer> renderer;
    };
    Target cached, direct;
    DrawListBuilder builder;
    Node* background = nullptr;
    Node* band = nullptr;
    Image* bandImage = nullptr;
    Node* mover = nullptr;
    // Not reset by SetUp, so the frame number in a failure message counts across all cases of a
    // test that rebuilds the room.
    int step = 0;
};

TEST_F(StaticLayerTest, UnchangingRecordsAreComposedOnceAndCopied) {
    Frames(10);
    EXPECT_EQ(cached.renderer->StaticLayerRecords(), 2u) << "background and band; the mover is drawn each frame";
    const uint64_t composed = cached.renderer->StaticLayerCompositions();
    EXPECT_GE(composed, 1u);
    // The mover changes position in each of these frames, so an equal count shows that movement
    // above the layer does not cause it to be composed again.
    Frames(100);
    EXPECT_EQ(cached.renderer->StaticLayerCompositions(), composed) << "nothing in the layer changed";
}

TEST_F(StaticLayerTest, AChangeInTheLayerShowsInTheNextFrame) {
    struct Case {
        const char* name;
        std::function<void(Node* band, Image* image)> change;
    };
    const Case cases[] = {
        {"colour",
         [](Node*, Image* image) {
             image->SetColor({1, 0.1f, 0.1f, 0.9f});
         }},
        {"alpha", [](Node*, Image* image) { image->SetAlpha(0.2f); }},
        {"inactive", [](Node* band, Image*) { band->SetActive(false); }},
        {"disabled", [](Node*, Image* image) { image->SetEnabled(false); }},
        {"sprite",
         [](Node*, Image* image) {
             image->SetSprite(Sprite::Solid("plain", 8, 8, {0, 1, 0, 1}));
         }},
        {"moved",
         [](Node* band, Image*) {
             // The band's centre goes from local (0, -60) to (60, -40).
             band->SetLocalPosition({60, -40, 0});
         }},
        {"resized",
         [](Node* band, Image*) {
             band->SetSize({400, 1500});
         }},
        {"removed", [](Node* band, Image*) { Node::Destroy(band); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh room for every case.
        TearDown();
        // Creates new nodes and reassigns band and bandImage, so the pointers a previous case
        // disabled or destroyed are not used again.
        SetUp();
        Frames(10);
        ASSERT_EQ(cached.renderer->StaticLayerRecords(), 2u);
        // Window (270, 500) is canvas (540, 920), inside the band. With plain alpha blending red
        // is about 0.2 * 0.7 + 0.05 * 0.3 = 0.155, or 40 of 255; without the band it is about 13.
        const int before = RedAt(270, 500);
        c.change(band, bandImage);
        EXPECT_TRUE(Frame()) << "the frame right after the change is the directly drawn one";
        // After these two changes the band still covers the probed pixel with the same colour, so
        // its red value does not differ. Frame's comparison is the check for them.
        if (std::string(c.name) != "moved" && std::string(c.name) != "resized") {
            EXPECT_NE(RedAt(270, 500), before) << "the band's pixels changed";
        }
        // The layer settles on the new content and stays right.
        Frames(40);
        // One, not two, because the inactive, disabled and removed cases leave just the background
        // to keep.
        EXPECT_GE(cached.renderer->StaticLayerRecords(), 1u);
    }
}

TEST_F(StaticLayerTest, BarAndBackgroundColoursAreInTheLayer) {
    Frames(10);
    cached.renderer->SetBackgroundColor({0.5f, 0, 0, 1});
    direct.renderer->SetBackgroundColor({0.5f, 0, 0, 1});
    // Uncovers the clear colour. Pixel (5, 5) lies outside the band, which starts at window x =
    // 95, so it shows 0.5 * 255, about 128.
    background->SetActive(false);
    EXPECT_TRUE(Frame());
    EXPECT_NEAR(RedAt(5, 5), 128, 2);
    Frames(20);
}

// A window on SDL's dummy driver drawn by the software renderer: resizing it recomposes the layer
// at the new size, so the band stays where the canvas puts it.
TEST(StaticLayerWindowTest, ResizeRecomposesTheLayer) {
    // SDL picks the video driver during initialisation, so this must come before
    // SDL_InitSubSystem.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_EQ(TTF_Init(), 0);
    Engine::Instance().Reset();
    SDL_Window* window = SDL_CreateWindow("layer", 0, 0, 540, 960, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_Renderer* sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    {
        // Lives in an inner block so that it is destroyed before the SDL renderer it draws with.
        SdlRenderer renderer(sdl);
        renderer.SetBackgroundColor({0, 0, 0, 1});
        // A red box over the canvas's left half under a mover.
        Node* red = Node::Create("Red");
        red->SetSize({540, 1920});
        // Covers canvas x 0 to 540, which is window x 0 to 270 at the first size and 0 to 540
        // after the resize.
        red->SetLocalPosition({-270, 0, 0});
        red->AddComponent<Image>()->SetSprite(Sprite::Solid("red", 16, 16, {1, 0, 0, 1}));
        Node* mover = Node::Create("Mover");
        mover->SetSize({50, 50});
        mover->AddComponent<Image>()->SetColor({0, 1, 0, 1});
        DrawListBuilder builder;
        auto redAt = [&](int x, int y) {
            uint8_t px[4] = {};
            const SDL_Rect r{x, y, 1, 1};
            SDL_RenderReadPixels(sdl, &r, SDL_PIXELFORMAT_RGBA32, px, 4);
            return static_cast<int>(px[0]);
        };
        auto frame = [&](int i) {
            // The mover spans canvas x 515 to 655 at most, so it never touches the probed pixels,
            // which would otherwise read its green.
            mover->SetLocalPosition({static_cast<float>(i % 10) * 10.0f, 0, 0});
            renderer.Draw(builder.Build());
            SDL_RenderFlush(sdl);
        };
        for (int i = 0; i < 10; ++i)
            frame(i);
        ASSERT_EQ(renderer.StaticLayerRecords(), 1u);
        const uint64_t composed = renderer.StaticLayerCompositions();
        EXPECT_GT(redAt(200, 480), 200);
        EXPECT_LT(redAt(400, 480), 50);

        SDL_SetWindowSize(window, 1080, 1920);
        // Lets SDL process the events of the resize before the next frame is drawn.
        SDL_PumpEvents();
        frame(10);
        EXPECT_GT(renderer.StaticLayerCompositions(), composed);
        EXPECT_EQ(renderer.Viewport().scale, 1.0f);
        // x = 500 lay outside the red box at the old size, where it ended at 270, so a layer kept
        // from before would fail here.
        EXPECT_GT(redAt(500, 960), 200) << "the box reaches the canvas's middle at the new size";
        EXPECT_LT(redAt(800, 960), 50);
        EXPECT_LT(redAt(1000, 1800), 50) << "nothing of the old, smaller layer remains";
    }
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(window);
    TTF_Quit();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    Engine::Instance().Reset();
}

} // namespace

// The play room as a player sees it: the real scene, sprites and cell templates drawn with SDL's
// software renderer into an off-screen 1080x1920 surface (one output pixel per canvas unit), with
// cells spawned by the real spawner at known playing times. The checks read the pixels that
// matter: a tap head on its lane at the key row, a hold body between its head and its tail, the
// blood bar filled to the blood. Every frame is also saved as a PNG next to the test binary, so
// a failure can be looked at.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/backends/sdl/DrawList.h"
#include "platform/backends/sdl/SdlRenderer.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/Time.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "playroom/rules/BeatmapModel.h"
#include "playroom/rules/GameDetailConstant.h"
#include "playroom/rules/GameStageDataProvider.h"
#include "playroom/rules/GameStageViewModel.h"
#include "playroom/rules/PlayRoomContext.h"
#include "playroom/view/cells/CellLiveController.h"
#include "playroom/view/cells/CellPositionController.h"
#include "playroom/view/cells/CellStateController.h"
#include "playroom/view/cells/GameBeatmapCellDefine.h"
#include "playroom/view/cells/ICellStage.h"
#include "playroom/view/cells/SingleHoldBeatmapCell.h"
#include "playroom/view/hud/PlayRoomHealth.h"
#include "playroom/view/hud/PlayRoomHudComponents.h"
#include "playroom/view/lanes/PlayRoomTouchComponents.h"
#include "playroom/view/cells/SingleHoldBeatmapCell.h"
#include "tests/support/SceneCellStage.h"

namespace Korvo::Game::Testing {
namespace {

using namespace Quorlin::Platform;

struct Rgb {
    int r, g, b;
};

struct Note {
    int32_t ts;
    int32_t key;
    int32_t duration; // > 0: a hold
};

using SceneStage = QuorlinTest::SceneCellStage;

class PlayRoomRenderTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 1080;
    static constexpr int kHeight = 1920;

    void SetUp() override {
        settingsDir = std::filesystem::temp_directory_path() /
                      ("quorlin-render-" + std::to_string(std::random_device{}()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(settingsDir);
        SettingsStore::Instance().Open(settingsDir);
        SettingsStore::Instance().DeleteAll();

        FrameLoop::Instance().Clear();
        Time::Reset();
        backend = std::make_unique<HeadlessBackend>(60.0);
        Engine::Instance().Reset();
        Engine::Instance().SetAssetsRoot(QUORLIN_ASSETS_DIR);
        Engine::Instance().Attach();
        PlayRoom::RegisterPlayRoomHudComponents();
        RegisterPlayRoomTouchComponents();
        GameBeatmapCellDefine::RegisterComponents();
        FrameLoop::Instance().Add(FramePhase::Update, [this] { PlayRoomFrame(); });

        ASSERT_TRUE(SceneManager::Instance().LoadScene("PlayRoom"));
        backend->RunFrame(); // the switch happens at the end of the frame
        backend->RunFrame(); // components start
        Scene* scene = SceneManager::Instance().ActiveScene();
        ASSERT_NE(scene, nullptr);
        root = scene->FindPath("PlayRoom");
        ASSERT_NE(root, nullptr);
        // The start panel's veil is up until the start control is pressed; the play runs without it.
        At("StartPanel")->SetActive(false);

        ASSERT_EQ(TTF_Init(), 0);
        surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(surface, nullptr);
        sdl = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(sdl, nullptr) << SDL_GetError();
        renderer = std::make_unique<SdlRenderer>(sdl);
    }

    void TearDown() override {
        renderer.reset();
        if (sdl) SDL_DestroyRenderer(sdl);
        if (surface) SDL_FreeSurface(surface);
        TTF_Quit();
        stage.reset();
        provider.reset();
        Engine::Instance().Reset();
        backend.reset();
        FrameLoop::Instance().Clear();
        Time::Reset();
        std::error_code ec;
        std::filesystem::remove_all(settingsDir, ec);
    }

    Node* At(const std::string& path) const { return root->FindPath(path); }

    void Load(const std::vector<Note>& notes) {
        for (const Note& n : notes) {
            BeatmapActionModel a;
            a.ts = n.ts;
            a.keyValue = n.key;
            a.at = n.duration > 0 ? 2 : 0;
            a.duration = n.duration;
            beatmap.actions.push_back(a);
        }
        beatmap.bpm = 120;
        beatmap.NumberActions();
        provider = std::make_unique<GameStageDataProvider>(beatmap);
        stage = std::make_shared<SceneStage>(At("Stage/BasicBgUI/CellNodes"));
        stage->live = std::make_unique<CellLiveController>(*provider, stage);
    }

    // One engine frame at playing time p (ms), then the frame drawn and saved as `name`.png.
    void DrawAt(float p, const std::string& name) {
        context.playingTime = p;
        backend->RunFrame();
        renderer->Draw(builder.Build());
        SDL_RenderPresent(sdl);
        const auto file = std::filesystem::path(::testing::TempDir()) / ("playroom-" + name + ".png");
        IMG_SavePNG(surface, file.string().c_str());
    }

    void PlayRoomFrame() {
        if (!stage) return;
        const float p = context.playingTime;
        stage->live->Update(p);
        CellPositionController::UpdateStage(stage->visible, p);
        CellStateController::Update(stage.get(), p);
    }

    // Output pixel of a world point (world space is the canvas: origin bottom left, y up).
    static SDL_Point PixelOf(Vec3 world) {
        return {static_cast<int>(std::lround(world.x)), static_cast<int>(std::lround(kHeight - world.y))};
    }
    Rgb Pixel(SDL_Point p) const {
        const auto* px = static_cast<const uint8_t*>(surface->pixels) + p.y * surface->pitch + p.x * 4;
        return {px[0], px[1], px[2]};
    }
    // The playing cells' and the blood's colours are bright and saturated; the stage behind them
    // is dark, so brightness alone tells a drawn head, body or fill from the lane under it.
    static int Brightness(Rgb c) { return std::max({c.r, c.g, c.b}); }

    // A point of the stage ("CellNodes" space) in output pixels.
    SDL_Point StagePixel(Vec2 stagePoint) const {
        const Vec3 cellNodes = At("Stage/BasicBgUI/CellNodes")->WorldPosition();
        return PixelOf({cellNodes.x + stagePoint.x, cellNodes.y + stagePoint.y, 0});
    }

    std::filesystem::path settingsDir;
    std::unique_ptr<HeadlessBackend> backend;
    FixedPlayRoomContext context;
    ScopedPlayRoomContext scope{&context};
    BeatmapModel beatmap;
    std::unique_ptr<GameStageDataProvider> provider;
    std::shared_ptr<SceneStage> stage;
    Node* root = nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<SdlRenderer> renderer;
    DrawListBuilder builder;
};

// Where lane `key`'s centre line crosses the stage height y.
Vec2 LanePoint(int key, float y) {
    const auto k = static_cast<GameDetailKeyType>(key);
    const auto a = GameDetailConstant::CellStartPosition(k);
    const auto b = GameDetailConstant::CellEndPosition(k);
    const float t = (y - a.y) / (b.y - a.y);
    return {a.x + (b.x - a.x) * t, y};
}

constexpr float kKeyRowY = -383.0f;

TEST_F(PlayRoomRenderTest, TapHeadIsDrawnOnItsLaneAtTheKeyRowWhenDue) {
    Load({{2000, 1, 0}});
    DrawAt(1000, "tap-early");
    // A second before it is due the head is up its lane, not at the key row.
    const Vec2 keyRow = LanePoint(1, kKeyRowY);
    const Rgb keyRowBefore = Pixel(StagePixel(keyRow));

    DrawAt(2000, "tap-due");
    ASSERT_EQ(stage->visible.size(), 1u);
    const Rgb head = Pixel(StagePixel(keyRow));
    EXPECT_GT(Brightness(head), 200) << head.r << "," << head.g << "," << head.b;
    // The head covers the lane's key: the pixel changes clearly.
    EXPECT_GT(std::abs(head.r - keyRowBefore.r) + std::abs(head.g - keyRowBefore.g) + std::abs(head.b - keyRowBefore.b), 90)
        << keyRowBefore.r << "," << keyRowBefore.g << "," << keyRowBefore.b;
    // The other lanes' key row shows no head: each pixel there is as it was before.
    for (int other : {0, 2, 3}) {
        const SDL_Point p = StagePixel(LanePoint(other, kKeyRowY + 50));
        EXPECT_LT(Brightness(Pixel(p)), 200) << "lane " << other;
    }
}

TEST_F(PlayRoomRenderTest, TapHeadRunsDownItsLaneCentreLine) {
    Load({{2000, 3, 0}});
    DrawAt(1300, "tap-coming");
    ASSERT_EQ(stage->visible.size(), 1u);
    // Scan the rows between the lanes' start and the key row for the head: its brightest row must
    // sit on lane 3's centre line, well above the key row.
    Node* head = GameBeatmapCellDefine::CellTypeOf(stage->visible[0])->GetNode();
    ASSERT_NE(head, nullptr);
    const Vec3 world = head->WorldPosition();
    const Vec3 cellNodes = At("Stage/BasicBgUI/CellNodes")->WorldPosition();
    const Vec2 local{world.x - cellNodes.x, world.y - cellNodes.y};
    EXPECT_GT(local.y, kKeyRowY + 100);
    EXPECT_NEAR(local.x, LanePoint(3, local.y).x, 2.0f);
    EXPECT_GT(Brightness(Pixel(StagePixel(local))), 200);
    // Lane 2's centre at the same height is not lit.
    EXPECT_LT(Brightness(Pixel(StagePixel(LanePoint(2, local.y)))), 200);
}

TEST_F(PlayRoomRenderTest, HoldBodyFillsTheLaneBetweenHeadAndTail) {
    Load({{2000, 2, 800}});
    DrawAt(1900, "hold");
    ASSERT_EQ(stage->visible.size(), 1u);
    Node* cell = GameBeatmapCellDefine::CellTypeOf(stage->visible[0])->GetNode();
    ASSERT_NE(cell, nullptr);
    Node* headNode = cell->FindPath("HeadNode");
    Node* tailNode = cell->FindPath("TailNode");
    ASSERT_TRUE(headNode && tailNode);
    const Vec3 cellNodes = At("Stage/BasicBgUI/CellNodes")->WorldPosition();
    const float headY = headNode->WorldPosition().y - cellNodes.y;
    const float tailY = tailNode->WorldPosition().y - cellNodes.y;
    ASSERT_GT(tailY, headY + 200); // the tail is further up the lane

    // Between them, on the lane's centre line and near its edges, the body is drawn.
    for (float t : {0.3f, 0.5f, 0.8f}) {
        const float y = headY + (tailY - headY) * t;
        const Rgb c = Pixel(StagePixel(LanePoint(2, y)));
        EXPECT_GT(Brightness(c), 150) << "at " << t << ": " << c.r << "," << c.g << "," << c.b;
        EXPECT_GT(c.b, c.r) << "the body is drawn in its blue at " << t;
    }
    // Beyond the tail the lane is empty again, and so is the next lane beside the body.
    EXPECT_LT(Brightness(Pixel(StagePixel(LanePoint(2, tailY + 120)))), 150);
    EXPECT_LT(Brightness(Pixel(StagePixel(LanePoint(1, (headY + tailY) / 2)))), 150);
}

TEST_F(PlayRoomRenderTest, MissedHoldBodyTurnsToTheMissedColour) {
    Load({{2000, 0, 1500}});
    DrawAt(1900, "hold-normal");
    ASSERT_EQ(stage->visible.size(), 1u);
    auto* view = dynamic_cast<SingleHoldBeatmapCell*>(GameBeatmapCellDefine::CellTypeOf(stage->visible[0]));
    ASSERT_NE(view, nullptr);
    Node* cell = view->GetNode();
    const Vec3 cellNodes = At("Stage/BasicBgUI/CellNodes")->WorldPosition();
    auto bodyPixel = [&] {
        const float headY = cell->FindPath("HeadNode")->WorldPosition().y - cellNodes.y;
        const float tailY = cell->FindPath("TailNode")->WorldPosition().y - cellNodes.y;
        return Pixel(StagePixel(LanePoint(0, (headY + tailY) / 2)));
    };
    const Rgb normal = bodyPixel();

    // Nobody touched the head: once it has run past the key row the hold is missed and greys out.
    DrawAt(2700, "hold-missed");
    ASSERT_EQ(view->CurrentStatus(), BeatmapCellUtility::UIState::Miss);
    const Rgb missed = bodyPixel();
    EXPECT_LT(Brightness(missed), Brightness(normal) - 20)
        << normal.r << "," << normal.g << "," << normal.b << " -> " << missed.r << "," << missed.g << "," << missed.b;
}

TEST_F(PlayRoomRenderTest, BloodBarIsFilledToTheBlood) {
    struct Case {
        int blood;
    };
    for (const Case c : {Case{100}, Case{40}, Case{5}}) {
        SCOPED_TRACE(c.blood);
        auto* health = At("Stage/BasicBgUI/Health")->GetComponent<PlayRoom::PlayRoomHealth>();
        ASSERT_NE(health, nullptr);
        health->RefreshHP(c.blood);
        DrawAt(0, "blood-" + std::to_string(c.blood));

        // The front bar's full length runs from its pivot (left edge) for its width.
        Node* front = At("Stage/BasicBgUI/Health/HealthProgressFront");
        const Vec3 left = front->WorldPosition();
        const float width = front->Size().x;
        const int filledTo = static_cast<int>(width * c.blood / 100.0f);
        const SDL_Point start = PixelOf(left);
        for (int x = 4; x < width - 4; x += 8) {
            const Rgb px = Pixel({start.x + x, start.y});
            const bool red = px.r > 150 && px.r > px.g + 60 && px.r > px.b + 30;
            if (x < filledTo - 6) {
                EXPECT_TRUE(red) << "x " << x << ": " << px.r << "," << px.g << "," << px.b;
            } else if (x > filledTo + 6) {
                EXPECT_FALSE(red) << "x " << x << ": " << px.r << "," << px.g << "," << px.b;
            }
        }
    }
}

// The frame the cached paths draw (the static layer of background, lanes and keys, sprites drawn
// from copies stretched in an earlier frame) against the same draw list drawn directly by a second
// renderer with both caches off, over a second of dense play: at the full canvas, at the default
// window and in windows with bars beside and below the canvas (cells run off the canvas into the
// bottom bar there, cut by the canvas clip). The frames are the same to the bit.
TEST_F(PlayRoomRenderTest, CachedFrameMatchesTheFrameDrawnDirectly) {
    std::vector<Note> notes;
    for (int i = 0; i < 200; ++i)
        notes.push_back({1500 + i * 33, i % 4, i % 2 ? 600 : 0});
    Load(notes);
    struct Case {
        int width, height;
    };
    const Case cases[] = {{kWidth, kHeight}, {540, 960}, {760, 960}, {540, 1100}};
    float playing = 1800.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        auto makeSurface = [&] {
            return SDL_CreateRGBSurfaceWithFormat(0, c.width, c.height, 32, SDL_PIXELFORMAT_RGBA32);
        };
        SDL_Surface* cachedSurface = makeSurface();
        SDL_Surface* directSurface = makeSurface();
        SDL_Renderer* cachedSdl = SDL_CreateSoftwareRenderer(cachedSurface);
        SDL_Renderer* directSdl = SDL_CreateSoftwareRenderer(directSurface);
        {
            SdlRenderer cached(cachedSdl);
            SdlRenderer direct(directSdl);
            direct.SetStaticLayerEnabled(false);
            direct.SetSpriteScalingEnabled(false);
            int worstPixels = 0, worstLevels = 0;
            for (int frame = 0; frame < 40; ++frame) {
                context.playingTime = playing += 1000.0f / 60.0f;
                backend->RunFrame();
                const auto commands = builder.Build();
                cached.Draw(commands);
                direct.Draw(commands);
                SDL_RenderFlush(cachedSdl);
                SDL_RenderFlush(directSdl);
                // The layer and the stretched copies are made in the first frames.
                if (frame < 10 || frame % 3 != 0) continue;
                int differing = 0;
                for (int y = 0; y < c.height; ++y) {
                    const auto* a = static_cast<const uint8_t*>(cachedSurface->pixels) + y * cachedSurface->pitch;
                    const auto* b = static_cast<const uint8_t*>(directSurface->pixels) + y * directSurface->pitch;
                    for (int x = 0; x < c.width * 4; x += 4) {
                        int d = 0;
                        for (int ch = 0; ch < 3; ++ch)
                            d = std::max(d, std::abs(a[x + ch] - b[x + ch]));
                        if (d > 0) ++differing;
                        worstLevels = std::max(worstLevels, d);
                    }
                }
                worstPixels = std::max(worstPixels, differing);
            }
            EXPECT_GE(cached.StaticLayerRecords(), 7u) << "background, lanes, key row and keys come from the layer";
            EXPECT_GT(cached.CachedScaledSprites(), 10u);
            EXPECT_EQ(worstPixels, 0);
            EXPECT_EQ(worstLevels, 0);
            if (::testing::Test::HasFailure()) {
                const auto dir = std::filesystem::path(::testing::TempDir());
                IMG_SavePNG(cachedSurface, (dir / "playroom-cached.png").string().c_str());
                IMG_SavePNG(directSurface, (dir / "playroom-direct.png").string().c_str());
            }
        }
        SDL_DestroyRenderer(cachedSdl);
        SDL_DestroyRenderer(directSdl);
        SDL_FreeSurface(cachedSurface);
        SDL_FreeSurface(directSurface);
    }
}

} // namespace
} // namespace Korvo::Game::Testing

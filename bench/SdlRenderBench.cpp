// A play-room-sized frame on the software renderer: 64 cell images over four lanes, four
// polygon tracks, a text, at the default 540x960 window.
#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include "platform/backends/sdl/SdlRenderer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"

using namespace Quorlin::Platform;

// Builds a fixed scene once and then times only building the draw list and rasterising it; no
// engine frame runs in the loop.
static void BM_SoftwareFrame64Cells(benchmark::State& state) {
    Engine::Instance().Reset();
    TTF_Init();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    {
        SdlRenderer renderer(sdl);
        DrawListBuilder builder;
        auto sprite = Sprite::RoundedRect("cell", 64, 32, 8, {1, 1, 1, 1});
        for (int lane = 0; lane < 4; ++lane) {
            Node* track = Node::Create("Track");
            // Points are counted from the corner of a 1080x1920 canvas; subtracting half its size
            // moves them around the centre.
            track->SetLocalPosition({-540, -960, 0});
            auto* poly = track->AddComponent<PolygonGraphic>();
            const float x = 270.0f * static_cast<float>(lane);
            // Each track is a trapezoid, 270 wide at y = 150 and 130 wide at y = 1900.
            poly->SetPoints({{x, 150}, {x + 270, 150}, {x + 200, 1900}, {x + 70, 1900}});
            poly->SetColor({0.2f, 0.3f, 0.6f, 0.6f});
            for (int i = 0; i < 16; ++i) {
                Node* cell = Node::Create("Cell");
                cell->SetSize({200, 60});
                // x + 135 is the middle of the lane. Rows go from y = 200 to 200 + 110 * 15 = 1850
                // before centring.
                cell->SetLocalPosition({x + 135 - 540, 200.0f + 110.0f * static_cast<float>(i) - 960, 0});
                auto* img = cell->AddComponent<Image>();
                img->SetSprite(sprite);
            }
        }
        Node* label = Node::Create("Combo");
        label->SetSize({600, 120});
        label->AddComponent<Text>()->SetText("128 COMBO");
        for (auto _ : state) {
            renderer.Draw(builder.Build());
            // SDL may queue draw commands; flushing makes their rasterising part of this
            // iteration.
            SDL_RenderFlush(sdl);
            benchmark::DoNotOptimize(surface->pixels);
        }
    }
    // SdlRenderer went out of scope with the block above, before the SDL renderer it uses is
    // destroyed. The surface goes last because that renderer draws into it.
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
    TTF_Quit();
    Engine::Instance().Reset();
}
BENCHMARK(BM_SoftwareFrame64Cells)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

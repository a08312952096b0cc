#pragma once
// Drives the engine on the headless backend's virtual 60 fps clock, with the game's own assets
// and the HUD components registered.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Time.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/Node.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Tween.h"
#include "playroom/view/hud/PlayRoomHudComponents.h"

namespace Korvo::Game::PlayRoom::Testing {

class HudTest : public ::testing::Test {
protected:
    void SetUp() override {
        Quorlin::Platform::FrameLoop::Instance().Clear();
        Quorlin::Platform::Time::Reset();
        _backend = std::make_unique<Quorlin::Platform::HeadlessBackend>(60.0);
        auto& engine = Quorlin::Platform::Engine::Instance();
        engine.Reset();
        engine.SetAssetsRoot(QUORLIN_ASSETS_DIR);
        engine.Attach();
        RegisterPlayRoomHudComponents();
    }
    void TearDown() override {
        Quorlin::Platform::Engine::Instance().Reset();
        Quorlin::Platform::FrameLoop::Instance().Clear();
        _backend.reset();
        Quorlin::Platform::Time::Reset();
    }

    void Frame() { _backend->RunFrame(); }
    // Runs frames until the frame clock has reached t seconds (frame n is at n / 60 s).
    void RunUntil(double t) {
        while (_backend->NextFrame() == 0 || _backend->VirtualSeconds() < t - 1e-9) _backend->RunFrame();
    }
    double Now() const { return _backend->VirtualSeconds(); }

    static std::shared_ptr<const Quorlin::Platform::Sprite> MakeSprite(const std::string& name) {
        return Quorlin::Platform::Sprite::Solid(name, 2, 2, {1, 1, 1, 1});
    }
    static std::string SpriteName(const Quorlin::Platform::Image* image) {
        return image && image->GetSprite() ? image->GetSprite()->Name() : std::string("<none>");
    }

    std::unique_ptr<Quorlin::Platform::HeadlessBackend> _backend;
};

} // namespace Korvo::Game::PlayRoom::Testing

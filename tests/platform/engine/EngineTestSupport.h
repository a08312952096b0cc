#pragma once
// Drives the engine frame by frame on a virtual 60 fps clock, with the layouts of data/.
#include <gtest/gtest.h>

#include "platform/core/FrameLoop.h"
#include "platform/core/Time.h"
#include "platform/engine/Engine.h"

namespace Quorlin::Platform::Testing {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameLoop::Instance().Clear();
        Time::Reset();
        Engine::Instance().Reset();
        Engine::Instance().SetAssetsRoot(QUORLIN_TEST_DATA_DIR);
        Engine::Instance().Attach();
    }
    void TearDown() override {
        Engine::Instance().Reset();
        FrameLoop::Instance().Clear();
        Time::Reset();
    }
    // Runs one frame; frame n has frame time n / 60 s.
    void Frame() {
        ++_frame;
        Time::SetFrame(_frame, static_cast<float>(_frame / 60.0), 1.0f / 60.0f);
        FrameLoop::Instance().RunFrame();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Runs frames until the frame clock reaches t seconds.
    void RunUntil(double t) {
        while (_frame / 60.0 < t - 1e-9) Frame();
    }
    int64_t _frame = 0;
};

} // namespace Quorlin::Platform::Testing

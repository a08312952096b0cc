/*
 * Checks how the 1080 x 1920 canvas is scaled and centred in a window, and how points are
 * converted between the two. Fit yields one scale and two offsets, which the conversions and the
 * hit test then use.
 */
#include "platform/backends/sdl/CanvasViewport.h"

#include <gtest/gtest.h>

using namespace Quorlin::Platform;

namespace {

struct FitCase {
    const char* name;
    float w, h;
    float scale, offsetX, offsetY;
};

TEST(CanvasViewport, FitsThePortraitCanvasWithBarsOnTheSpareSides) {
    // The smaller of the two ratios decides the scale. For 1000 x 960 they are 0.93 and 0.5, so
    // the canvas is 540 wide and the spare 460 is split into bars of 230.
    const FitCase cases[] = {
        {"exact half size", 540, 960, 0.5f, 0, 0},
        {"wide window: pillarbox", 1000, 960, 0.5f, 230, 0},
        {"tall window: letterbox", 540, 1200, 0.5f, 0, 120},
        {"square", 1000, 1000, 1000.0f / 1920.0f, (1000 - 1080 * (1000.0f / 1920.0f)) / 2, 0},
        {"reference size", 1080, 1920, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto v = CanvasViewport::Fit(c.w, c.h);
        EXPECT_FLOAT_EQ(v.scale, c.scale);
        EXPECT_NEAR(v.offsetX, c.offsetX, 1e-3);
        EXPECT_NEAR(v.offsetY, c.offsetY, 1e-3);
    }
}

TEST(CanvasViewport, WindowPointsMapToCanvasWithOriginBottomLeft) {
    const auto v = CanvasViewport::Fit(1000, 960); // canvas at x 230..770
    EXPECT_EQ(v.WindowToCanvas({230, 960}), (Vec2{0, 0}));
    EXPECT_EQ(v.WindowToCanvas({770, 0}), (Vec2{1080, 1920}));
    // Window y runs downward and canvas y upward: x is (500 - 230) / 0.5 = 540, y is (960 - 480) /
    // 0.5 = 960.
    EXPECT_EQ(v.WindowToCanvas({500, 480}), (Vec2{540, 960}));
    // Round trip.
    const Vec2 p{123, 1500};
    const Vec2 back = v.WindowToCanvas(v.CanvasToWindow(p));
    EXPECT_NEAR(back.x, p.x, 1e-3);
    EXPECT_NEAR(back.y, p.y, 1e-3);
    EXPECT_TRUE(v.ContainsWindowPoint({500, 480}));
    EXPECT_FALSE(v.ContainsWindowPoint({100, 480})); // left bar
    EXPECT_FALSE(v.ContainsWindowPoint({900, 480})); // right bar
}

TEST(CanvasViewport, DegenerateWindowHasNoCanvas) {
    for (auto [w, h] : {std::pair{0.0f, 960.0f}, {540.0f, 0.0f}, {-5.0f, -5.0f}}) {
        const auto v = CanvasViewport::Fit(w, h);
        EXPECT_EQ(v.scale, 0.0f);
        EXPECT_FALSE(v.ContainsWindowPoint({0, 0}));
        // With a scale of 0 the conversion cannot divide by it, so a fixed origin is expected.
        EXPECT_EQ(v.WindowToCanvas({10, 10}), (Vec2{0, 0}));
    }
}

} // namespace

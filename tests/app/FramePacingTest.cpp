// The window on the software renderer does not spin: an idle screen runs at the frame cap, with
// the rest of each frame given back to the system. The one test that reads real time; it checks
// only that the run is not far above the cap, which holds on a loaded machine too.
#include <cstdio>

#include "AppTestSupport.h"

namespace QuorlinAppTest {
namespace {

class FramePacingTest : public AppTest {};

TEST_F(FramePacingTest, TheIdleMainListIsPacedToTheCap) {
    const std::string data = DataDir("data");
    // A first run shows the guide once; the next one starts on the main list, which is idle.
    ASSERT_EQ(Run({"--headless", "--autoplay", "--data-dir", data, "--quit-at", "loading"}).status, 0);

    // About one second at the fallback cap of the dummy display (120 frames a second).
    const ProgramResult idle = Run({"--start", "--software", "--data-dir", data, "--frames", "120"});
    ASSERT_EQ(idle.status, 0) << idle.Describe();
    long long frames = 0, drawn = 0;
    double seconds = 0, fps = 0, cap = 0;
    const size_t at = idle.out.find("frames ");
    ASSERT_NE(at, std::string::npos) << idle.Describe();
    ASSERT_EQ(std::sscanf(idle.out.c_str() + at, "frames %lld in %lf s (%lf fps, %lld drawn, cap %lf)", &frames,
                          &seconds, &fps, &drawn, &cap),
              5)
        << idle.Describe();
    EXPECT_EQ(frames, 120);
    EXPECT_GT(cap, 0) << "the software renderer is paced";
    // Spinning, the idle list runs at several hundred frames a second.
    EXPECT_LT(fps, 2 * cap) << idle.Describe();
    // An unchanged picture is not drawn again.
    EXPECT_LT(drawn, frames) << idle.Describe();
}

} // namespace
} // namespace QuorlinAppTest

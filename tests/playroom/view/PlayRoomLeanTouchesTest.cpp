/*
 * Presses, moves and lifts simulated fingers and checks how the tracker turns them into one touch
 * state per lane. Each test changes the fingers on the shared TouchInput, runs a frame, and then
 * reads either the tracker's current status string or the reports collected by the fixture's
 * listener. The lane zones depend on the screen width, so the screen size is set before the
 * tracker is created.
 */
#include "playroom/view/lanes/PlayRoomLeanTouches.h"

#include <vector>

#include "platform/engine/TouchInput.h"
#include "tests/platform/engine/EngineTestSupport.h"

namespace Korvo::Game::Testing {
namespace {

using Quorlin::Platform::Node;
using Quorlin::Platform::TouchInput;
using Quorlin::Platform::Vec2;

// The tracker on a 1080x1920 screen; every report is kept as its four phases.
class PlayRoomLeanTouchesTest : public Quorlin::Platform::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // TouchInput is one shared instance and ZonesFollowTheScreenWidth resizes it, so the size
        // is set anew for each test.
        TouchInput::Instance().SetScreenSize({1080, 1920});
        tracker = Node::Create("Touches")->AddComponent<PlayRoomLeanTouches>();
        // The span is only a view, so its phases are turned into a string at once: '1' for
        // Touching, '0' for any other phase, in lane order.
        tracker->TouchStatusChangedHandler.AddListener([this](std::span<const TouchInfo> infos) {
            std::string s;
            for (const TouchInfo& i : infos)
                s += i.phase == TouchingPhase::Touching ? '1' : '0';
            reports.push_back(s);
        });
    }
    // Empties the list as it returns it, so the next call holds only reports made since this one.
    std::vector<std::string> TakeReports() { return std::exchange(reports, {}); }

    TouchInput& in = TouchInput::Instance();
    PlayRoomLeanTouches* tracker = nullptr;
    std::vector<std::string> reports;
};

TEST_F(PlayRoomLeanTouchesTest, FingersLandInTheLaneOfTheirZone) {
    struct Case {
        Vec2 at;
        const char* status;
    };
    // y grows upwards. The band's top edge lies at 0.8939 of the width, about 965.4 at 1080, so y
    // = 900 is inside it and y = 1000 is above.
    const Case cases[] = {
        {{540, 500}, "0100"}, // on the centre divider: the lower lane wins
        {{540, 100}, "0000"}, // below the band (it starts at 156.5)
        {{100, 900}, "1000"},          {{1079, 900}, "0001"},
        {{0, 0.8939f * 1080}, "1000"}, // top-left corner of the first zone
        {{700, 1000}, "0000"},         // above the band
    };
    for (const Case& c : cases) {
        const int f = in.PressFinger(c.at);
        Frame();
        EXPECT_EQ(tracker->JudgeStatusToString(), c.status) << c.at.x << "," << c.at.y;
        // Without the release and its frame, this finger would still hold its lane in the next
        // case.
        in.ReleaseFinger(f);
        Frame();
    }
}

TEST_F(PlayRoomLeanTouchesTest, SlideAcrossADividerIsOneReport) {
    const int f = in.PressFinger({400, 400});
    Frame();
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"0100"});
    // The move crosses the divider at x = 540 within a single frame, so no "0000" may appear
    // between the two lanes.
    in.MoveFinger(f, {700, 400});
    Frame();
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"0010"}) << "second ended and third touching together";
    Frames(3);
    EXPECT_TRUE(TakeReports().empty()) << "only changes are reported";
}

TEST_F(PlayRoomLeanTouchesTest, FingersOnOneLaneCountAsOneTouch) {
    const int a = in.PressFinger({300, 400});
    const int b = in.PressFinger({350, 600});
    Frame();
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"0100"});
    // The second finger still holds the lane, so its state is unchanged and nothing is reported
    // until that finger lifts too.
    in.ReleaseFinger(a);
    Frame();
    EXPECT_TRUE(TakeReports().empty());
    in.ReleaseFinger(b);
    Frame();
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"0000"});
}

TEST_F(PlayRoomLeanTouchesTest, ZonesFollowTheScreenWidth) {
    in.SetScreenSize({720, 1280});
    // (400, 500) is in the second lane at 1080 wide but in the third at 720 (0.5·W = 360).
    in.PressFinger({400, 500});
    Frame();
    EXPECT_EQ(tracker->JudgeStatusToString(), "0010");
    EXPECT_EQ(tracker->PointsForKeyType(GameDetailKeyType::Third)[0].x, 360.0f);
}

TEST_F(PlayRoomLeanTouchesTest, DisabledTrackerReportsNothing) {
    tracker->SetEnabled(false);
    // The finger goes down while the tracker is off and stays down, so the first frame after
    // enabling has to report it as a change.
    in.PressFinger({300, 400});
    Frames(2);
    EXPECT_TRUE(reports.empty());
    tracker->SetEnabled(true);
    Frame();
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"0100"});
}

} // namespace
} // namespace Korvo::Game::Testing

/*
 * Presses simulated fingers on lane buttons, or calls the notification methods by button name, and
 * checks what PlayRoomTouches reports to its listener. A press on a button, a lift and a disabled
 * button become began, ended and cancelled notifications, which the component turns into a lane
 * and a phase, passing on changes only. Finger input is handled during a frame, so tests call
 * Frame() before reading reports, while direct calls and disabling a button report at once.
 */
#include "playroom/view/lanes/PlayRoomTouches.h"

#include <vector>

#include "platform/core/Log.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/TouchInput.h"
#include "tests/platform/engine/EngineTestSupport.h"

namespace Korvo::Game::Testing {
namespace {

using Quorlin::Platform::Image;
using Quorlin::Platform::LogCapture;
using Quorlin::Platform::Node;
using Quorlin::Platform::Sprite;
using Quorlin::Platform::TouchInput;

// Four round lane buttons of 100 px side by side from (0, 0); reports kept as "lane:phase".
class PlayRoomTouchesTest : public Quorlin::Platform::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Node* root = Node::Create("Keys");
        root->SetAnchors({0, 0}, {1, 1}); // the whole screen
        // Notifications carry these names and JudgingStr matches them exactly, so the spelling
        // "ForthButton" has to stay as it is in both places.
        const char* names[] = {"FirstButton", "SecondButton", "ThirdButton", "ForthButton"};
        PlayRoomTouchButton* buttons[4];
        for (int i = 0; i < 4; ++i) {
            Node* n = Node::Create(names[i], root);
            // With anchors and pivot at the lower left, a button's position is its corner in
            // screen pixels: the second covers x from 100 to 200 and has its centre at (150, 50).
            n->SetAnchors({0, 0}, {0, 0});
            n->SetPivot({0, 0});
            n->SetSize({100, 100});
            n->SetLocalPosition({100.0f * i, 0, 0});
            images[i] = n->AddComponent<Image>();
            images[i]->SetSprite(Sprite::Circle("lane-key", 100, {1, 1, 1, 1}));
            buttons[i] = n->AddComponent<PlayRoomTouchButton>();
        }
        touches = Node::Create("Touches")->AddComponent<PlayRoomTouches>();
        touches->firstButton = buttons[0];
        touches->secondButton = buttons[1];
        touches->thirdButton = buttons[2];
        touches->forthButton = buttons[3];
        touches->TouchStatusChangedHandler.AddListener([this](const TouchInfo& i) {
            // Any phase other than Touching is written as "up", so an ended and a cancelled touch
            // look the same in the reports.
            reports.push_back(std::to_string(ToInt(i.key)) + (i.phase == TouchingPhase::Touching ? ":down" : ":up"));
        });
        Frame(); // Start
    }
    // Empties the list as it returns it, so each check sees only what was reported since the last
    // one.
    std::vector<std::string> TakeReports() { return std::exchange(reports, {}); }

    TouchInput& in = TouchInput::Instance();
    Image* images[4] = {};
    PlayRoomTouches* touches = nullptr;
    std::vector<std::string> reports;
};

TEST_F(PlayRoomTouchesTest, ButtonsTakeTouchesOnlyOnTheirDrawnPixels) {
    for (Image* image : images)
        EXPECT_FLOAT_EQ(image->AlphaHitTestMinimumThreshold(), 0.01f);
    // The point is inside the button's square but about 68 px from its centre at (150, 50), beyond
    // the circle's radius of 50.
    const int corner = in.PressFinger({102, 2}); // transparent corner of the second key
    Frame();
    EXPECT_TRUE(reports.empty());
    in.ReleaseFinger(corner);
    const int f = in.PressFinger({150, 50});
    Frame();
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"1:down"});
    in.MoveFinger(f, {900, 900});
    in.ReleaseFinger(f);
    Frame();
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"1:up"}) << "a finger lifted elsewhere still releases";
}

TEST_F(PlayRoomTouchesTest, NotificationsAreLoggedAndOnlyPhaseChangesReported) {
    LogCapture log;
    touches->OnReceivedTouchedBegan("ThirdButton");
    touches->OnReceivedTouchedBegan("ThirdButton");
    touches->OnReceivedTouchedEnded("ThirdButton");
    touches->OnReceivedTouchedCanceled("ThirdButton");
    // A name that belongs to no lane is still logged but gives no report. The repeated began and
    // the cancel after the end also reach only the log, since the lane's phase does not change.
    touches->OnReceivedTouchedBegan("Other");
    EXPECT_EQ(TakeReports(), (std::vector<std::string>{"2:down", "2:up"}));
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"ThirdButtonOnReceivedTouchedBegan", "ThirdButtonOnReceivedTouchedBegan",
                                        "ThirdButtonOnReceivedTouchedEnded", "ThirdButtonOnReceivedTouchedCanceled",
                                        "OtherOnReceivedTouchedBegan"}));
    EXPECT_EQ(touches->thirdButtonTouchingStatus.phase, TouchingPhase::Ended);
}

TEST_F(PlayRoomTouchesTest, ButtonDisabledUnderAFingerCancelsItsLane) {
    LogCapture log;
    in.PressFinger({350, 50});
    Frame();
    // No frame follows: the cancel has to arrive while the node is being switched off, or the lane
    // would stay pressed.
    images[3]->GetNode()->SetActive(false);
    EXPECT_EQ(TakeReports(), (std::vector<std::string>{"3:down", "3:up"}));
    EXPECT_TRUE(log.Contains("ForthButtonOnReceivedTouchedCanceled"));
}

TEST(PlayRoomTouchesNames, JudgingStrKnowsTheFourButtons) {
    EXPECT_EQ(PlayRoomTouches::JudgingStr("FirstButton"), GameDetailKeyType::First);
    EXPECT_EQ(PlayRoomTouches::JudgingStr("SecondButton"), GameDetailKeyType::Second);
    EXPECT_EQ(PlayRoomTouches::JudgingStr("ThirdButton"), GameDetailKeyType::Third);
    EXPECT_EQ(PlayRoomTouches::JudgingStr("ForthButton"), GameDetailKeyType::Forth);
    EXPECT_EQ(PlayRoomTouches::JudgingStr("FourthButton"), std::nullopt);
    EXPECT_EQ(PlayRoomTouches::JudgingStr("firstbutton"), std::nullopt);
}

} // namespace
} // namespace Korvo::Game::Testing

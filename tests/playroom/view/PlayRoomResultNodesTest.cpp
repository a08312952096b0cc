/*
 * Runs judgements through the result display and checks the combo digits, the grade badge, their
 * animations and the vibration. The fixture wires five digit slots, the sprite lists and a fake
 * haptics object into the component, then runs one frame to start it. A test calls UpdateResult,
 * moves the virtual clock with RunUntil, and reads sprites, positions, scale and opacity at chosen
 * moments. Since the digits also react to the time since the previous judgement, the waits between
 * calls are part of what is tested.
 */
#include "playroom/view/hud/PlayRoomResultNodes.h"

#include <gmock/gmock.h>

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/engine/LayoutGroup.h"
#include "tests/playroom/view/HudTestSupport.h"

namespace Korvo::Game::PlayRoom::Testing {
namespace {

using namespace Quorlin::Platform;

// Stands in for the device's vibration. The switch can be flipped in mid-test, and the requested
// lengths are kept in call order, so both their number and their values can be checked.
class FakeHaptics : public IPlayRoomHaptics {
public:
    bool on = true;
    std::vector<int> vibrations;
    bool NeedVibrate() const override { return on; }
    void Vibrate(int ms) override { vibrations.push_back(ms); }
};

// A judgement display with five digit slots, digits named "d0".."d9", badges named after the
// grade and a blank digit "blank".
class ResultNodesTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        root = Node::Create("ResultNodes");
        layout = Node::Create("NumberLayout", root);
        // The width is exactly five slots of 62, which is what the centring offsets in the tests
        // are worked out from.
        layout->SetSize({310, 84});
        layout->AddComponent<LayoutGroup>();
        nodes = root->AddComponent<PlayRoomResultNodes>();
        for (int i = 0; i < 5; ++i) {
            Node* slot = Node::Create("Num" + std::to_string(i), layout);
            slot->SetSize({62, 84});
            nodes->numberImages.emplace_back(slot->AddComponent<Image>());
        }
        Node* badge = Node::Create("ResultImage", root);
        nodes->resultImage = badge->AddComponent<Image>();
        nodes->numberLayout = layout;
        // Position matters in both lists: digit d sits at index d, and the badges run from the
        // best grade to the fallback "other".
        for (int d = 0; d < 10; ++d) nodes->numberSprites.push_back(MakeSprite("d" + std::to_string(d)));
        for (const char* n : {"perfect", "great", "good", "miss", "other"}) nodes->resultSprites.push_back(MakeSprite(n));
        nodes->emptySprite = MakeSprite("blank");
        nodes->SetHaptics(haptics);
        // The slots, sprites and haptics are all assigned before this frame, so the component
        // starts fully wired.
        Frame(); // Start
    }

    Image* Slot(int i) const { return nodes->numberImages[static_cast<size_t>(i)].Get(); }
    float SlotY(int i) const { return Slot(i)->GetNode()->LocalPosition().y; }
    std::vector<std::string> SlotSprites() const {
        std::vector<std::string> out;
        for (int i = 0; i < 5; ++i) out.push_back(SpriteName(Slot(i)));
        return out;
    }
    Node* Badge() const { return nodes->resultImage->GetNode(); }

    Node* root = nullptr;
    Node* layout = nullptr;
    PlayRoomResultNodes* nodes = nullptr;
    std::shared_ptr<FakeHaptics> haptics = std::make_shared<FakeHaptics>();
};

TEST_F(ResultNodesTest, StartPutsTheDigitsAtRestAndHidesTheBadge) {
    // This is the resting place for a single digit: four of the five slots are unused, and 4 * 62
    // / 2 = 124.
    EXPECT_FLOAT_EQ(layout->LocalPosition().x, 124.0f);
    EXPECT_FLOAT_EQ(layout->LocalPosition().y, 50.0f);
    EXPECT_TRUE(layout->ActiveSelf());
    EXPECT_FALSE(Badge()->ActiveSelf());
}

TEST_F(ResultNodesTest, DigitsStayCentredWhateverTheirCount) {
    struct Case {
        int combo;
        float x;
        std::vector<std::string> sprites;
    };
    // x moves the group right by half the width of the unused slots: two digits leave three, so 3
    // * 62 / 2 = 93, and five digits leave none, so 0. An empty string marks a slot that the loop
    // does not check.
    const Case cases[] = {
        {1, 124, {"d1", "", "", "", ""}},
        {10, 93, {"d1", "d0", "", "", ""}},
        {100, 62, {"d1", "d0", "d0", "", ""}},
        {305, 62, {"d3", "d0", "d5", "", ""}},
        {12345, 0, {"d1", "d2", "d3", "d4", "d5"}},
    };
    for (const Case& c : cases) {
        nodes->UpdateResult(InnerHitResult::Great, c.combo);
        EXPECT_FLOAT_EQ(layout->LocalPosition().x, c.x) << c.combo;
        EXPECT_FLOAT_EQ(layout->LocalPosition().y, 50.0f) << c.combo;
        const auto shown = SlotSprites();
        for (size_t i = 0; i < c.sprites.size(); ++i) {
            if (!c.sprites[i].empty()) {
                EXPECT_EQ(shown[i], c.sprites[i]) << c.combo << " slot " << i;
            }
        }
        // Spaces the judgements out, since a quick follow-up animates the digits differently.
        RunUntil(Now() + 0.5);
    }
}

TEST_F(ResultNodesTest, BadgeSpriteFollowsTheGrade) {
    // None and a value outside the listed grades, here 9, both fall back to the last badge.
    const std::pair<InnerHitResult, const char*> cases[] = {
        {InnerHitResult::Perfect, "perfect"}, {InnerHitResult::Great, "great"}, {InnerHitResult::Good, "good"},
        {InnerHitResult::Miss, "miss"}, {InnerHitResult::None, "other"}, {static_cast<InnerHitResult>(9), "other"}};
    for (auto [grade, name] : cases) EXPECT_EQ(nodes->SpriteFor(grade)->Name(), name);
    nodes->UpdateResult(InnerHitResult::Good, 3);
    EXPECT_EQ(SpriteName(nodes->resultImage.Get()), "good");
    EXPECT_TRUE(Badge()->ActiveSelf());
}

TEST_F(ResultNodesTest, NoneChangesNothing) {
    // The combo of 7 that comes with None must not be stored either.
    nodes->UpdateResult(InnerHitResult::None, 7);
    EXPECT_EQ(nodes->CurrentCombo(), 0);
    EXPECT_FALSE(Badge()->ActiveSelf());
    EXPECT_TRUE(haptics->vibrations.empty());
}

TEST_F(ResultNodesTest, BadgePopsHoldsThenFades) {
    RunUntil(1.0);
    const double t0 = Now();
    // The badge starts at half size and is full size after 0.2 s. The fade fits a start at 0.7 s
    // and a length of 0.4 s: at 0.9 s it is (0.9 - 0.7) / 0.4 = half done. One frame at 60 fps
    // changes the opacity by about 0.04, hence the tolerance of 0.05.
    nodes->UpdateResult(InnerHitResult::Perfect, 1);
    Image* badge = nodes->resultImage.Get();
    EXPECT_FLOAT_EQ(Badge()->LocalScale().x, 0.5f);
    EXPECT_FLOAT_EQ(Badge()->LocalPosition().y, -58.5f);
    RunUntil(t0 + 0.2);
    EXPECT_FLOAT_EQ(Badge()->LocalScale().x, 1.0f);
    RunUntil(t0 + 0.65);
    EXPECT_FLOAT_EQ(badge->Alpha(), 1.0f);
    RunUntil(t0 + 0.9);
    EXPECT_NEAR(badge->Alpha(), 0.5f, 0.05f);
    RunUntil(t0 + 1.1);
    EXPECT_NEAR(badge->Alpha(), 0.0f, 1e-4f);
}

TEST_F(ResultNodesTest, MissHidesAndBlanksTheDigitsAndTheNextHitShowsOneAgain) {
    nodes->UpdateResult(InnerHitResult::Perfect, 42);
    RunUntil(Now() + 0.5);
    // A miss hides the whole digit group and also blanks each slot, so that the old 42 cannot show
    // through when the group comes back.
    nodes->UpdateResult(InnerHitResult::Miss, 0);
    EXPECT_FALSE(layout->ActiveSelf());
    EXPECT_EQ(SlotSprites(), std::vector<std::string>(5, "blank"));
    EXPECT_EQ(SpriteName(nodes->resultImage.Get()), "miss");
    EXPECT_TRUE(Badge()->ActiveSelf());

    RunUntil(Now() + 0.5);
    nodes->UpdateResult(InnerHitResult::Good, 1);
    EXPECT_TRUE(layout->ActiveSelf());
    // Only the first slot gets a digit; the other four keep the blank from the miss.
    EXPECT_EQ(SlotSprites(), (std::vector<std::string>{"d1", "blank", "blank", "blank", "blank"}));
    EXPECT_FLOAT_EQ(layout->LocalPosition().x, 124.0f);
    EXPECT_FLOAT_EQ(Slot(0)->Alpha(), 1.0f);
}

// After a miss the slots come back from hiding: a quick follow-up starts them higher and
// rises faster than a slow one.
TEST_F(ResultNodesTest, RapidJudgementsStartHigherAndRiseFaster) {
    struct Case {
        double gap;
        float startY;
        double riseTime;
    };
    // Both cases end at y = 60. The quick one starts at 30 and gets there in 0.1 s, the slow one
    // starts at 0 and needs 0.2 s.
    for (const Case c : {Case{0.05, 30.0f, 0.1}, Case{0.5, 0.0f, 0.2}}) {
        // Two seconds outlast the previous case's animation, which is over after 1.1 s, so only
        // the gap between the miss and the hit counts.
        RunUntil(Now() + 2.0);
        nodes->UpdateResult(InnerHitResult::Miss, 0);
        RunUntil(Now() + c.gap);
        const double t0 = Now();
        nodes->UpdateResult(InnerHitResult::Perfect, 1);
        EXPECT_FLOAT_EQ(SlotY(0), c.startY) << c.gap;
        // Shortly before the end the slot must be on its way, which rules out a jump straight to
        // 60.
        RunUntil(t0 + c.riseTime - 0.05);
        EXPECT_GT(SlotY(0), c.startY) << c.gap;
        EXPECT_LT(SlotY(0), 60.0f) << c.gap;
        RunUntil(t0 + c.riseTime);
        EXPECT_FLOAT_EQ(SlotY(0), 60.0f) << c.gap;
        // Held at full opacity until 0.7 s after the judgement, gone 0.4 s later.
        RunUntil(t0 + 0.68);
        EXPECT_FLOAT_EQ(Slot(0)->Alpha(), 1.0f) << c.gap;
        RunUntil(t0 + 1.1);
        EXPECT_NEAR(Slot(0)->Alpha(), 0.0f, 1e-4f) << c.gap;
    }
}

// A new judgement replaces the digit animation: the fade of the previous one must not carry on
// underneath it.
TEST_F(ResultNodesTest, ANewJudgementRestartsTheDigitAnimation) {
    nodes->UpdateResult(InnerHitResult::Perfect, 1);
    RunUntil(Now() + 0.9); // half way through the first fade
    const double t1 = Now();
    const float alphaAtJudgement = Slot(0)->Alpha();
    nodes->UpdateResult(InnerHitResult::Perfect, 2);
    RunUntil(t1 + 0.15);
    // Had the first fade carried on, it would be 1.05 s old here and its opacity down to about
    // 0.13, well below the half seen at t1.
    EXPECT_GE(Slot(0)->Alpha(), alphaAtJudgement);
    RunUntil(t1 + 0.7);
    EXPECT_FLOAT_EQ(Slot(0)->Alpha(), 1.0f);
    EXPECT_EQ(SpriteName(Slot(0)), "d2");
}

TEST_F(ResultNodesTest, CombosLongerThanTheSlotsShowTheLeadingDigitsAndWarnPerExtraDigit) {
    LogCapture log;
    nodes->UpdateResult(InnerHitResult::Perfect, 1234567);
    EXPECT_EQ(SlotSprites(), (std::vector<std::string>{"d1", "d2", "d3", "d4", "d5"}));
    // Seven digits and five slots leave two digits over, and each of them logs the warning once.
    EXPECT_EQ(std::count(log.Lines().begin(), log.Lines().end(), "warning here  over 99999"), 2);
}

TEST_F(ResultNodesTest, VibratesOnHitsOnlyWhenSwitchedOn) {
    nodes->UpdateResult(InnerHitResult::Perfect, 1);
    nodes->UpdateResult(InnerHitResult::Miss, 0);
    // The hit asks for 20 ms and the miss for nothing. With the switch off below, the count has to
    // stay at one.
    EXPECT_EQ(haptics->vibrations, std::vector<int>{20});
    haptics->on = false;
    nodes->UpdateResult(InnerHitResult::Good, 1);
    EXPECT_EQ(haptics->vibrations.size(), 1u);
}

TEST_F(ResultNodesTest, MissingSpritesLeaveSlotsBlankInsteadOfFailing) {
    // Only d0 to d2 remain, so of 29 the 2 still has its sprite and the 9 falls back to the blank
    // one.
    nodes->numberSprites.resize(3); // a layout that lists too few digits
    nodes->resultSprites.clear();
    nodes->UpdateResult(InnerHitResult::Perfect, 29);
    EXPECT_EQ(SpriteName(Slot(0)), "d2");
    EXPECT_EQ(SpriteName(Slot(1)), "blank");
    // With no badges listed the lookup gives null, and the judgement above must get through with
    // that.
    EXPECT_EQ(nodes->SpriteFor(InnerHitResult::Perfect), nullptr);
}

} // namespace
} // namespace Korvo::Game::PlayRoom::Testing

/*
 * Feeds hit points and stage maxima to a health bar and checks what it draws. The fixture builds a
 * small bar by hand; the tests push values in through RefreshHP or RefreshStageMetaModel and read
 * them back from the label's text and the horizontal scale of the fill. Whether a frame runs
 * before the first value matters, because that frame starts the component.
 */
#include "playroom/view/hud/PlayRoomHealth.h"

#include <cmath>

#include "content/records/StageMetaModel.h"
#include "tests/playroom/view/HudTestSupport.h"

namespace Korvo::Game::PlayRoom::Testing {
namespace {

using namespace Quorlin::Platform;

// The bar's label and fill sit under a frame, as in the scene.
class HealthTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        // Nothing hands the component its label or fill, so both have to be in the tree under the
        // bar when it starts.
        Node* bar = Node::Create("Health");
        Node* frame = Node::Create("Frame", bar);
        label = Node::Create("HPCountLabel", bar)->AddComponent<Text>();
        fill = Node::Create("HealthProgressFront", frame);
        health = bar->AddComponent<PlayRoomHealth>();
    }
    std::string Label() const { return label->String(); }
    float Fill() const { return fill->LocalScale().x; }

    static StageMetaModel Stage(int hp) {
        StageMetaModel m;
        m.hp = hp;
        return m;
    }

    Text* label = nullptr;
    Node* fill = nullptr;
    PlayRoomHealth* health = nullptr;
};

TEST_F(HealthTest, StartsFullAtTheDefaultMaximum) {
    EXPECT_EQ(health->hpValue, 1);
    Frame();
    EXPECT_EQ(Label(), "100/100");
    EXPECT_FLOAT_EQ(Fill(), 1.0f);
    EXPECT_EQ(PlayRoomHealth::Config::DefaultConfig().maxHP, 100);
}

TEST_F(HealthTest, MirrorsTheBloodItIsGiven) {
    Frame();
    struct Case {
        int hp;
        const char* label;
        float fill;
    };
    // The label shows the number as given, while the fill is held to 0..1: 130 of 100 reads
    // "130/100" with a fill of 1, and -4 reads "-4/100" with a fill of 0.
    for (const Case c : {Case{37, "37/100", 0.37f}, Case{0, "0/100", 0.0f}, Case{100, "100/100", 1.0f},
                         Case{130, "130/100", 1.0f}, Case{-4, "-4/100", 0.0f}}) {
        health->RefreshHP(c.hp);
        EXPECT_EQ(Label(), c.label);
        EXPECT_FLOAT_EQ(Fill(), c.fill) << c.hp;
        // The bar shrinks along x only; a changed y would make it thinner as well.
        EXPECT_FLOAT_EQ(fill->LocalScale().y, 1.0f);
    }
}

TEST_F(HealthTest, AStageMaximumCapsTheBlood) {
    Frame();
    // The blood stands at 100 here, so a maximum of 5 pulls it down to 5. The later maximum of 120
    // does not refill it.
    health->RefreshStageMetaModel(Stage(5));
    EXPECT_EQ(Label(), "5/5");
    EXPECT_FLOAT_EQ(Fill(), 1.0f);
    health->RefreshStageMetaModel(Stage(120)); // more room, same blood
    EXPECT_EQ(Label(), "5/120");
}

TEST_F(HealthTest, AStageWithoutBloodShowsAnEmptyBarNotGarbage) {
    Frame();
    // Dividing 0 by 0 in floats gives NaN, which would end up in the node's scale, so a maximum of
    // 0 has to give a fill of 0.
    health->RefreshStageMetaModel(Stage(0));
    EXPECT_EQ(Label(), "0/0");
    EXPECT_FLOAT_EQ(Fill(), 0.0f);
    EXPECT_FALSE(std::isnan(Fill()));
}

// The controller sets the bar up in its own Start, which can run before the bar's.
TEST_F(HealthTest, WhatArrivesBeforeTheFirstFrameSurvivesStarting) {
    // No frame has run yet. The bar starts full at 120, so starting must neither restore the
    // default 100 nor keep the blood at 100 of 120.
    health->RefreshStageMetaModel(Stage(120));
    Frame();
    EXPECT_EQ(Label(), "120/120");
    health->RefreshHP(40);
    EXPECT_EQ(Label(), "40/120");
}

} // namespace
} // namespace Korvo::Game::PlayRoom::Testing

#include "playroom/view/cells/CellPositionController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "playroom/rules/PlayRoomContext.h"
#include "playroom/view/cells/BeatmapCellConstant.h"
#include "playroom/view/cells/CellStateController.h"
#include "playroom/view/lanes/GameUtilities.h"

using namespace Korvo::Game;

namespace {

// A view whose node keeps only whole units of height, to show that the scale follows the height
// the node actually took rather than the one it was given.
class FakeCellView : public ICellPlacementTarget {
public:
    FakeCellView(int key, float ts, bool hasView = true, bool snapY = false)
        : key(key), ts(ts), hasView(hasView), snapY(snapY) {}

    bool HasCellView() const override { return hasView; }
    int CellKey() const override { return key; }
    float CellTimestamp() const override { return ts; }
    void SetLocalPosition(LocalPosition3 p) override {
        if (snapY) p.y = std::round(p.y);
        position = p;
        ++moves;
    }
    LocalPosition3 GetLocalPosition() const override { return position; }
    void RefreshScalePercentage(float s) override { scale = s; }

    int key;
    float ts;
    bool hasView;
    bool snapY;
    LocalPosition3 position{1, 2, 3};
    float scale = -1.0f;
    int moves = 0;
};

class CellMovement : public ::testing::Test {
protected:
    FixedPlayRoomContext context;
    ScopedPlayRoomContext scope{&context};
};

} // namespace

TEST_F(CellMovement, MovesVisibleViewsAndScalesThemByHeight) {
    context.playingTime = 5000.0f;
    std::vector<std::unique_ptr<FakeCellView>> views;
    views.push_back(std::make_unique<FakeCellView>(0, 5000.0f));          // on the key row
    views.push_back(std::make_unique<FakeCellView>(3, 5000.0f - 620.0f)); // past the end position
    views.push_back(std::make_unique<FakeCellView>(1, 9000.0f));          // not entered yet
    views.push_back(std::make_unique<FakeCellView>(2, 5000.0f, false));   // no cell view component
    views.push_back(nullptr);

    CellPositionController::UpdateStage(views, context.playingTime);

    const Vector2f key = GameUtilities::CalculatePosition(0, 5000.0f);
    EXPECT_EQ(views[0]->position.x, key.x);
    EXPECT_EQ(views[0]->position.y, key.y);
    EXPECT_EQ(views[0]->position.z, 0.0f);
    EXPECT_NEAR(views[0]->scale, 1.0f, 1e-3f);
    // Past the end the view's own scale keeps growing beyond the clamped maximum.
    EXPECT_NEAR(views[1]->scale, 1.538f, 1e-3f);
    EXPECT_EQ(GameUtilities::CalculateScale(views[1]->ts), BeatmapCellConstant::CellMaxScalePercentage);
    // A cell that has not entered waits at the top, drawn at the start height's scale.
    EXPECT_EQ(views[2]->position.y, 530.0f);
    EXPECT_NEAR(views[2]->scale, 0.335f, 1e-3f);
    EXPECT_EQ(views[3]->moves, 0);
}

TEST_F(CellMovement, NegativeTimeLeavesEveryViewWhereItWas) {
    context.playingTime = -20.0f;
    FakeCellView view(1, 100.0f);
    std::vector<FakeCellView*> views{&view};
    CellPositionController::UpdateStage(views, context.playingTime);
    EXPECT_EQ(view.moves, 0);
    EXPECT_EQ(view.scale, -1.0f);
    EXPECT_EQ(view.position.x, 1.0f);
}

TEST_F(CellMovement, ScaleFollowsTheHeightTheNodeTook) {
    FakeCellView view(0, 0.0f, true, true);
    CellStateController::ChangeCellPosition(view, 10.0f, -382.75f);
    EXPECT_EQ(view.position.y, -383.0f);
    EXPECT_EQ(view.scale, BeatmapCellConstant::CalCulateScaleWithPositionY(-383.0f));
}

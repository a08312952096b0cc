/*
 * Checks how the hold and tap views look as playing time moves on. Load takes cells as timestamp,
 * lane and, for a hold, its length; Frame then moves the stage to a time, and HoldView or HitView
 * fetches the view showing a cell. Changing a cell's model changes the view bound to it without a
 * further frame. Views are reused for later cells, so several tests check that neither the look
 * nor the binding of the earlier cell survives.
 */
#include "playroom/view/cells/SingleHoldBeatmapCell.h"

#include <gtest/gtest.h>

#include "CellTestSupport.h"
#include "playroom/view/cells/BeatmapCellConstant.h"
#include "playroom/view/cells/BeatmapCellUtility.h"
#include "playroom/view/cells/CellUIConstant.h"
#include "playroom/view/lanes/GameUtilities.h"
#include "playroom/view/cells/SingleHitBeatmapCell.h"

using namespace Korvo::Game;
using namespace Korvo::Game::Testing;
using Quorlin::Platform::Node;
using Quorlin::Platform::Vec2;

namespace {

class CellViews : public CellStageTest {
protected:
    // The cast gives null when the cell is shown by the other kind of view, which is why tests
    // assert on the result before using it.
    SingleHoldBeatmapCell* HoldView(size_t i) { return dynamic_cast<SingleHoldBeatmapCell*>(VisibleViewOf(i)); }
    SingleHitBeatmapCell* HitView(size_t i) { return dynamic_cast<SingleHitBeatmapCell*>(VisibleViewOf(i)); }

    // The stage point p in the view's coordinates.
    static Vec2 Local(const BeatmapCellView& view, Vector2f p) {
        // Only the offset is subtracted, which is right as long as the view's node is neither
        // scaled nor rotated against the stage.
        const auto o = view.GetNode()->LocalPosition();
        return {p.x - o.x, p.y - o.y};
    }
    static void ExpectPoints(const std::vector<Vec2>& got, const std::array<Vec2, 4>& want) {
        // ASSERT leaves only this helper, not the calling test, but it keeps the loop from reading
        // past the end of a shorter list.
        ASSERT_EQ(got.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(got[i].x, want[i].x) << "point " << i;
            EXPECT_FLOAT_EQ(got[i].y, want[i].y) << "point " << i;
        }
    }
    // Sets the state directly instead of going through the judge, so a test needs neither a touch
    // nor a hit window to get a struck hold.
    static void StrikeHead(BaseBeatmapCellModel& m, float at) {
        EffectingInfo info{EffectingInfoState::Head, HitResult{InnerHitResult::Perfect, at}, std::nullopt};
        CellStateController::ChangeCellState(m, CellModelState{CellModelStateInnerState::Effecting, info, std::nullopt});
    }
};

TEST_F(CellViews, HoldBodyRunsFromTheMovingHeadToTheTail) {
    // Lane 0, head at 2000, tail at 3000. At 1400 the tail has not entered: it waits at the top.
    Load({{2000, 0, 1000}});
    Frame(1400.0f);
    SingleHoldBeatmapCell* view = HoldView(0);
    ASSERT_NE(view, nullptr);
    // The expected edges come from the same utility at the same time, so this test checks how the
    // view uses them; the fixed 530 below ties the tail to an absolute height.
    const auto head = BeatmapCellUtility::CalculateLinePositionsAt(0, 2000.0f, 1400.0f);
    const auto tail = BeatmapCellUtility::CalculateLinePositionsAt(0, 3000.0f, 1400.0f);
    EXPECT_EQ(tail.LeftSide.y, 530.0f);
    // The points go round the outline: head left, head right, tail right, tail left. Swapping the
    // last two would make the sides cross.
    ExpectPoints(view->normalLinePloygon->Points(), {Local(*view, head.LeftSide), Local(*view, head.RightSide),
                                                     Local(*view, tail.RightSide), Local(*view, tail.LeftSide)});
    // New points alone do not redraw the shape; it must also be marked for rebuilding.
    EXPECT_TRUE(view->normalLinePloygon->VerticesDirty());
    // The view's origin is on the head, so the head edge is centred on it.
    EXPECT_NEAR(view->normalLinePloygon->Points()[0].x, -view->normalLinePloygon->Points()[1].x, 1e-3f);

    const Node* tailNode = view->tailNode->GetNode();
    const float t = GameUtilities::CalculateScaleAt(3000.0f, 1400.0f);
    EXPECT_EQ(t, 0.335f);
    EXPECT_FLOAT_EQ(tailNode->LocalPosition().y, Local(*view, tail.LeftSide).y);
    // The height shrinks with the square of the scale, so at 0.335 the tail has about 0.112 of its
    // full height.
    EXPECT_FLOAT_EQ(tailNode->LocalScale().y, t * t);
    EXPECT_TRUE(view->headNode->GetNode()->ActiveInHierarchy());
    EXPECT_FALSE(view->headShapeChangedNode->GetNode()->ActiveInHierarchy());
    EXPECT_TRUE(view->normalLinePloygon->GetNode()->ActiveSelf());
    EXPECT_FALSE(view->shapeChangedLinePloygon->GetNode()->ActiveSelf());
}

TEST_F(CellViews, StruckHoldPinsItsHeadToTheKeyNodeUntilTheTailArrives) {
    Load({{2000, 2, 1000}});
    Frame(1990.0f);
    SingleHoldBeatmapCell* view = HoldView(0);
    ASSERT_NE(view, nullptr);
    StrikeHead(ModelAt(0), 1990.0f);
    EXPECT_TRUE(view->NeedShapeChanged());

    Frame(2500.0f);
    // The key node is fixed on the stage, so its position is converted to the view's coordinates
    // to find where the pinned head belongs.
    const Vec2 h = Local(*view, CellUIConstant::KeyNodeRealPosition(2));
    const Node* pinned = view->headShapeChangedNode->GetNode();
    EXPECT_FLOAT_EQ(pinned->LocalPosition().x, h.x);
    EXPECT_FLOAT_EQ(pinned->LocalPosition().y, h.y);
    const auto tail = BeatmapCellUtility::CalculateLinePositionsAt(2, 3000.0f, 2500.0f);
    // The changed line's node sits on the key node, so its points are measured from there and the
    // tail points need h subtracted once more.
    const Vec2 r = Local(*view, tail.RightSide);
    const Vec2 l = Local(*view, tail.LeftSide);
    // From the key row at the full line width (scale 1 there) to the tail line.
    ExpectPoints(view->shapeChangedLinePloygon->Points(),
                 {Vec2{-9.5f, 0.0f}, Vec2{9.5f, 0.0f}, Vec2{r.x - h.x, r.y - h.y}, Vec2{l.x - h.x, l.y - h.y}});
    EXPECT_FLOAT_EQ(view->shapeChangedLinePloygon->GetNode()->LocalPosition().y, h.y);
    EXPECT_FALSE(view->headNode->GetNode()->ActiveInHierarchy());
    EXPECT_TRUE(pinned->ActiveInHierarchy());
    EXPECT_TRUE(view->shapeChangedLinePloygon->GetNode()->ActiveSelf());
    EXPECT_FALSE(view->normalLinePloygon->GetNode()->ActiveSelf());

    // The tail's centre reaches the key row (-382.75 at its timestamp, the key node is at -383)
    // just after 3000: the whole view goes.
    Frame(3000.0f);
    EXPECT_TRUE(view->GetNode()->ActiveSelf());
    Frame(3002.0f);
    EXPECT_FALSE(view->GetNode()->ActiveSelf());
    EXPECT_EQ(stage->visible.size(), 1u); // still on the stage until its recycle time
}

TEST_F(CellViews, HoldMissedBeforeItsHeadGreysOutAndKeepsMoving) {
    Load({{2000, 1, 600}});
    Frame(1500.0f);
    SingleHoldBeatmapCell* view = HoldView(0);
    ASSERT_NE(view, nullptr);
    Frame(2700.0f); // past the untouched-hold miss
    EXPECT_EQ(view->CurrentStatus(), BeatmapCellUtility::UIState::Miss);
    // A hold that was never struck is not pinned to the key row, so the moving head and the normal
    // line stay in use, only with the missing look.
    EXPECT_FALSE(view->NeedShapeChanged());
    EXPECT_EQ(view->tailNode->GetColor(), view->_drawingMissingColor);
    EXPECT_EQ(view->normalLinePloygon->GetColor(), view->_drawingMissingColor);
    EXPECT_EQ(view->headNode->GetSprite(), view->headMissingSprite);
    EXPECT_TRUE(view->headNode->GetNode()->ActiveInHierarchy());
    EXPECT_FALSE(view->headShapeChangedNode->GetNode()->ActiveInHierarchy());
    EXPECT_TRUE(view->normalLinePloygon->GetNode()->ActiveSelf());
}

TEST_F(CellViews, ReusedHoldViewStartsAgainInTheNormalMovingLook) {
    // The second hold starts long after the first has ended, so the first view is free again
    // before the second needs one.
    Load({{1000, 1, 300}, {4000, 1, 300}});
    Frame(0.0f);
    SingleHoldBeatmapCell* view = HoldView(0);
    Frame(1700.0f); // missed
    Frame(1905.0f); // recycled
    Frame(2600.0f); // the second hold takes the same view
    // Unless this is the same view, the checks below would pass on a fresh one and prove nothing
    // about resetting.
    ASSERT_EQ(HoldView(1), view);
    EXPECT_EQ(view->CurrentStatus(), BeatmapCellUtility::UIState::Normal);
    EXPECT_EQ(view->tailNode->GetColor(), view->_drawingNormalColor);
    EXPECT_EQ(view->shapeChangedLinePloygon->GetColor(), view->_drawingNormalColor);
    EXPECT_EQ(view->headNode->GetSprite(), view->headNormalSprite);
    EXPECT_FALSE(view->headShapeChangedNode->GetNode()->ActiveSelf());
    EXPECT_TRUE(view->GetNode()->ActiveInHierarchy());
}

TEST_F(CellViews, SingleHitViewHidesOnJudgementButStaysUntilItsRecycleTime) {
    Load({{1000, 0}});
    Frame(990.0f);
    SingleHitBeatmapCell* view = HitView(0);
    ASSERT_NE(view, nullptr);
    CellStateController::ChangeCellState(
        ModelAt(0), CellModelState{CellModelStateInnerState::Effected, std::nullopt, HitResult{InnerHitResult::Perfect, 990.0}});
    // There is no frame in between: the state change itself has to hide the view.
    EXPECT_FALSE(view->GetNode()->ActiveSelf());
    Frame(1620.0f);
    EXPECT_EQ(stage->visible.size(), 1u);
    // The cell leaves once time has gone beyond 1620, that is 620 after its timestamp; at exactly
    // 1620 it is still listed.
    Frame(1621.0f);
    EXPECT_TRUE(stage->visible.empty());
}

TEST_F(CellViews, SingleHitHeadIsADiscFlattenedByItsScale) {
    Load({{1000, 0}});
    Frame(500.0f);
    SingleHitBeatmapCell* view = HitView(0);
    const float s = BeatmapCellConstant::CalCulateScaleWithPositionY(view->GetNode()->LocalPosition().y);
    const auto scale = view->HeadImage()->GetNode()->LocalScale();
    EXPECT_FLOAT_EQ(scale.x, s);
    // The width follows the scale and the height its square, so a head at scale 0.5 would be half
    // as wide but only a quarter as high.
    EXPECT_FLOAT_EQ(scale.y, s * s);
    EXPECT_EQ(scale.z, 1.0f);
}

TEST_F(CellViews, DualPressureSpriteEvenOnAViewLastUsedForAnOrdinaryCell) {
    // The first tap is alone; the two at 4000 share their timestamp.
    Load({{1000, 0}, {4000, 0}, {4000, 1}});
    Frame(0.0f);
    SingleHitBeatmapCell* view = HitView(0);
    EXPECT_EQ(view->HeadImage()->GetSprite(), view->normalPressureImage);
    Frame(1700.0f); // recycled (spawning comes before recycling within a frame)
    // This must be a separate frame. Jumping straight to 2600 would spawn the new cells before the
    // old view was given back, and the reuse would not happen.
    Frame(2600.0f);
    ASSERT_EQ(HitView(1), view);
    EXPECT_EQ(view->HeadImage()->GetSprite(), view->dualPressureImage);
}

TEST_F(CellViews, ModelOfARecycledViewNoLongerDrivesIt) {
    Load({{1000, 0}, {4000, 0}});
    Frame(0.0f);
    SingleHitBeatmapCell* view = HitView(0);
    Frame(1700.0f); // recycled
    Frame(2600.0f);
    ASSERT_EQ(HitView(1), view);
    // A late result for the old cell must not hide the view now showing the new one.
    ModelAt(0).SetHitResult(HitResult{InnerHitResult::Good, 1.0});
    // This holds only if the view stopped listening to the first cell's model by the time it was
    // bound to the second.
    EXPECT_TRUE(view->GetNode()->ActiveSelf());
}

TEST_F(CellViews, RefreshWithTheWrongKindOfModelKeepsTheBinding) {
    Load({{1000, 0}, {1000, 1, 400}});
    Frame(0.0f);
    SingleHitBeatmapCell* hit = HitView(0);
    SingleHoldBeatmapCell* hold = HoldView(1);
    // Both cells share a timestamp, so both views are on the stage, and each is handed the other's
    // model.
    hit->Refresh(&ModelAt(1));
    hold->Refresh(&ModelAt(0));
    EXPECT_EQ(hit->CellModel(), &ModelAt(0));
    EXPECT_EQ(hold->CellModel(), &ModelAt(1));
}

} // namespace

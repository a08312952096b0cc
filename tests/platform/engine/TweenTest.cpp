/*
 * Runs tweens and sequences against the frame clock and checks values at chosen moments. Making a
 * tween registers it with the shared manager, RunUntil then advances frames to an absolute time,
 * and the manager moves the targets until each tween ends, is killed or loses its node. Values are
 * mostly compared with a tolerance, as frames need not land exactly on the asked time.
 */
#include "platform/engine/Tween.h"

#include "platform/engine/Graphic.h"
#include "tests/platform/engine/EngineTestSupport.h"

namespace Quorlin::Platform::Testing {
namespace {

class TweenTest : public EngineTest {};

TEST_F(TweenTest, MoveFollowsTheFrameClock) {
    // Starts the tween at time 1 rather than 0, so progress has to be measured from its own start:
    // at 1.25 it is a quarter through, 30 of 120.
    RunUntil(1.0);
    Node* n = Node::Create("N");
    int done = 0;
    Tweens::Move(n, {120, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++done; });
    struct Point {
        double t;
        float x;
    };
    for (Point p : {Point{1.25, 30}, Point{1.5, 60}, Point{1.9, 108}, Point{2.0, 120}, Point{2.5, 120}}) {
        RunUntil(p.t);
        EXPECT_NEAR(n->LocalPosition().x, p.x, 0.05) << "at " << p.t;
    }
    // The loop ran half a second past the end, so this also shows that completion is not reported
    // again.
    EXPECT_EQ(done, 1);
    EXPECT_EQ(TweenManager::Instance().ActiveCount(), 0u);
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndEasesHitTheirEnds) {
    Node* n = Node::Create("N");
    Tweens::MoveX(n, 100, 1.0f);
    RunUntil(0.5);
    // OutQuad at half time is 1 - 0.5 * 0.5 = 0.75, so 75 of 100; a linear ease would give 50.
    EXPECT_NEAR(n->LocalPosition().x, 75, 0.5);
    for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutCubic, Ease::OutBack, Ease::OutBounce}) {
        EXPECT_NEAR(EaseValue(e, 0), 0, 1e-5);
        EXPECT_NEAR(EaseValue(e, 1), 1, 1e-5);
    }
    EXPECT_GT(EaseValue(Ease::OutBack, 0.8f), 1.0f); // overshoots
}

TEST_F(TweenTest, SequenceRunsStepsInOrderAndStartsEachFromThePreviousEnd) {
    Node* n = Node::Create("N");
    auto* img = n->AddComponent<Image>();
    std::vector<std::string> events;
    auto& s = Tweens::MakeSequence();
    // The steps run as follows: scale and move from 0 to 0.2, a pause until 0.7, the callback,
    // then the fade from 0.7 to 1.1.
    s.Append(Tweens::Scale(n, 1.0f, 0.2f).SetEase(Ease::Linear))
        .Join(Tweens::MoveY(n, 50, 0.2f).SetEase(Ease::Linear))
        .AppendInterval(0.5f)
        .AppendCallback([&] { events.push_back("fade"); })
        .Append(Tweens::Fade(img, 0, 0.4f).SetEase(Ease::Linear))
        .OnComplete([&] { events.push_back("done"); });
    // Changed after the sequence was built, yet the scale runs from 0.5: a step reads its start
    // value when it begins. Halfway to 1.0 is 0.75.
    n->SetLocalScale({0.5f, 0.5f, 0.5f});
    RunUntil(0.1);
    EXPECT_NEAR(n->LocalScale().x, 0.75f, 0.01);
    EXPECT_NEAR(n->LocalPosition().y, 25, 0.5);
    RunUntil(0.5);
    EXPECT_NEAR(n->LocalScale().x, 1.0f, 1e-5);
    EXPECT_FLOAT_EQ(img->Alpha(), 1.0f);
    EXPECT_TRUE(events.empty());
    RunUntil(0.9);
    EXPECT_EQ(events, (std::vector<std::string>{"fade"}));
    // At 0.9 the fade has run for 0.2 of its 0.4 seconds, so half the alpha is left.
    EXPECT_NEAR(img->Alpha(), 0.5f, 0.01);
    RunUntil(1.2);
    EXPECT_FLOAT_EQ(img->Alpha(), 0.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"fade", "done"}));
}

TEST_F(TweenTest, LoopsRestartAndYoyo) {
    Node* a = Node::Create("A");
    Node* b = Node::Create("B");
    Tweens::MoveX(a, 10, 1.0f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Restart);
    Tweens::MoveX(b, 10, 1.0f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo);
    RunUntil(1.25);
    // Both are a quarter into their second loop. Restart begins again from 0 and is at 2.5, while
    // Yoyo runs back from 10 and is at 7.5.
    EXPECT_NEAR(a->LocalPosition().x, 2.5, 0.05);
    EXPECT_NEAR(b->LocalPosition().x, 7.5, 0.05);
    RunUntil(3.5);
    EXPECT_NEAR(a->LocalPosition().x, 5, 0.05);
    EXPECT_NEAR(b->LocalPosition().x, 0, 1e-5); // two yoyo loops end where they began
    // The endless tween is the one still active; the yoyo has used up its two loops.
    EXPECT_EQ(TweenManager::Instance().ActiveCount(), 1u);
}

TEST_F(TweenTest, EndlessPulseSequence) {
    Node* n = Node::Create("AdButton");
    auto& s = Tweens::MakeSequence();
    s.Append(Tweens::Scale(n, 1.2f, 0.5f).SetEase(Ease::Linear)).Append(Tweens::Scale(n, 1.0f, 0.5f).SetEase(Ease::Linear));
    s.SetLoops(-1);
    RunUntil(2.5);
    // One cycle lasts a second, so 2.5 is the peak of the third cycle, and 2.75 is halfway back
    // from 1.2 to 1.0.
    EXPECT_NEAR(n->LocalScale().x, 1.2f, 1e-3);
    RunUntil(2.75);
    EXPECT_NEAR(n->LocalScale().x, 1.1f, 1e-3);
}

TEST_F(TweenTest, KillTweensStopsTargetAndSequencesHoldingIt) {
    Node* n = Node::Create("N");
    auto* img = n->AddComponent<Image>();
    int completed = 0;
    Tweens::MoveX(n, 100, 1.0f).OnComplete([&] { ++completed; });
    Tweens::MakeSequence().Append(Tweens::Fade(img, 0, 1.0f));
    Node* other = Node::Create("Other");
    Tweens::MoveX(other, 100, 1.0f).SetEase(Ease::Linear);
    RunUntil(0.5);
    // The sequence never names the node itself; it is matched through the image that belongs to
    // the node.
    EXPECT_EQ(KillTweens(n), 2); // the move, and the sequence fading its image
    const float x = n->LocalPosition().x;
    RunUntil(2.0);
    EXPECT_EQ(n->LocalPosition().x, x);
    EXPECT_EQ(completed, 0);
    EXPECT_FLOAT_EQ(other->LocalPosition().x, 100);

    Tweens::MoveX(n, -5, 1.0f).OnComplete([&] { ++completed; });
    // With true, the tween jumps to its end value and reports completion within the call, without
    // a frame; the plain kill above did neither.
    EXPECT_EQ(KillTweens(n, true), 1);
    EXPECT_EQ(n->LocalPosition().x, -5);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, TweenOfADestroyedNodeIsDroppedSafely) {
    Node* n = Node::Create("N");
    int completed = 0;
    Tweens::Scale(n, 2.0f, 1.0f).OnComplete([&] { ++completed; });
    RunUntil(0.2);
    // Destroyed while its tween is still running. The tween must be dropped without touching the
    // node again, and it does not count as completed.
    Node::Destroy(n);
    RunUntil(2.0);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(TweenManager::Instance().ActiveCount(), 0u);
}

} // namespace
} // namespace Quorlin::Platform::Testing

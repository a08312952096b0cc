#include "playroom/rules/CellCollisionDetection.h"

#include "playroom/rules/GameDetailConstant.h"

namespace Korvo::Game {
namespace {

using State = InnerDetectionResultInnerState;

// Window bounds are whole milliseconds computed in integers (wide enough for any int32 time) and
// compared with the playing time as floats.
float Bound(int64_t ms) { return static_cast<float>(ms); }

void Give(BaseBeatmapCellModel& m, CellModelState s) { m.InnerInvokeRefresh(s); }

CellModelState Effected(InnerHitResult grade, float t) {
    return {CellModelStateInnerState::Effected, std::nullopt, HitResult{grade, static_cast<double>(t)}};
}

} // namespace

DetectionResult CellCollisionDetection::CollisionDetection(std::span<BaseBeatmapCell* const> cells, const Infos& infos) {
    const StageTouch* touch = infos.TouchInfo.touch;
    for (BaseBeatmapCell* view : cells) {
        BaseBeatmapCellModel* m = view ? view->CellModel() : nullptr;
        if (!m) continue;
        if (!m->HitResult().IsNone()) continue;
        // A touch that has struck a cell strikes nothing else.
        if (touch && touch->TouchingCellModel && touch->TouchingCellModel != m) continue;

        InnerDetectionResult r;
        if (m->CellType == CellType::SingleHit) {
            r = HitDetection(static_cast<HitBeatmapCellModel&>(*m), infos);
            if (r.State == State::Effected && !m->PlayedAudioEffect) m->PlayedAudioEffect = true;
        } else if (m->CellType == CellType::SingleHold) {
            auto& hold = static_cast<HoldBeatmapCellModel&>(*m);
            r = HoldDetection(hold, infos);
            if (r.State == State::Effecting && !m->PlayedAudioEffect) m->PlayedAudioEffect = true;
            if (r.State == State::Effected && !hold.IsStoppedHoldEffect) hold.IsStoppedHoldEffect = true;
        }
        if (r.State != State::None) return {r.State, view};
    }
    return {};
}

InnerDetectionResult CellCollisionDetection::HitDetection(HitBeatmapCellModel& m, const Infos& infos) {
    if (infos.Key != m.Model.key()) return {};
    const float t = infos.PlayingTime;
    const int64_t ts = m.Model.ts;
    StageTouch* touch = infos.TouchInfo.touch;
    for (InnerHitResult g : {InnerHitResult::Perfect, InnerHitResult::Great, InnerHitResult::Good}) {
        const int64_t w = GameDetailConstant::HitAfterDelta(g);
        if (TimestampInSection(t, Bound(ts - w), Bound(ts + w))) {
            if (touch && !touch->TouchingCellModel) touch->TouchingCellModel = &m;
            Give(m, Effected(g, t));
            return {State::Effected, &m};
        }
    }
    // A late touch does not judge the cell (the recycler books it as a miss), but it keeps the
    // lane's touch from reaching the cells behind it.
    return t > Bound(ts) ? InnerDetectionResult{State::Miss, nullptr} : InnerDetectionResult{};
}

InnerDetectionResult CellCollisionDetection::HoldDetection(HoldBeatmapCellModel& m, const Infos& infos) {
    if (!m.HitResult().IsNone()) return {};
    const float t = infos.PlayingTime;
    const int64_t ts = m.Model.ts;
    const int64_t d = m.Model.duration;
    const bool ownLane = infos.Key == m.Model.key();
    StageTouch* touch = infos.TouchInfo.touch;
    const int64_t headWindow = GameDetailConstant::HoldAfterDelta(InnerHitResult::Good);

    // Head: always Perfect inside the window.
    if (m.HeadHitResult().IsNone() && ownLane) {
        if (TimestampInSection(t, Bound(ts - headWindow), Bound(ts + headWindow))) {
            Give(m, {CellModelStateInnerState::Effecting,
                     EffectingInfo{EffectingInfoState::Head, HitResult{InnerHitResult::Perfect, t}, std::nullopt},
                     std::nullopt});
            m.InteractTouch = touch;
            if (touch && !touch->TouchingCellModel) touch->TouchingCellModel = &m;
            return {State::Effecting, &m};
        }
        if (t > Bound(ts)) return {State::Miss, nullptr};
    }

    const bool bound = touch != nullptr && m.InteractTouch == touch;
    const bool ended = infos.TouchInfo.phase == TouchingPhase::Ended;

    // Checkpoints, only for the touch that holds the head.
    if (bound && !m.HeadHitResult().IsNone() && ownLane) {
        const float delta = GameDetailConstant::HoldIntermediateCheckDelta();
        for (const CheckPointHitResult& cp : m.holdCheckPointHitResults()) {
            const float at = static_cast<float>(cp.checkPointTimeInterval);
            if (cp.hitResult || !TimestampInSection(t, at - delta, at + delta)) continue;

            if (!touch->TouchingCellModel) touch->TouchingCellModel = &m;
            const CheckPointHitResult struck{cp.checkPointTimeInterval, HitResult{InnerHitResult::Perfect, t}};
            // The list is replaced by this call; cp is not used after it.
            Give(m, {CellModelStateInnerState::Effecting, EffectingInfo{EffectingInfoState::HoldIntermediate, std::nullopt, struck},
                     std::nullopt});
            if (ended || m.AllCheckPointHasHitResult()) {
                // Lifting early costs the hold when the third checkpoint from the end was not struck.
                const auto& list = m.holdCheckPointHitResults();
                InnerHitResult grade = InnerHitResult::Perfect;
                if (list.size() >= 3 && !list[list.size() - 3].IsValidResult()) grade = InnerHitResult::Miss;
                Give(m, Effected(grade, t));
                return {State::Effected, &m};
            }
            return {State::Effecting, &m};
        }
    }

    // End of the hold.
    const bool passed = t >= Bound(ts + d) + GameDetailConstant::HoldIntermediateCheckDelta();
    const bool headMissed = t >= Bound(ts + headWindow) && m.HeadHitResult().IsNone();
    const bool released = bound && ended && ownLane;
    const bool movedAway = bound && infos.TouchInfo.key != m.Model.key();
    if (passed || headMissed || released || movedAway) {
        Give(m, Effected(m.HeadHitResult().IsValidScore() ? InnerHitResult::Perfect : InnerHitResult::Miss, t));
        return {State::Effected, &m};
    }
    return {};
}

} // namespace Korvo::Game

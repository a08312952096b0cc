/*
 * Turns finger movement, wheel steps and elapsed time into one offset, and places the content node
 * from it. Down records where the drag began, Move computes the offset from that start, and Up
 * releases the finger; Update measures speed during the drag and afterwards coasts or springs
 * back. Each of these offset changes passes through Apply, which drops disabled axes, moves the
 * content and raises the change event. Enabled areas also register in a shared list, which AreaAt
 * searches for the wheel's target.
 */
#include "platform/engine/ScrollArea.h"

#include "platform/core/Time.h"
#include "platform/engine/Node.h"
#include "platform/engine/RectMask.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Quorlin::Platform {

namespace {
// The enabled areas, in the order they were enabled (later ones are taken as on top).
std::vector<ScrollArea*>& Areas() {
    static std::vector<ScrollArea*> areas;
    return areas;
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // A critically damped spring: arrives without overshooting.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // Approximates e^-x by a polynomial, which stays stable on long frames. With current 100,
    // target 0, no velocity, smoothTime 0.1 and dt 0.1: omega is 20, x is 2, exp is 1/6.8, temp is
    // 200, and the result is 300/6.8, about 44.
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * exp;
    float out = target + (change + temp) * exp;
    // True when the step has reached or crossed the target from the side it started on; it then
    // stops exactly there.
    if ((target - current > 0.0f) == (out > target)) {
        out = target;
        velocity = 0.0f;
    }
    return out;
}
} // namespace

void ScrollArea::Awake() {
    if (!GetNode()->GetComponent<RectMask>()) GetNode()->AddComponent<RectMask>();
}

void ScrollArea::SetContent(Node* content) {
    _content = content;
    if (!_content) return;
    // Anchored to the area's upper-left corner, so offset (0, 0) shows the content's top.
    _content->SetAnchors({0, 1}, {0, 1});
    _content->SetPivot({0, 1});
    // Reapplying the current offset places the new content, since Apply writes the position even
    // when the offset is unchanged.
    Apply(_offset);
}

Vec2 ScrollArea::MaxOffset() const {
    if (!_content) return {};
    const Vec2 view = GetNode()->RectSize();
    const Vec2 size = _content->RectSize();
    return {std::max(0.0f, size.x - view.x), std::max(0.0f, size.y - view.y)};
}

void ScrollArea::Apply(Vec2 offset) {
    if (!_horizontal) offset.x = 0.0f;
    if (!_vertical) offset.y = 0.0f;
    const bool changed = offset.x != _offset.x || offset.y != _offset.y;
    _offset = offset;
    if (_content) {
        const Vec3 p = _content->LocalPosition();
        // Local y grows upwards, so a positive y offset raises the content and reveals what lies
        // below.
        _content->SetLocalPosition({-_offset.x, _offset.y, p.z});
    }
    if (changed) onValueChanged.Invoke(_offset);
}

void ScrollArea::SetScrollOffset(Vec2 offset) {
    const Vec2 max = MaxOffset();
    _velocity = {};
    _springVelocity = {};
    Apply({std::clamp(offset.x, 0.0f, max.x), std::clamp(offset.y, 0.0f, max.y)});
}

Vec2 ScrollArea::NormalizedPosition() const {
    const Vec2 max = MaxOffset();
    return {max.x > 0 ? std::clamp(_offset.x / max.x, 0.0f, 1.0f) : 0.0f,
            max.y > 0 ? std::clamp(_offset.y / max.y, 0.0f, 1.0f) : 0.0f};
}

void ScrollArea::SetNormalizedPosition(Vec2 p) {
    const Vec2 max = MaxOffset();
    SetScrollOffset({p.x * max.x, p.y * max.y});
}

void ScrollArea::ScrollBy(Vec2 delta) {
    if (Dragging()) return; // the finger holds the content
    SetScrollOffset(_offset + delta);
}

ScrollArea* ScrollArea::AreaAt(Vec2 screen) {
    auto& areas = Areas();
    // Walks from the most recently enabled area back, so the first hit counts as the topmost.
    for (auto it = areas.rbegin(); it != areas.rend(); ++it)
        if ((*it)->IsActiveAndEnabled() && (*it)->GetNode()->ContainsScreenPoint(screen)) return *it;
    return nullptr;
}

void ScrollArea::OnEnable() {
    Areas().push_back(this);
    auto& touch = TouchInput::Instance();
    _down = touch.AddFingerDownHandler([this](const Finger& f) { Down(f); });
    _move = touch.AddFingerMoveHandler([this](const Finger& f) { Move(f); });
    _up = touch.AddFingerUpHandler([this](const Finger& f) { Up(f); });
}

void ScrollArea::OnDisable() {
    auto& areas = Areas();
    areas.erase(std::remove(areas.begin(), areas.end(), this), areas.end());
    auto& touch = TouchInput::Instance();
    touch.RemoveHandler(_down);
    touch.RemoveHandler(_move);
    touch.RemoveHandler(_up);
    // Zero ids mark the handlers as removed; OnDestroy tests _down so that this cleanup is not run
    // twice.
    _down = _move = _up = 0;
    _finger = -1;
}

void ScrollArea::OnDestroy() {
    if (_down != 0) OnDisable();
}

void ScrollArea::Down(const Finger& f) {
    // The first finger owns the drag until it lifts or the area is disabled; others are ignored
    // meanwhile.
    if (_finger >= 0 || !_content || !GetNode()->ContainsScreenPoint(f.screenPosition)) return;
    _finger = f.id;
    _scrolled = false;
    _dragStartPointer = f.screenPosition;
    _dragStartOffset = _offset;
    _lastOffset = _offset;
    _velocity = {};
    _springVelocity = {};
}

float ScrollArea::Rubber(float value, float max, float viewSize) const {
    if (_movement == Movement::Clamped) return std::clamp(value, 0.0f, max);
    // Past an end the content follows the finger less and less, never more than one view size.
    auto pull = [viewSize](float over) {
        if (viewSize <= 0.0f) return 0.0f;
        // With a view of 200 and a pull of 100 past the end: 100 * 0.55 / 200 + 1 is 1.275, and (1
        // - 1/1.275) * 200 moves the content about 43.
        return (1.0f - 1.0f / (std::fabs(over) * 0.55f / viewSize + 1.0f)) * viewSize * (over < 0 ? -1.0f : 1.0f);
    };
    if (value < 0.0f) return pull(value);
    if (value > max) return max + pull(value - max);
    return value;
}

void ScrollArea::Move(const Finger& f) {
    if (f.id != _finger) return;
    // Screen y grows upwards; dragging the finger up moves the view down the content.
    const Vec2 d = f.screenPosition - _dragStartPointer;
    if (std::fabs(_vertical ? d.y : 0.0f) > kDragThreshold || std::fabs(_horizontal ? d.x : 0.0f) > kDragThreshold)
        _scrolled = true;
    // Measured from the drag's start and not from the current offset, so the rubber resistance is
    // applied once and not compounded with each move.
    const Vec2 raw{_dragStartOffset.x - d.x, _dragStartOffset.y + d.y};
    const Vec2 max = MaxOffset();
    const Vec2 view = GetNode()->RectSize();
    Apply({Rubber(raw.x, max.x, view.x), Rubber(raw.y, max.y, view.y)});
}

void ScrollArea::Up(const Finger& f) {
    if (f.id != _finger) return;
    _finger = -1;
    if (!_inertia) _velocity = {};
}

void ScrollArea::Update() {
    const float dt = Time::DeltaTime();
    if (dt <= 0.0f || !_content) return;
    if (Dragging()) {
        // The release velocity: the drag's recent speed, smoothed over a few frames.
        const Vec2 frameVelocity = (_offset - _lastOffset) * (1.0f / dt);
        // At 60 frames per second k is about 0.17; from 0.1 s per frame it is 1 and the newest
        // speed replaces the old. A finger held still draws the velocity towards zero, so a pause
        // before lifting weakens the coast.
        const float k = std::min(1.0f, dt * 10.0f);
        _velocity = _velocity + (frameVelocity - _velocity) * k;
        _lastOffset = _offset;
        return;
    }
    const Vec2 max = MaxOffset();
    Vec2 next = _offset;
    auto axis = [&](float& pos, float& velocity, float& spring, float limit) {
        const float target = std::clamp(pos, 0.0f, limit);
        // Outside the range an elastic area springs back and drops its coasting speed. A clamped
        // one falls through and is put on the limit at once.
        if (pos != target && _movement == Movement::Elastic) {
            pos = SmoothDamp(pos, target, spring, _elasticity, dt);
            velocity = 0.0f;
            if (std::fabs(pos - target) < 0.5f) pos = target;
            return;
        }
        pos = target;
        spring = 0.0f;
        if (!_inertia || velocity == 0.0f) return;
        // Raising the rate to dt makes the decay independent of frame rate: at 0.135, a speed of
        // 1000 is down to 135 after one second. Below 1 pixel per second it stops.
        velocity *= std::pow(_decelerationRate, dt);
        if (std::fabs(velocity) < 1.0f) velocity = 0.0f;
        pos += velocity * dt;
        // An elastic area may coast past the end here; the spring takes over in the next frame.
        if (_movement == Movement::Clamped) {
            const float clamped = std::clamp(pos, 0.0f, limit);
            if (clamped != pos) velocity = 0.0f;
            pos = clamped;
        }
    };
    axis(next.x, _velocity.x, _springVelocity.x, max.x);
    axis(next.y, _velocity.y, _springVelocity.y, max.y);
    if (next.x != _offset.x || next.y != _offset.y) Apply(next);
}

} // namespace Quorlin::Platform

/*
 * Keeps a two-state switch and its knob in step. Awake hooks the button and records the knob's two
 * ends; after that SetOpen places the knob at once, while Click flips isOpen, calls the handler
 * and leaves Update to slide the knob. After a placement or a finished slide, _target holds the
 * end the knob goes to next, so a click only has to raise _isMove.
 */
#include "screens/OnOff.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Node.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;

namespace {
float Distance(P::Vec3 a, P::Vec3 b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
} // namespace

void OnOff::Load(const P::LayoutFields& f) {
    img = f.ComponentValue<P::Image>("img");
    if (f.Has("button")) _button = f.ComponentValue<P::Button>("button");
    if (f.Has("track")) track = f.ComponentValue<P::Image>("track");
    onColor = f.ColorValue("onColor", onColor);
    offColor = f.ColorValue("offColor", offColor);
}

void OnOff::Awake() {
    if (auto* b = _button.Get()) _listener = b->OnClick().AddListener([this] { Click(); });
    // The ends are known once the layout is built, so a state set before the first frame (the
    // panel sets every switch as it opens) already shows in that frame.
    TakeEnds();
}

void OnOff::OnDestroy() {
    if (auto* b = _button.Get()) b->OnClick().RemoveListener(_listener);
}

P::Node* OnOff::Knob() const {
    auto* image = img.Get();
    return image ? image->GetNode() : nullptr;
}

// Reads the ends just once: after a move the knob may stand at the on end, and reading it again
// would take that for the off end. Without a moveTo child both ends are the same place.
void OnOff::TakeEnds() {
    P::Node* knob = Knob();
    if (!knob || _started) return;
    P::Node* moveTo = GetNode()->Find("moveTo");
    _targetA = knob->LocalPosition();
    _targetB = moveTo ? moveTo->LocalPosition() : _targetA;
    _started = true;
}

void OnOff::Start() {
    TakeEnds();
    if (!_isMove) PlaceKnob();
}

void OnOff::PlaceKnob() {
    TakeEnds();
    if (auto* t = track.Get()) t->SetColor(isOpen ? onColor : offColor);
    if (P::Node* knob = Knob(); knob && _started) {
        knob->SetLocalPosition(isOpen ? _targetB : _targetA);
        _target = isOpen ? _targetA : _targetB;
    }
}

void OnOff::SetOpen(bool open) {
    isOpen = open;
    _isMove = false;
    _tim = 0;
    PlaceKnob();
}

void OnOff::Click() {
    if (_isMove || !Knob()) return;
    _isMove = true;
    isOpen = !isOpen;
    if (auto* t = track.Get()) t->SetColor(isOpen ? onColor : offColor);
    if (_changedHandler) {
        // The copy keeps the running function alive if the handler installs another one through
        // SetChangedHandler.
        ChangedHandler h = _changedHandler;
        h(this);
    }
}

void OnOff::Update() {
    if (!_isMove) return;
    P::Node* knob = Knob();
    if (!knob) return;
    // _tim reaches 1 after a third of a second. Each frame covers the share t of the distance
    // still left, so the knob lands on _target by then at the latest.
    _tim += P::Time::DeltaTime() * 3.0f;
    const float t = std::clamp(_tim, 0.0f, 1.0f);
    const P::Vec3 from = knob->LocalPosition();
    knob->SetLocalPosition(
        {from.x + (_target.x - from.x) * t, from.y + (_target.y - from.y) * t, from.z + (_target.z - from.z) * t});
    if (Distance(knob->LocalPosition(), _target) < 0.001f) {
        knob->SetLocalPosition(_target);
        _isMove = false;
        _tim = 0;
        _target = Distance(_target, _targetB) < 0.001f ? _targetA : _targetB;
    }
}

} // namespace Korvo::Game

/*
 * Turns finger events into clicks and slider values. Button and Slider each remember the one
 * finger that went down on them, with 0 meaning none, and ignore others until it lifts. Slider
 * changes pass through Clamp, and SetValue raises the change event only when the clamped result
 * differs.
 */
#include "platform/engine/Button.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/CanvasGroup.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Node.h"

namespace Quorlin::Platform {

Graphic* Selectable::TargetGraphic() const {
    if (Graphic* g = _target.Get()) return g;
    return GetComponent<Graphic>();
}

bool Selectable::IsInteractive() const {
    return _interactable && IsActiveAndEnabled() && CanvasGroup::InteractionAllowed(GetNode());
}

void Selectable::Load(const LayoutFields& f) {
    _interactable = f.Bool("interactable", _interactable);
    if (f.Has("targetGraphic")) _target = f.ComponentValue<Graphic>("targetGraphic");
}

void Button::Click() {
    if (IsInteractive()) _onClick.Invoke();
}

void Button::PointerDown(int finger, Vec2) {
    if (IsInteractive() && _pressedFinger == 0) _pressedFinger = finger;
}

void Button::PointerUp(int finger, Vec2, bool over) {
    if (finger != _pressedFinger) return;
    // Released before the click, so a click handler already sees Pressed() as false.
    _pressedFinger = 0;
    if (over) Click();
}

float Slider::Clamp(float v) const {
    if (!std::isfinite(v)) v = _min;
    // std::clamp needs its low bound first, so the limits are sorted; a slider may therefore run
    // from 10 down to 0.
    v = std::clamp(v, std::min(_min, _max), std::max(_min, _max));
    return _whole ? std::round(v) : v;
}

void Slider::SetValue(float v) {
    v = Clamp(v);
    if (v == _value) return;
    _value = v;
    _changed.Invoke(v);
}

void Slider::SetValueWithoutNotify(float v) { _value = Clamp(v); }

void Slider::SetRange(float min, float max) {
    _min = min;
    _max = max;
    // Clamps again under the new limits: a value of 8 with the range 0 to 5 becomes 5 and raises
    // the event.
    SetValue(_value);
}

void Slider::SetWholeNumbers(bool whole) {
    _whole = whole;
    SetValue(_value);
}

void Slider::DragTo(Vec2 screen) {
    Vec2 local;
    const Node* n = GetNode();
    if (!n || !n->ScreenToLocal(screen, local)) return;
    const Rect r = n->LocalRect();
    if (r.width <= 0) return;
    const float t = std::clamp((local.x - r.x) / r.width, 0.0f, 1.0f);
    // With limits 10 and 20, a finger a quarter of the way along gives 12.5, or 13 with whole
    // numbers.
    SetValue(_min + (_max - _min) * t);
}

void Slider::PointerDown(int finger, Vec2 screen) {
    if (!IsInteractive() || _finger != 0) return;
    _finger = finger;
    DragTo(screen);
}

void Slider::PointerMove(int finger, Vec2 screen) {
    if (finger == _finger && IsInteractive()) DragTo(screen);
}

void Slider::PointerUp(int finger, Vec2, bool) {
    if (finger == _finger) _finger = 0;
}

void Slider::Load(const LayoutFields& f) {
    Selectable::Load(f);
    _min = f.Float("minValue", _min);
    _max = f.Float("maxValue", _max);
    _whole = f.Bool("wholeNumbers", _whole);
    // Read last because Clamp depends on the limits and rounding loaded above; no change event is
    // raised.
    _value = Clamp(f.Float("value", _value));
}

} // namespace Quorlin::Platform

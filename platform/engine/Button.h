#pragma once
// Controls driven by fingers through the pointer dispatcher: a button (pressed while a finger
// that went down on it is still down, clicked when that finger is lifted over it) and a
// horizontal slider (dragged along its rectangle).
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/EngineMath.h"
#include "platform/engine/Graphic.h"

namespace Quorlin::Platform {

// Base of components that take fingers; the dispatcher finds the nearest one above the
// topmost graphic under the finger.
class Selectable : public Component {
public:
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool on) { _interactable = on; }
    // The graphic whose shape is hit-tested: the one set, else the graphic on this node.
    Graphic* TargetGraphic() const;
    void SetTargetGraphic(Graphic* g) { _target = g; }
    // Interactable, active and enabled, and every CanvasGroup above lets input through.
    bool IsInteractive() const;

    virtual void PointerDown(int finger, Vec2 screen) = 0;
    virtual void PointerMove(int finger, Vec2 screen) { (void)finger, (void)screen; }
    virtual void PointerUp(int finger, Vec2 screen, bool over) = 0;

    void Load(const LayoutFields& f) override;

protected:
    bool _interactable = true;
    ComponentRef<Graphic> _target;
};

class Button : public Selectable {
public:
    Event<>& OnClick() { return _onClick; }
    bool Pressed() const { return _pressedFinger != 0; }
    // Raises the click as a finger would (does nothing when not interactive).
    void Click();

    void PointerDown(int finger, Vec2 screen) override;
    void PointerUp(int finger, Vec2 screen, bool over) override;

protected:
    void OnDisable() override { _pressedFinger = 0; }

private:
    Event<> _onClick;
    int _pressedFinger = 0;
};

class Slider : public Selectable {
public:
    float Value() const { return _value; }
    // Clamped to [min, max] (rounded when whole numbers); raises the change event on a change.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float MinValue() const { return _min; }
    float MaxValue() const { return _max; }
    void SetRange(float min, float max);
    bool WholeNumbers() const { return _whole; }
    void SetWholeNumbers(bool whole);
    Event<float>& OnValueChanged() { return _changed; }
    // A finger that went down on the slider is still dragging it.
    bool Pressed() const { return _finger != 0; }

    void PointerDown(int finger, Vec2 screen) override;
    void PointerMove(int finger, Vec2 screen) override;
    void PointerUp(int finger, Vec2 screen, bool over) override;
    void Load(const LayoutFields& f) override;

private:
    float Clamp(float v) const;
    void DragTo(Vec2 screen);
    float _value = 0;
    float _min = 0;
    float _max = 1;
    bool _whole = false;
    int _finger = 0;
    Event<float> _changed;
};

} // namespace Quorlin::Platform

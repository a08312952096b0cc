#pragma once
// A rectangle that shows part of a larger content node and lets a finger drag it, with inertia
// after the finger lifts and an elastic pull back when dragged past an end. The content is a child
// of the area's node, anchored to its upper-left corner; its size is the scrollable extent.
//
// Offsets: `ScrollOffset()` is how far the content is moved from its rest position, in pixels:
// (0, 0) shows the content's upper-left corner; y grows as the view moves down the content.
// `NormalizedPosition()` is the same in 0..1 of the scrollable range (y: 0 top, 1 bottom).
//
// The area clips what it draws to its own rectangle (a RectMask on its node), and a finger only
// starts a drag inside that rectangle. The mouse wheel and touchpad reach it through ScrollBy.
#include "platform/engine/Component.h"
#include "platform/engine/EngineMath.h"
#include "platform/engine/Event.h"
#include "platform/engine/TouchInput.h"

namespace Quorlin::Platform {

class Node;

class ScrollArea : public Component {
public:
    // Content places the area may show past an end while dragged; it springs back on release.
    enum class Movement { Elastic, Clamped };

    void SetContent(Node* content);
    Node* Content() const { return _content; }

    void SetVertical(bool on) { _vertical = on; }
    void SetHorizontal(bool on) { _horizontal = on; }
    void SetInertia(bool on) { _inertia = on; }
    bool Inertia() const { return _inertia; }
    void SetMovement(Movement m) { _movement = m; }
    // Velocity kept per second of coasting (0..1); 0.135 comes to rest in about a second.
    void SetDecelerationRate(float rate) { _decelerationRate = rate; }
    // Seconds the elastic pull takes to bring an over-scrolled content back (roughly).
    void SetElasticity(float seconds) { _elasticity = seconds; }

    Vec2 ScrollOffset() const { return _offset; }
    // Moves the content to this offset at once (clamped to the range) and stops any motion.
    void SetScrollOffset(Vec2 offset);
    // The largest offset: content size minus the area's size, never negative.
    Vec2 MaxOffset() const;
    Vec2 NormalizedPosition() const;
    void SetNormalizedPosition(Vec2 p);
    Vec2 Velocity() const { return _velocity; }
    bool Dragging() const { return _finger >= 0; }
    // Pixels a finger must travel before its touch counts as a scroll rather than a tap.
    static constexpr float kDragThreshold = 16.0f;
    // Whether the current (or last) finger moved the content beyond kDragThreshold: row
    // buttons check it on their click so that lifting a finger after a scroll opens nothing.
    bool Scrolled() const { return _scrolled; }

    // A wheel or touchpad step in pixels (positive y moves the view down the content), clamped
    // to the range; stops coasting. The window backend routes SDL's wheel events here.
    void ScrollBy(Vec2 delta);
    // The area under a screen point that takes wheel steps there (the topmost active one), or null.
    static ScrollArea* AreaAt(Vec2 screen);

    // Raised with the new offset whenever it changes.
    Event<Vec2> onValueChanged;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    void Down(const Finger& f);
    void Move(const Finger& f);
    void Up(const Finger& f);
    void Apply(Vec2 offset);
    float Rubber(float value, float max, float viewSize) const;

    Node* _content = nullptr;
    bool _vertical = true;
    bool _horizontal = false;
    bool _inertia = true;
    Movement _movement = Movement::Elastic;
    float _decelerationRate = 0.135f;
    float _elasticity = 0.1f;

    Vec2 _offset;
    Vec2 _velocity;
    Vec2 _springVelocity;
    int _finger = -1;
    bool _scrolled = false;
    Vec2 _dragStartPointer;
    Vec2 _dragStartOffset;
    Vec2 _lastOffset;
    TouchInput::HandlerId _down = 0, _move = 0, _up = 0;
};

} // namespace Quorlin::Platform

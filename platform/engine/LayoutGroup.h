#pragma once
// Places the active children of its node side by side (horizontal) or one under the other
// (vertical), from the start edge inside the padding, `spacing` apart. Only the position along
// the group's axis is set, so a child may still be animated across it. The arrangement is
// redone in the frame after the set of active children or their sizes change, or after
// SetLayoutDirty().
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/EngineMath.h"

namespace Quorlin::Platform {

enum class LayoutAxis { Horizontal, Vertical };
enum class LayoutAlignment { Start, Center, End };

struct Padding {
    float left = 0;
    float right = 0;
    float top = 0;
    float bottom = 0;
};

class LayoutGroup : public Component {
public:
    LayoutAxis Axis() const { return _axis; }
    void SetAxis(LayoutAxis a) { _axis = a; SetLayoutDirty(); }
    float Spacing() const { return _spacing; }
    void SetSpacing(float s) { _spacing = s; SetLayoutDirty(); }
    Padding GetPadding() const { return _padding; }
    void SetPadding(Padding p) { _padding = p; SetLayoutDirty(); }
    LayoutAlignment Alignment() const { return _alignment; }
    void SetAlignment(LayoutAlignment a) { _alignment = a; SetLayoutDirty(); }
    void SetLayoutDirty() { _dirty = true; }

    // Arranges now.
    void Rebuild();
    void Load(const LayoutFields& f) override;

protected:
    void OnEnable() override { SetLayoutDirty(); }
    void Update() override;

private:
    LayoutAxis _axis = LayoutAxis::Horizontal;
    float _spacing = 0;
    Padding _padding;
    LayoutAlignment _alignment = LayoutAlignment::Start;
    bool _dirty = true;
    std::vector<std::pair<const void*, Vec2>> _signature;
    // Scratch storage kept between frames so the per-frame check allocates nothing.
    std::vector<std::pair<const void*, Vec2>> _nextSignature;
    std::vector<Node*> _items;
};

} // namespace Quorlin::Platform

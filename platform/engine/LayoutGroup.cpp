/*
 * Lays out the active children of a node along one axis. Each Update collects child pointers and
 * sizes into a scratch signature and calls Rebuild only when that differs from the last one or the
 * dirty flag is set. Rebuild measures the children first, so the alignment offset is known before
 * the first is placed, then walks a cursor over them. Load takes the settings from a layout and
 * marks the group dirty, so the next Update arranges it.
 */
#include "platform/engine/LayoutGroup.h"

#include "platform/engine/Layout.h"
#include "platform/engine/Node.h"

namespace Quorlin::Platform {

void LayoutGroup::Update() {
    // Cheap change detection: which children are active and how large they are.
    auto& sig = _nextSignature;
    sig.clear();
    Node* n = GetNode();
    for (size_t i = 0; i < n->ChildCount(); ++i) {
        Node* c = n->ChildAt(i);
        if (c->ActiveSelf()) sig.emplace_back(c, c->RectSize());
    }
    // The group's own size goes in under a null key, so a resized group rearranges even when no
    // child changed.
    sig.emplace_back(nullptr, n->RectSize());
    if (_dirty || sig != _signature) {
        _signature.swap(sig);
        Rebuild();
    }
}

void LayoutGroup::Rebuild() {
    _dirty = false;
    Node* n = GetNode();
    const Rect r = n->LocalRect();
    const bool h = _axis == LayoutAxis::Horizontal;
    auto& items = _items;
    items.clear();
    float total = 0;
    for (size_t i = 0; i < n->ChildCount(); ++i) {
        Node* c = n->ChildAt(i);
        if (!c->ActiveSelf()) continue;
        if (!items.empty()) total += _spacing;
        total += h ? c->RectSize().x : c->RectSize().y;
        items.push_back(c);
    }
    const float inner = h ? r.width - _padding.left - _padding.right : r.height - _padding.top - _padding.bottom;
    float offset = 0;
    // With inner 300 and total 170, center starts at 65 and end at 130; a total above inner makes
    // the offset negative.
    if (_alignment == LayoutAlignment::Center) offset = (inner - total) * 0.5f;
    else if (_alignment == LayoutAlignment::End) offset = inner - total;
    // Horizontal runs left to right from the left padding; vertical runs top to bottom.
    float cursor = offset;
    for (Node* c : items) {
        const Vec2 s = c->RectSize();
        Vec3 p = c->LocalPosition();
        if (h) {
            const float x = r.x + _padding.left + cursor + s.x * c->Pivot().x;
            p.x = c->LocalPositionFor({x, 0}).x;
            cursor += s.x + _spacing;
        } else {
            // Y grows upwards, so this goes down from the top edge: with rect y -100, height 200
            // and no padding or offset, a first child 40 high with pivot 0.5 gets y 80.
            const float y = r.y + r.height - _padding.top - cursor - s.y * (1.0f - c->Pivot().y);
            p.y = c->LocalPositionFor({0, y}).y;
            cursor += s.y + _spacing;
        }
        c->SetLocalPosition(p);
    }
}

void LayoutGroup::Load(const LayoutFields& f) {
    const std::string axis = f.String("axis", "horizontal");
    if (axis == "horizontal") _axis = LayoutAxis::Horizontal;
    else if (axis == "vertical") _axis = LayoutAxis::Vertical;
    else throw LayoutError("field 'axis' must be horizontal or vertical");
    _spacing = f.Float("spacing", _spacing);
    const auto pad = f.Floats("padding"); // [left, right, top, bottom]
    // An empty list keeps the current padding.
    if (!pad.empty() && pad.size() != 4) throw LayoutError("field 'padding' needs four numbers");
    if (pad.size() == 4) _padding = {pad[0], pad[1], pad[2], pad[3]};
    const std::string a = f.String("alignment", "start");
    if (a == "start") _alignment = LayoutAlignment::Start;
    else if (a == "center") _alignment = LayoutAlignment::Center;
    else if (a == "end") _alignment = LayoutAlignment::End;
    else throw LayoutError("field 'alignment' must be start, center or end");
    _dirty = true;
}

} // namespace Quorlin::Platform

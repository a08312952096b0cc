/*
 * Flattens node trees into a list of draw commands, where a later command lies over an earlier
 * one. An entry point first runs CollectSelectables over its nodes to learn which control tints
 * which graphic, then Walk goes depth first and appends the commands. The map has to be complete
 * before the walk, since a control may come later in the tree than the graphic it tints. While
 * walking, _clip holds the mask area of the current subtree. Triangulations outlive a pass in
 * _polygons, stamped with _pass so that Prune can tell which were used.
 */
#include "platform/backends/sdl/DrawList.h"

#include <algorithm>

#include "platform/backends/sdl/Triangulate.h"
#include "platform/engine/Button.h"
#include "platform/engine/CanvasGroup.h"
#include "platform/engine/RectMask.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"

namespace Quorlin::Platform {

// Transforms the corners one by one, so a rotated or skewed rectangle keeps its true outline
// instead of becoming an upright box.
std::array<Vec2, 4> DrawCommand::Corners() const {
    const Rect r = localRect;
    return {matrix.Apply({r.x, r.y}), matrix.Apply({r.x + r.width, r.y}),
            matrix.Apply({r.x + r.width, r.y + r.height}), matrix.Apply({r.x, r.y + r.height})};
}

std::vector<DrawCommand> DrawListBuilder::Build() {
    // With a new pass number, cached polygons count as unused until Triangles stamps them again.
    ++_pass;
    _targets.clear();
    auto scenes = SceneManager::Instance().LoadedScenes();
    for (Scene* s : scenes) {
        for (size_t i = 0; i < s->RootCount(); ++i) CollectSelectables(*s->RootAt(i));
    }
    std::vector<DrawCommand> out;
    for (Scene* s : scenes) {
        for (size_t i = 0; i < s->RootCount(); ++i) Walk(*s->RootAt(i), out);
    }
    Prune();
    return out;
}

// Appends to what out already holds. The final Prune also drops triangulations of polygons outside
// this scene, so a builder that alternates between scenes has to triangulate again.
void DrawListBuilder::AppendScene(const Scene& scene, std::vector<DrawCommand>& out) {
    ++_pass;
    _targets.clear();
    for (size_t i = 0; i < scene.RootCount(); ++i) CollectSelectables(*scene.RootAt(i));
    for (size_t i = 0; i < scene.RootCount(); ++i) Walk(*scene.RootAt(i), out);
    Prune();
}

void DrawListBuilder::AppendNode(const Node& node, std::vector<DrawCommand>& out) {
    ++_pass;
    _targets.clear();
    CollectSelectables(node);
    Walk(node, out);
    Prune();
}

void DrawListBuilder::CollectSelectables(const Node& node) {
    // Skips inactive and dying subtrees just as Walk does, so their controls tint nothing.
    if (node.IsDestroyPending() || !node.ActiveSelf()) return;
    for (size_t i = 0; i < node.ComponentCount(); ++i) {
        const auto* s = dynamic_cast<const Selectable*>(node.ComponentAt(i));
        if (!s || !s->Enabled()) continue;
        // emplace keeps an existing entry: when two selectables share a target, the one met first
        // decides the tint.
        if (const Graphic* g = s->TargetGraphic()) _targets.emplace(g, s);
    }
    for (size_t i = 0; i < node.ChildCount(); ++i) CollectSelectables(*node.ChildAt(i));
}

void DrawListBuilder::Walk(const Node& node, std::vector<DrawCommand>& out) {
    // Inactive subtrees and nodes about to be destroyed are not drawn.
    if (node.IsDestroyPending() || !node.ActiveSelf()) return;
    // A CanvasGroup at zero alpha hides its whole subtree; skip the walk below it.
    if (CanvasGroup::GroupAlpha(&node) <= 0.0f) return;
    // A mask narrows the clip for its whole subtree; an empty clip hides it.
    const bool outerClipped = _clipped;
    const Rect outerClip = _clip;
    if (const auto* mask = node.GetComponent<RectMask>(); mask && mask->Enabled()) {
        _clip = _clipped ? RectMask::Intersect(_clip, mask->ScreenRect()) : mask->ScreenRect();
        _clipped = true;
    }
    // Puts the outer clip back on whichever path leaves the function, the early return below
    // included. Without it a mask would go on clipping the siblings that follow.
    struct Restore {
        DrawListBuilder* b;
        bool clipped;
        Rect clip;
        ~Restore() {
            b->_clipped = clipped;
            b->_clip = clip;
        }
    } restore{this, outerClipped, outerClip};
    if (_clipped && (_clip.width <= 0.0f || _clip.height <= 0.0f)) return;
    for (size_t i = 0; i < node.ComponentCount(); ++i) {
        const Component* c = node.ComponentAt(i);
        if (!c->Enabled()) continue;
        if (const auto* g = dynamic_cast<const Graphic*>(c)) AppendGraphic(*g, out);
    }
    // A slider's knob sits above its own graphics and below its children's.
    for (size_t i = 0; i < node.ComponentCount(); ++i) {
        const auto* s = dynamic_cast<const Slider*>(node.ComponentAt(i));
        if (s && s->Enabled()) AppendKnob(*s, out);
    }
    for (size_t i = 0; i < node.ChildCount(); ++i) Walk(*node.ChildAt(i), out);
}

// Multiplies the graphic's colour by the tint of the selectable targeting it, if there is one.
// Disabled wins over pressed. With the default tints, an opaque white graphic of a disabled
// control comes out as 0.78 grey with alpha 0.5.
Color DrawListBuilder::TintFor(const Graphic& g) const {
    Color c = g.GetColor();
    c.a = g.EffectiveAlpha();
    auto it = _targets.find(&g);
    if (it == _targets.end()) return c;
    const Selectable* s = it->second;
    bool pressed = false;
    if (const auto* b = dynamic_cast<const Button*>(s)) pressed = b->Pressed();
    if (const auto* sl = dynamic_cast<const Slider*>(s)) pressed = sl->Pressed();
    const Color t = !s->IsInteractive() ? _tints.disabled : pressed ? _tints.pressed : _tints.normal;
    return {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a};
}

void DrawListBuilder::AppendGraphic(const Graphic& g, std::vector<DrawCommand>& out) {
    const Node* node = g.GetNode();
    if (!node) return;
    DrawCommand cmd;
    cmd.source = &g;
    cmd.color = TintFor(g);
    // Tested after tinting, so a tint with zero alpha hides the graphic too.
    if (cmd.color.a <= 0.0f) return;
    cmd.matrix = node->WorldMatrix();
    cmd.localRect = node->LocalRect();

    if (const auto* img = dynamic_cast<const Image*>(&g)) {
        cmd.kind = DrawKind::Image;
        cmd.sprite = img->GetSprite();
        cmd.radialFill = img->Type() == ImageType::Filled;
        cmd.fillAmount = img->FillAmount();
        cmd.fillClockwise = img->FillClockwise();
        if (cmd.radialFill && cmd.fillAmount <= 0.0f) return;
        if (cmd.localRect.width == 0.0f || cmd.localRect.height == 0.0f) return;
    } else if (const auto* text = dynamic_cast<const Text*>(&g)) {
        if (text->String().empty() || text->FontSize() <= 0) return;
        cmd.kind = DrawKind::Text;
        cmd.text = text->String();
        cmd.font = text->Font();
        cmd.fontSize = text->FontSize();
        cmd.alignment = text->Alignment();
    } else if (auto* poly = dynamic_cast<PolygonGraphic*>(const_cast<Graphic*>(&g))) {
        // Drawing consumes the dirty flag, which is the one piece of graphic state it changes.
        cmd.kind = DrawKind::Polygon;
        // This reference points into _polygons; it stays valid here because Prune runs only after
        // the walk.
        const auto& indices = Triangles(*poly);
        const auto& pts = poly->Points();
        cmd.triangles.reserve(indices.size());
        // Indices refer to the untransformed points, so a node that only moves gets new vertices
        // here without a new triangulation.
        for (uint32_t i : indices) cmd.triangles.push_back(cmd.matrix.Apply(pts[i]));
        if (cmd.triangles.empty()) return;
    } else {
        return; // a graphic type this renderer does not know
    }
    if (_clipped) {
        // Wholly outside its clip (a row scrolled away): not drawn at all.
        if (cmd.kind == DrawKind::Polygon) {
            // A polygon is tested by its real vertices, as its points are not derived from the
            // node's rectangle.
            if (!RectMask::Overlaps(_clip, cmd.triangles.data(), static_cast<int>(cmd.triangles.size()))) return;
        } else {
            const auto corners = cmd.Corners();
            if (!RectMask::Overlaps(_clip, corners.data(), 4)) return;
        }
        cmd.clipped = true;
        cmd.clip = _clip;
    }
    out.push_back(std::move(cmd));
}

// Puts the knob on the horizontal middle line of the rectangle. For a range of 0 to 10 and a value
// of 2.5, t is 0.25; in a rectangle starting at x = -100 and 200 wide, the centre is at x = -50
// before the transform.
void DrawListBuilder::AppendKnob(const Slider& s, std::vector<DrawCommand>& out) {
    const Node* node = s.GetNode();
    if (!node) return;
    const Rect r = node->LocalRect();
    if (r.width <= 0.0f || r.height <= 0.0f) return;
    const float span = s.MaxValue() - s.MinValue();
    // An empty or reversed range puts the knob at the left end and avoids dividing by zero.
    const float t = span > 0.0f ? std::clamp((s.Value() - s.MinValue()) / span, 0.0f, 1.0f) : 0.0f;
    DrawCommand cmd;
    cmd.kind = DrawKind::SliderKnob;
    cmd.matrix = node->WorldMatrix();
    cmd.localRect = r;
    // The knob has no Graphic to pass to TintFor, so group alpha and tint are combined here.
    const float alpha = CanvasGroup::GroupAlpha(node);
    const Color t2 = !s.IsInteractive() ? _tints.disabled : s.Pressed() ? _tints.pressed : _tints.normal;
    cmd.color = {t2.r, t2.g, t2.b, alpha * t2.a};
    if (cmd.color.a <= 0.0f) return;
    cmd.knobCenter = cmd.matrix.Apply({r.x + r.width * t, r.y + r.height * 0.5f});
    // The knob's radius follows the slider's height on screen.
    const Vec2 top = cmd.matrix.Apply({r.x + r.width * t, r.y + r.height});
    const float dx = top.x - cmd.knobCenter.x, dy = top.y - cmd.knobCenter.y;
    // Distance from centre to top edge after the transform: a height of 40 at scale 2 gives a
    // radius of 40.
    cmd.knobRadius = std::sqrt(dx * dx + dy * dy);
    out.push_back(std::move(cmd));
}

const std::vector<uint32_t>& DrawListBuilder::Triangles(PolygonGraphic& p) {
    auto& entry = _polygons[&p];
    entry.seen = _pass;
    // A new graphic at a recycled address starts dirty, so a stale entry is never reused.
    if (p.VerticesDirty() || entry.pointCount != p.Points().size()) {
        entry.indices = Triangulate(p.Points());
        entry.pointCount = p.Points().size();
        p.ClearVerticesDirty();
    }
    return entry.indices;
}

void DrawListBuilder::Prune() {
    for (auto it = _polygons.begin(); it != _polygons.end();) {
        // The key is only an address and is not dereferenced, as the polygon may be gone by now.
        // erase returns the next iterator, so only the other branch advances.
        if (it->second.seen != _pass) it = _polygons.erase(it);
        else ++it;
    }
}

} // namespace Quorlin::Platform

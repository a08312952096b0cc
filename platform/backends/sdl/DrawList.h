#pragma once
// What one frame draws, as plain records in canvas coordinates (the engine's screen space:
// 1080x1920, origin lower-left, y up). The builder walks every loaded scene's tree in hierarchy
// order (parents before children, earlier siblings below later ones) and emits one command per
// visible graphic; the SDL renderer only turns these into triangles. Keeping the tree walk
// apart from SDL lets the draw order, alphas, tints and polygon triangles be checked without a
// renderer.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/EngineMath.h"
#include "platform/engine/Graphic.h"

namespace Quorlin::Platform {

class Node;
class Scene;
class Selectable;
class Slider;

enum class DrawKind {
    Image,      // a textured (or plain) quad, or its radial fill
    Text,       // a string laid out in the node's rectangle
    Polygon,    // filled triangles
    SliderKnob, // the handle of a slider at its value
};

struct DrawCommand {
    DrawKind kind = DrawKind::Image;
    // The graphic drawn (identity for the renderer's caches); null for a slider knob.
    const Graphic* source = nullptr;
    // Colour with the pressed / disabled tint applied; alpha is the effective alpha (colour
    // alpha times every CanvasGroup above).
    Color color;
    // Node space -> canvas, and the node's rectangle in node space.
    Affine2D matrix;
    Rect localRect;
    // Image.
    std::shared_ptr<const Sprite> sprite;
    bool radialFill = false;
    float fillAmount = 1.0f;
    bool fillClockwise = true;
    // Text.
    std::string text;
    std::string font;
    int fontSize = 24;
    TextAlignment alignment = TextAlignment::Center;
    // Polygon: canvas-space vertices, three per triangle.
    std::vector<Vec2> triangles;
    // Clip (a RectMask above the graphic): only what lies inside this canvas rectangle shows.
    bool clipped = false;
    Rect clip;
    // Slider knob: centre and radius in canvas space.
    Vec2 knobCenter;
    float knobRadius = 0.0f;

    // The four corners of the rectangle in canvas space: lower-left, lower-right, upper-right,
    // upper-left.
    std::array<Vec2, 4> Corners() const;
};

// How buttons and sliders show their state on their target graphic (colour multipliers).
struct SelectableTints {
    Color normal{1, 1, 1, 1};
    Color pressed{0.78f, 0.78f, 0.78f, 1};
    Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
};

class DrawListBuilder {
public:
    // Every loaded scene, in load order (the kept-nodes scene last, so on top).
    std::vector<DrawCommand> Build();
    // One scene, or one subtree (tests).
    void AppendScene(const Scene& scene, std::vector<DrawCommand>& out);
    void AppendNode(const Node& node, std::vector<DrawCommand>& out);

    void SetTints(SelectableTints tints) { _tints = tints; }
    const SelectableTints& Tints() const { return _tints; }

    // Triangulations kept across frames (a polygon is re-triangulated only when dirty).
    size_t CachedPolygons() const { return _polygons.size(); }

private:
    struct PolygonCache {
        std::vector<uint32_t> indices;
        size_t pointCount = 0;
        uint64_t seen = 0;
    };
    void CollectSelectables(const Node& node);
    void Walk(const Node& node, std::vector<DrawCommand>& out);
    void AppendGraphic(const Graphic& g, std::vector<DrawCommand>& out);
    void AppendKnob(const Slider& s, std::vector<DrawCommand>& out);
    Color TintFor(const Graphic& g) const;
    const std::vector<uint32_t>& Triangles(PolygonGraphic& p);
    void Prune();

    // The clip of the subtree being walked (RectMask), with whether there is one.
    bool _clipped = false;
    Rect _clip;

    SelectableTints _tints;
    std::unordered_map<const PolygonGraphic*, PolygonCache> _polygons;
    // Target graphic -> the selectable showing its state through it (rebuilt every pass).
    std::unordered_map<const Graphic*, const Selectable*> _targets;
    uint64_t _pass = 0;
};

} // namespace Quorlin::Platform

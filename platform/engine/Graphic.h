#pragma once
// Things that are drawn: images, texts and filled polygons. A graphic has a colour (its alpha
// is what fades animate), may be a target of touches (raycastTarget), and is drawn in
// hierarchy order, later siblings on top.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/EngineMath.h"
#include "platform/engine/Sprite.h"

namespace Quorlin::Platform {

class Graphic : public Component {
public:
    Color GetColor() const { return _color; }
    void SetColor(Color c) { _color = c; }
    float Alpha() const { return _color.a; }
    void SetAlpha(float a) { _color.a = a; }
    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool on) { _raycastTarget = on; }
    // Colour alpha times the alpha of every CanvasGroup above (what is actually drawn).
    float EffectiveAlpha() const;
    // Whether a touch at this screen point lands on the graphic (inside its rectangle; images
    // may refine this).
    virtual bool HitTest(Vec2 screen) const;

    void Load(const LayoutFields& f) override;

protected:
    Color _color{};
    bool _raycastTarget = true;
};

enum class ImageType { Simple, Filled };

class Image : public Graphic {
public:
    const std::string& SpriteName() const { return _spriteName; }
    const std::shared_ptr<const Sprite>& GetSprite() const { return _sprite; }
    // By name through the sprite cache; an unknown name leaves no sprite (drawn as its colour).
    void SetSprite(const std::string& name);
    void SetSprite(std::shared_ptr<const Sprite> sprite);

    ImageType Type() const { return _type; }
    void SetType(ImageType t) { _type = t; }
    // Radial fill (Filled type): share of the full turn shown, 0..1 (clamped).
    float FillAmount() const { return _fillAmount; }
    void SetFillAmount(float v);
    bool FillClockwise() const { return _fillClockwise; }
    void SetFillClockwise(bool cw) { _fillClockwise = cw; }

    // Touches where the sprite's alpha is below this threshold pass through (0: whole rect).
    float AlphaHitTestMinimumThreshold() const { return _alphaThreshold; }
    void SetAlphaHitTestMinimumThreshold(float t) { _alphaThreshold = t; }

    bool HitTest(Vec2 screen) const override;
    void Load(const LayoutFields& f) override;

private:
    std::string _spriteName;
    std::shared_ptr<const Sprite> _sprite;
    ImageType _type = ImageType::Simple;
    float _fillAmount = 1;
    bool _fillClockwise = true;
    float _alphaThreshold = 0;
};

enum class TextAlignment { Left, Center, Right };

class Text : public Graphic {
public:
    const std::string& String() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }
    int FontSize() const { return _fontSize; }
    void SetFontSize(int s) { _fontSize = s; }
    const std::string& Font() const { return _font; }
    void SetFont(std::string f) { _font = std::move(f); }
    TextAlignment Alignment() const { return _alignment; }
    void SetAlignment(TextAlignment a) { _alignment = a; }

    void Load(const LayoutFields& f) override;

private:
    std::string _text;
    std::string _font;
    int _fontSize = 24;
    TextAlignment _alignment = TextAlignment::Center;
};

// A filled polygon given by its ordered points in node space (the hold bodies). Drawing code
// rebuilds its triangles only when the graphic is dirty.
class PolygonGraphic : public Graphic {
public:
    const std::vector<Vec2>& Points() const { return _points; }
    void SetPoints(std::vector<Vec2> points) { _points = std::move(points); }
    // Copies into the storage already held, so a polygon redrawn every frame with the same number
    // of points (the hold bodies) does not allocate.
    void AssignPoints(std::span<const Vec2> points) { _points.assign(points.begin(), points.end()); }
    void SetVerticesDirty() { _dirty = true; }
    bool VerticesDirty() const { return _dirty; }
    // The drawing code takes the points and clears the flag.
    void ClearVerticesDirty() { _dirty = false; }

    void Load(const LayoutFields& f) override;

private:
    std::vector<Vec2> _points;
    bool _dirty = true;
};

} // namespace Quorlin::Platform

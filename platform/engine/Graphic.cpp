/*
 * Loads graphics from layout fields and decides which touches land on them. Each derived Load runs
 * Graphic::Load first and then reads its own fields, mostly with the present value as the
 * fallback. A touch is tested against the node's rectangle; an image with a threshold also looks
 * up the sprite's alpha at that spot.
 */
#include "platform/engine/Graphic.h"

#include <algorithm>

#include "platform/engine/CanvasGroup.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Node.h"

namespace Quorlin::Platform {

// A colour alpha of 0.8 under a group alpha of 0.5 gives 0.4.
float Graphic::EffectiveAlpha() const { return _color.a * CanvasGroup::GroupAlpha(GetNode()); }

bool Graphic::HitTest(Vec2 screen) const { return GetNode() && GetNode()->ContainsScreenPoint(screen); }

void Graphic::Load(const LayoutFields& f) {
    _color = f.ColorValue("color", _color);
    _raycastTarget = f.Bool("raycastTarget", _raycastTarget);
}

void Image::SetSprite(const std::string& name) {
    _spriteName = name;
    // An empty name drops the sprite without asking the cache.
    _sprite = name.empty() ? nullptr : SpriteCache::Instance().Get(name);
}

void Image::SetSprite(std::shared_ptr<const Sprite> sprite) {
    // Assigned in place so the name's storage is reused from one sprite to the next.
    if (sprite) _spriteName = sprite->Name();
    else _spriteName.clear();
    _sprite = std::move(sprite);
}

void Image::SetFillAmount(float v) { _fillAmount = std::clamp(v, 0.0f, 1.0f); }

bool Image::HitTest(Vec2 screen) const {
    const Node* n = GetNode();
    Vec2 local;
    if (!n || !n->ScreenToLocal(screen, local)) return false;
    const Rect r = n->LocalRect();
    if (!r.Contains(local)) return false;
    // Without a threshold, or without pixels to test, the whole rectangle takes the touch.
    if (_alphaThreshold <= 0 || !_sprite || r.width <= 0 || r.height <= 0) return true;
    // The hit becomes a share of the rectangle: with r.x = -50 and width 100, local.x = 0 gives u
    // = 0.5. The zero-size return above keeps these divisions defined.
    const float u = (local.x - r.x) / r.width;
    const float v = (local.y - r.y) / r.height;
    return _sprite->AlphaAt(u, v) >= _alphaThreshold;
}

void Image::Load(const LayoutFields& f) {
    Graphic::Load(f);
    if (f.Has("sprite")) SetSprite(f.SpriteValue("sprite"));
    // The fallback is "simple", not the present type, so leaving the field out resets a Filled
    // image.
    const std::string type = f.String("imageType", "simple");
    if (type == "filled") _type = ImageType::Filled;
    else if (type == "simple") _type = ImageType::Simple;
    else throw LayoutError("field 'imageType' must be \"simple\" or \"filled\"");
    SetFillAmount(f.Float("fillAmount", _fillAmount));
    _fillClockwise = f.Bool("fillClockwise", _fillClockwise);
    _alphaThreshold = f.Float("alphaHitTestMinimumThreshold", _alphaThreshold);
}

void Text::Load(const LayoutFields& f) {
    Graphic::Load(f);
    _text = f.String("text", _text);
    _font = f.String("font", _font);
    _fontSize = f.Int("fontSize", _fontSize);
    const std::string a = f.String("alignment", "center");
    if (a == "left") _alignment = TextAlignment::Left;
    else if (a == "center") _alignment = TextAlignment::Center;
    else if (a == "right") _alignment = TextAlignment::Right;
    else throw LayoutError("field 'alignment' must be left, center or right");
}

void PolygonGraphic::Load(const LayoutFields& f) {
    Graphic::Load(f);
    if (f.Has("points")) SetPoints(f.Points("points"));
    // SetPoints does not raise the flag, so a load raises it here.
    _dirty = true;
}

} // namespace Quorlin::Platform

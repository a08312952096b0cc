#pragma once
// What the per-frame movement needs of a cell view: whether it carries a cell view component,
// the lane and timestamp of its cell, its local position and its scale refresh. The cell views
// implement it; tests use a plain record.

namespace Korvo::Game {

struct LocalPosition3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

class ICellPlacementTarget {
public:
    virtual ~ICellPlacementTarget() = default;

    // False for a view without a hit or hold component; such a view is never moved.
    virtual bool HasCellView() const = 0;
    // Lane (`key`, 0-3) and timestamp (`ts`, ms) of the bound cell's beatmap action.
    virtual int CellKey() const = 0;
    virtual float CellTimestamp() const = 0;

    virtual void SetLocalPosition(LocalPosition3 position) = 0;
    virtual LocalPosition3 GetLocalPosition() const = 0;
    // The view resizes (and a hold view redraws its body) for this scale.
    virtual void RefreshScalePercentage(float sPercentage) = 0;
};

} // namespace Korvo::Game

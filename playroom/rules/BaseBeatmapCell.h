#pragma once
// The base of a cell's view. It lives with the rules because hit detection walks the views on the
// stage and reaches each cell model through CellModel(); the drawing views derive from it in the
// presentation layer (next to their engine component). Nothing here draws.
#include <cstdint>

#include "playroom/rules/BaseBeatmapCellModel.h"

namespace Korvo::Game {

class BaseBeatmapCell {
public:
    virtual ~BaseBeatmapCell() = default;

    // Binds the view to a model. A derived view switches its own model first and then calls this,
    // which marks the model shown, drops the handlers it held for another view and makes it visible.
    virtual void Refresh(BaseBeatmapCellModel* model);
    // The bound model; none in the base.
    virtual BaseBeatmapCellModel* CellModel() const { return nullptr; }
    virtual void RefreshScalePercentage(float sPercentage);

    // Both views stand for the same action.
    bool IsEqualTo(const BaseBeatmapCell& other) const;
    Game::CellType CellType() const;
    int32_t RecycleTime() const;
};

} // namespace Korvo::Game

#pragma once
// Moves every visible cell view to where its cell is at the current playing time; called once
// per frame after spawning and before the miss refresh of untouched holds.
#include <iterator>
#include <memory>
#include <span>
#include <utility>
#include <type_traits>

#include "playroom/rules/BaseBeatmapCell.h"
#include "playroom/view/cells/ICellPlacementTarget.h"

namespace Korvo::Game {

class CellPositionController {
public:
    // `views`: the play room's visible views in list order, as raw or smart pointers to
    // ICellPlacementTarget implementations (null entries are skipped). Before the music has
    // started (negative time) every view stays where it is.
    template <class Range>
        requires std::is_convertible_v<decltype(*(*std::begin(std::declval<const Range&>()))), ICellPlacementTarget&>
    static void UpdateStage(const Range& views, float currentTime) {
        if (currentTime < 0.0f) return;
        for (const auto& view : views) {
            if (view) UpdateCell(*view);
        }
    }
    // The play room's own list: views that carry no cell view component are skipped.
    static void UpdateStage(std::span<BaseBeatmapCell* const> views, float currentTime);

    static void UpdateCell(ICellPlacementTarget& cellView);
};

} // namespace Korvo::Game

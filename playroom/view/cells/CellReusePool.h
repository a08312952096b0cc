#pragma once
// Idle cell views, kept for reuse during the play so that no view is made or destroyed while the
// music runs. Views are pooled by cell kind and by the raw key value of the cell they last showed
// ("0_2": idle single-tap views last used on key value 2; "1_0": idle hold views of key value 0),
// so a view goes back to the lane it already knows.
//
// The pool holds its views weakly: a view whose node was destroyed meanwhile is dropped when it
// comes out. Storage is reused, so moving views in and out allocates nothing once the pool has
// held as many views of a kind as it holds now.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "playroom/rules/BaseBeatmapCellModel.h"
#include "playroom/view/cells/BeatmapCellView.h"

namespace Korvo::Game {

class CellReusePool {
public:
    using ViewSet = std::vector<Quorlin::Platform::ComponentRef<BeatmapCellView>>;

    // Decimal cell type, "_", decimal raw key value of the model's action.
    static std::string Identifier(const BaseBeatmapCellModel& model);

    // The idle views under an identifier; an empty set is made and kept on first use.
    ViewSet& QueueCellObjs(std::string_view identifier);
    // An idle view for this model, shown and refreshed with it; none when the pool has none of
    // this kind and key value (or only one whose node is gone, which is dropped).
    BeatmapCellView* DequeueCell(BaseBeatmapCellModel& model);
    // Puts the view under the identifier of the model it shows now; a view already pooled there
    // is not added twice. A view without a model is not pooled.
    void EnqueueCellObj(BeatmapCellView& view);

    // Idle views under an identifier (0 for an unknown one).
    size_t Count(std::string_view identifier) const;
    size_t TotalCount() const;

private:
    std::map<std::string, ViewSet, std::less<>> _pools;
};

} // namespace Korvo::Game

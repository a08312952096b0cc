/*
 * Sorts idle cell views into stacks by a text identifier and hands the latest one back, rebound to
 * a new model. Enqueueing and dequeueing both build the identifier from a model, so a view is
 * found again only by a cell of the same type and key value. The map of stacks is the only state,
 * and an identifier's entry stays once made.
 */
#include "playroom/view/cells/CellReusePool.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace Korvo::Game {

std::string CellReusePool::Identifier(const BaseBeatmapCellModel& model) {
    // At most "1_-2147483648": always within the short-string buffer, so no allocation.
    std::array<char, 24> buffer{};
    // The first number may use 12 of the 24 characters, which leaves at least 11 for the key value
    // after the separator.
    char* const end = buffer.data() + buffer.size();
    char* p = std::to_chars(buffer.data(), end - 12, static_cast<int32_t>(model.CellType)).ptr;
    *p++ = '_';
    p = std::to_chars(p, end, model.Model.keyValue).ptr;
    return std::string(buffer.data(), p);
}

CellReusePool::ViewSet& CellReusePool::QueueCellObjs(std::string_view identifier) {
    auto it = _pools.find(identifier);
    if (it == _pools.end()) it = _pools.emplace(std::string(identifier), ViewSet{}).first;
    return it->second;
}

BeatmapCellView* CellReusePool::DequeueCell(BaseBeatmapCellModel& model) {
    ViewSet& set = QueueCellObjs(Identifier(model));
    if (set.empty()) return nullptr;
    BeatmapCellView* view = set.back().Get();
    set.pop_back();
    if (!view || !view->LiveNode()) return nullptr;
    view->NeedHidden(false);
    view->Refresh(&model);
    return view;
}

void CellReusePool::EnqueueCellObj(BeatmapCellView& view) {
    const BaseBeatmapCellModel* model = view.CellModel();
    if (!model) return;
    ViewSet& set = QueueCellObjs(Identifier(*model));
    // A view pooled twice could be handed to two cells at once.
    const bool pooled = std::any_of(set.begin(), set.end(), [&](const auto& ref) { return ref.Get() == &view; });
    if (!pooled) set.emplace_back(&view);
}

size_t CellReusePool::Count(std::string_view identifier) const {
    auto it = _pools.find(identifier);
    return it == _pools.end() ? 0 : it->second.size();
}

size_t CellReusePool::TotalCount() const {
    size_t n = 0;
    for (const auto& [id, set] : _pools) n += set.size();
    return n;
}

} // namespace Korvo::Game

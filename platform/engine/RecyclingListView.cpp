/*
 * Keeps a window of row views matched to the scroll offset. ReloadData turns row heights into the
 * running tops in _tops, and Layout, run each Update, uses them to find the visible rows, returns
 * views that left to _spare, and takes or creates views for rows that entered. Views stay children
 * of the content node throughout; spare ones are merely inactive. Row counts and tops are read
 * only in ReloadData, so a source whose rows change must be followed by that call.
 */
#include "platform/engine/RecyclingListView.h"

#include "platform/engine/Node.h"
#include "platform/engine/ScrollArea.h"

#include <algorithm>

namespace Quorlin::Platform {

void RecyclingListView::Awake() {
    Node* node = GetNode();
    _scroll = node->GetComponent<ScrollArea>();
    if (!_scroll) _scroll = node->AddComponent<ScrollArea>();
    _content = node->Find("Content");
    if (!_content) _content = Node::Create("Content", node);
    _scroll->SetVertical(true);
    _scroll->SetHorizontal(false);
    _scroll->SetContent(_content);
}

void RecyclingListView::SetDataSource(ListDataSource* source) {
    // Setting the same source again does nothing; changed data in it needs ReloadData.
    if (source == _source) return;
    // Views of another source's templates are of no use to this one. Deferred: the switch may come
    // from a row's own click.
    for (const Live& live : _live)
        Node::Destroy(live.view);
    _live.clear();
    for (auto& spare : _spare)
        for (Node* view : spare)
            Node::Destroy(view);
    // Both lists must be empty before ReloadData, whose Layout would otherwise hand the old
    // source's views to the new one.
    _spare.clear();
    _source = source;
    ReloadData();
}

void RecyclingListView::ReloadData() {
    _tops.clear();
    _total = 0.0f;
    const size_t n = _source ? _source->NumberOfRows() : 0;
    _tops.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        _tops.push_back(_total);
        // Negative heights count as zero, which keeps _tops in ascending order as the binary
        // search in RowAt requires.
        _total += std::max(0.0f, _source->RowHeight(i));
    }
    if (_content) {
        const Vec2 size = _content->Size();
        _content->SetAnchors({0, 1}, {1, 1});
        _content->SetSize({0.0f, _total});
        (void)size;
    }
    if (_scroll) _scroll->SetScrollOffset(_scroll->ScrollOffset()); // clamp to the new range
    Layout(true);
}

void RecyclingListView::ScrollToRow(size_t row) {
    if (!_scroll) return;
    _scroll->SetScrollOffset({0.0f, RowTop(row)});
    // Laid out at once instead of at the next Update, so ViewForRow can already find the row on
    // return.
    Layout(false);
}

Node* RecyclingListView::ViewForRow(size_t row) const {
    for (const Live& live : _live)
        if (live.row == row) return live.view;
    return nullptr;
}

size_t RecyclingListView::FirstLiveRow() const {
    // _live is not sorted by row, because Layout appends new rows after the kept ones; hence the
    // full scan here and in EndLiveRow.
    size_t first = _tops.size();
    for (const Live& live : _live)
        first = std::min(first, live.row);
    return _live.empty() ? 0 : first;
}

size_t RecyclingListView::EndLiveRow() const {
    size_t end = 0;
    for (const Live& live : _live)
        end = std::max(end, live.row + 1);
    return end;
}

size_t RecyclingListView::RowAt(float y) const {
    // The last row whose top is at or above y.
    auto it = std::upper_bound(_tops.begin(), _tops.end(), y);
    return it == _tops.begin() ? 0 : static_cast<size_t>(it - _tops.begin()) - 1;
}

void RecyclingListView::Recycle(const Live& live) {
    live.view->SetActive(false);
    // Templates index _spare directly, so it grows to the highest template recycled so far.
    if (static_cast<size_t>(live.rowTemplate) >= _spare.size()) _spare.resize(live.rowTemplate + 1);
    _spare[live.rowTemplate].push_back(live.view);
}

Node* RecyclingListView::Obtain(int rowTemplate) {
    if (static_cast<size_t>(rowTemplate) < _spare.size() && !_spare[rowTemplate].empty()) {
        Node* view = _spare[rowTemplate].back();
        _spare[rowTemplate].pop_back();
        view->SetActive(true);
        return view;
    }
    // No spare view of this template is left. The source may return null, in which case Layout
    // skips the row and tries again on its next pass.
    Node* view = _source->CreateRowView(rowTemplate, _content);
    if (view) {
        if (view->Parent() != _content) view->SetParent(_content);
        ++_created;
    }
    return view;
}

void RecyclingListView::Update() {
    Layout(false);
}

void RecyclingListView::Layout(bool rebindAll) {
    if (!_source || !_content || !_scroll) return;
    const size_t n = _tops.size();
    const float viewHeight = GetNode()->RectSize().y;
    const float top = _scroll->ScrollOffset().y - _margin;
    const float bottom = _scroll->ScrollOffset().y + viewHeight + _margin;
    size_t first = 0, end = 0;
    // With ten rows of 100, a view height of 300, margin 200 and offset 300, top is 100 and bottom
    // 800, so first = 1 and end = 9. When nothing is in range both stay 0 and every live view is
    // recycled.
    if (n > 0 && bottom > 0.0f && top < _total) {
        first = RowAt(std::max(0.0f, top));
        end = RowAt(bottom) + 1;
        end = std::min(end, n);
    }

    // Rows that left the range give their views back; a row whose template changed is rebuilt.
    _keep.clear();
    // Recycling comes before the build loop so that a view leaving at one edge can serve a row
    // entering at the other in the same pass.
    for (const Live& live : _live) {
        const bool inRange = live.row >= first && live.row < end;
        if (inRange && live.row < n && _source->RowTemplate(live.row) == live.rowTemplate)
            _keep.push_back(live);
        else
            Recycle(live);
    }
    std::swap(_live, _keep);
    // Kept rows are rebound only on a reload; newly obtained views are bound in the loop below in
    // either case, since a reused view still shows its former row.
    if (rebindAll)
        for (const Live& live : _live)
            _source->BindRow(live.view, live.row);

    for (size_t row = first; row < end; ++row) {
        bool built = false;
        for (const Live& live : _live)
            if (live.row == row) built = true;
        if (built) continue;
        const int rowTemplate = std::max(0, _source->RowTemplate(row));
        Node* view = Obtain(rowTemplate);
        if (!view) continue;
        _source->BindRow(view, row);
        _live.push_back({row, rowTemplate, view});
    }
    for (const Live& live : _live) {
        Node* view = live.view;
        // Anchoring to the content's top edge makes the width follow the content and the height
        // come from the size alone. Screen y grows upwards, so a row whose top is 120 sits at y =
        // -120.
        view->SetAnchors({0, 1}, {1, 1});
        view->SetPivot({0, 1});
        const float height = std::max(0.0f, _source->RowHeight(live.row));
        view->SetSize({0.0f, height});
        view->SetLocalPosition({0.0f, -_tops[live.row], 0.0f});
    }
}

} // namespace Quorlin::Platform

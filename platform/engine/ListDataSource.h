#pragma once
// What a RecyclingListView asks of the code that owns the rows: how many there are, how tall each
// is, which row template each uses, how to build a view from a template and how to show a row's
// data in a view. Views are reused: BindRow must set everything a row shows.
#include <cstddef>

namespace Quorlin::Platform {

class Node;

class ListDataSource {
public:
    virtual ~ListDataSource() = default;
    virtual size_t NumberOfRows() const = 0;
    // Height of a row in pixels (> 0).
    virtual float RowHeight(size_t row) const = 0;
    // Which template the row's view is built from (small non-negative numbers; 0 when one kind).
    virtual int RowTemplate(size_t row) const {
        (void)row;
        return 0;
    }
    // A new view of a template under `parent`. Called only when no spare view of it exists.
    virtual Node* CreateRowView(int rowTemplate, Node* parent) = 0;
    // Shows row `row` in `view` (a view of the row's template, fresh or reused).
    virtual void BindRow(Node* view, size_t row) = 0;
};

} // namespace Quorlin::Platform

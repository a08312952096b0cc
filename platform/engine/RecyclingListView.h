#pragma once
// A vertical list that builds views only for the rows on screen plus a margin above and below,
// and reuses the views of rows that scroll out for rows that scroll in. It sits on a node with a
// ScrollArea (added when missing) and fills the area's content; the rows come from a
// ListDataSource. Per frame it lays out only the rows in view, so thousands of rows cost what a
// screenful costs, and a steady scroll allocates nothing.
#include "platform/engine/Component.h"
#include "platform/engine/ListDataSource.h"

#include <cstddef>
#include <vector>

namespace Quorlin::Platform {

class Node;
class ScrollArea;

class RecyclingListView : public Component {
public:
    // Not owned; must outlive the view or be replaced by null first.
    void SetDataSource(ListDataSource* source);
    ListDataSource* DataSource() const { return _source; }
    // Pixels of rows kept built beyond each edge of the view (so a flick shows no empty edge).
    void SetMargin(float pixels) { _margin = pixels; }

    // The data changed: re-reads the number and heights of rows and rebinds every row in view.
    void ReloadData();
    // Brings `row` to the top of the view (as far as the range allows).
    void ScrollToRow(size_t row);

    ScrollArea* Scroll() const { return _scroll; }
    Node* ContentNode() const { return _content; }
    // The view showing `row`, or null when the row is not built.
    Node* ViewForRow(size_t row) const;
    // Rows with a view now / views ever built.
    size_t LiveRowCount() const { return _live.size(); }
    size_t CreatedViewCount() const { return _created; }
    // The first and one past the last row with a view (equal when none).
    size_t FirstLiveRow() const;
    size_t EndLiveRow() const;
    // Top of a row from the content's top, in pixels.
    float RowTop(size_t row) const { return row < _tops.size() ? _tops[row] : _total; }

    void Awake() override;
    void Update() override;

private:
    struct Live {
        size_t row;
        int rowTemplate;
        Node* view;
    };
    void Layout(bool rebindAll);
    void Recycle(const Live& live);
    Node* Obtain(int rowTemplate);
    size_t RowAt(float y) const;

    ListDataSource* _source = nullptr;
    ScrollArea* _scroll = nullptr;
    Node* _content = nullptr;
    float _margin = 200.0f;
    std::vector<float> _tops; // prefix sums of the heights
    float _total = 0.0f;
    std::vector<Live> _live;
    std::vector<Live> _keep;                // scratch of Layout, storage kept
    std::vector<std::vector<Node*>> _spare; // per template
    size_t _created = 0;
    bool _dirty = true;
};

} // namespace Quorlin::Platform

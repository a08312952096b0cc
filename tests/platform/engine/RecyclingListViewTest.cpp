#include "platform/engine/RecyclingListView.h"

#include "platform/engine/Graphic.h"
#include "platform/engine/Node.h"
#include "platform/engine/ScrollArea.h"
#include "platform/engine/TouchInput.h"
#include "tests/platform/engine/EngineTestSupport.h"

#include <string>
#include <vector>

namespace Quorlin::Platform::Testing {
namespace {

// Rows of 100 px (every tenth a 200 px header of template 1); each view shows its row's label.
class Rows : public ListDataSource {
public:
    std::vector<std::string> labels;
    bool headers = false;
    int created[2] = {0, 0};

    size_t NumberOfRows() const override { return labels.size(); }
    float RowHeight(size_t row) const override { return RowTemplate(row) == 1 ? 200.0f : 100.0f; }
    int RowTemplate(size_t row) const override { return headers && row % 10 == 0 ? 1 : 0; }
    Node* CreateRowView(int rowTemplate, Node* parent) override {
        ++created[rowTemplate];
        Node* view = Node::Create(rowTemplate == 1 ? "Header" : "Row", parent);
        view->AddComponent<Text>();
        return view;
    }
    void BindRow(Node* view, size_t row) override { view->GetComponent<Text>()->SetText(labels[row]); }
};

// A 400x1000 list at screen (0..400, 0..1000) with a 200 px margin: 10 rows in view, 12 + 2 kept.
class RecyclingListViewTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Node* n = Node::Create("List");
        n->SetAnchors({0, 0}, {0, 0});
        n->SetPivot({0, 0});
        n->SetSize({400, 1000});
        list = n->AddComponent<RecyclingListView>();
        list->SetMargin(200.0f);
    }
    void Fill(size_t n) {
        rows.labels.clear();
        for (size_t i = 0; i < n; ++i)
            rows.labels.push_back("row " + std::to_string(i));
        list->SetDataSource(&rows);
        Frame();
    }
    // Every live row's view shows its own row and sits at its place in the content.
    void ExpectBoundRows() {
        for (size_t row = list->FirstLiveRow(); row < list->EndLiveRow(); ++row) {
            Node* view = list->ViewForRow(row);
            ASSERT_NE(view, nullptr) << row;
            EXPECT_EQ(view->GetComponent<Text>()->String(), rows.labels[row]);
            EXPECT_FLOAT_EQ(view->LocalPosition().y, -list->RowTop(row));
            EXPECT_TRUE(view->ActiveSelf());
        }
    }
    Rows rows;
    RecyclingListView* list = nullptr;
};

TEST_F(RecyclingListViewTest, AThousandRowsBuildOnlyTheVisibleRowsAndTheMargin) {
    Fill(1000);
    // 1000 px of view plus 200 px below: rows 0..12.
    EXPECT_EQ(list->FirstLiveRow(), 0u);
    EXPECT_EQ(list->EndLiveRow(), 13u);
    EXPECT_EQ(list->CreatedViewCount(), 13u);
    EXPECT_FLOAT_EQ(list->Scroll()->MaxOffset().y, 99000.0f);
    ExpectBoundRows();

    // Scrolling through the whole list reuses those views: never more than in view plus margins.
    for (float y = 0; y <= 99000.0f; y += 350.0f) {
        list->Scroll()->SetScrollOffset({0, y});
        Frame();
        ASSERT_LE(list->LiveRowCount(), 15u) << y;
        ASSERT_LE(list->CreatedViewCount(), 15u) << y;
    }
    list->ScrollToRow(500);
    Frame();
    EXPECT_EQ(list->FirstLiveRow(), 498u);
    ExpectBoundRows();
    EXPECT_LE(list->CreatedViewCount(), 15u);
}

TEST_F(RecyclingListViewTest, ChangedDataRebindsTheRowsInView) {
    Fill(50);
    list->ScrollToRow(20);
    Frame();
    for (auto& label : rows.labels)
        label += " (new)";
    rows.labels.resize(25);
    list->ReloadData();
    Frame();
    // The range shrank: the view is clamped to the last rows, every one showing the new data.
    EXPECT_FLOAT_EQ(list->Scroll()->ScrollOffset().y, 1500.0f);
    EXPECT_EQ(list->EndLiveRow(), 25u);
    ExpectBoundRows();
    rows.labels.clear();
    list->ReloadData();
    Frame();
    EXPECT_EQ(list->LiveRowCount(), 0u);
}

TEST_F(RecyclingListViewTest, EachTemplateKeepsItsOwnViews) {
    rows.headers = true;
    Fill(300);
    for (float y = 0; y <= 30000.0f; y += 250.0f) {
        list->Scroll()->SetScrollOffset({0, y});
        Frame();
        for (size_t row = list->FirstLiveRow(); row < list->EndLiveRow(); ++row)
            ASSERT_EQ(list->ViewForRow(row)->Name(), rows.RowTemplate(row) == 1 ? "Header" : "Row") << row;
    }
    EXPECT_LE(rows.created[1], 3);
    EXPECT_LE(rows.created[0], 15);
    ExpectBoundRows();
}

TEST_F(RecyclingListViewTest, AFlickScrollsTheRowsOnVirtualTime) {
    Fill(500);
    auto& touch = TouchInput::Instance();
    const int f = touch.PressFinger({200, 100});
    Frame();
    for (int i = 1; i <= 4; ++i) {
        touch.MoveFinger(f, {200, 100.0f + 150.0f * static_cast<float>(i)});
        Frame();
    }
    touch.ReleaseFinger(f);
    Frames(120);
    EXPECT_GT(list->FirstLiveRow(), 5u);
    ExpectBoundRows();
}

} // namespace
} // namespace Quorlin::Platform::Testing

// What a player feels on the song list: one whole engine frame (every component's Update, the
// list's layout and recycling, the scroll area's motion) plus the draw list of the frame, for a
// 500-row recycling list scrolled at a steady 720 px/s, each row with its own 128x128 cover and a
// 200-character title and an artist line. Rows are 180 px on a 1080x1920 canvas.
//  - BM_ListViewScroll/margin:200 — the default margin (about 14 live rows).
//  - BM_ListViewScroll/margin:1000 — a large margin (about 25 live rows).
// Counters: median and 99th percentile of the frame times (µs), heap allocations per frame
// (counted by replacing the global operator new; engine_allocs_per_frame: the engine frame alone,
// without the draw list), live rows and draw commands per frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/ListScrollFrames.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Time.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/Node.h"
#include "platform/engine/RecyclingListView.h"

namespace {

using namespace Quorlin::Platform;

struct Song {
    std::string title, artist;
    std::shared_ptr<const Sprite> cover;
};

class SongRows : public ListDataSource {
public:
    explicit SongRows(size_t n) {
        for (size_t i = 0; i < n; ++i) {
            const float shade = static_cast<float>(i % 17) / 17.0f;
            songs.push_back({std::string(200, static_cast<char>('a' + i % 26)), "Artist " + std::to_string(i),
                             Sprite::Solid("cover-" + std::to_string(i), 128, 128, {shade, 0.5f, 1 - shade, 1})});
        }
    }
    size_t NumberOfRows() const override { return songs.size(); }
    float RowHeight(size_t) const override { return 180.0f; }
    Node* CreateRowView(int, Node* parent) override {
        Node* row = Node::Create("Row", parent);
        Node* cover = Node::Create("Cover", row);
        cover->SetAnchors({0, 0.5f}, {0, 0.5f});
        cover->SetSize({150, 150});
        cover->SetLocalPosition({100, 0, 0});
        cover->AddComponent<Image>();
        Node* title = Node::Create("Title", row);
        title->SetSize({700, 60});
        title->SetLocalPosition({100, 30, 0});
        title->AddComponent<Text>()->SetFontSize(40);
        Node* artist = Node::Create("Artist", row);
        artist->SetSize({700, 40});
        artist->SetLocalPosition({100, -40, 0});
        artist->AddComponent<Text>()->SetFontSize(28);
        return row;
    }
    void BindRow(Node* view, size_t row) override {
        const Song& s = songs[row];
        view->Find("Cover")->GetComponent<Image>()->SetSprite(s.cover);
        view->Find("Title")->GetComponent<Text>()->SetText(s.title);
        view->Find("Artist")->GetComponent<Text>()->SetText(s.artist);
    }
    std::vector<Song> songs;
};

void BM_ListViewScroll(benchmark::State& state) {
    FrameLoop::Instance().Clear();
    Time::Reset();
    Engine::Instance().Reset();
    Engine::Instance().Attach();
    SongRows rows(500);
    Node* node = Node::Create("List");
    node->SetAnchors({0, 0}, {1, 1});
    auto* list = node->AddComponent<RecyclingListView>();
    list->SetMargin(static_cast<float>(state.range(0)));
    list->SetDataSource(&rows);
    int64_t frame = 0;
    QuorlinBench::MeasureListScroll(state, *list, [&frame] {
        ++frame;
        Time::SetFrame(frame, static_cast<float>(static_cast<double>(frame) / 60.0), 1.0f / 60.0f);
        FrameLoop::Instance().RunFrame();
    });
    list->SetDataSource(nullptr);
    Engine::Instance().Reset();
    FrameLoop::Instance().Clear();
}
// 7500 frames: the whole list (90,000 px) passes once at 12 px per frame.
BENCHMARK(BM_ListViewScroll)->Arg(200)->Arg(1000)->ArgName("margin")->Iterations(7500)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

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

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/backends/sdl/DrawList.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Time.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/Node.h"
#include "platform/engine/RecyclingListView.h"
#include "platform/engine/ScrollArea.h"
#include "tests/support/CountingNew.h"
#include "tests/support/Percentile.h"

namespace {

using namespace Quorlin::Platform;
using QuorlinTest::Allocations;
using QuorlinTest::Percentile;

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
    DrawListBuilder builder;
    std::vector<DrawCommand> commands;
    int64_t frame = 0;
    long frameAllocations = 0;
    auto step = [&] {
        ++frame;
        Time::SetFrame(frame, static_cast<float>(static_cast<double>(frame) / 60.0), 1.0f / 60.0f);
        // 12 px per frame down the list, back to the top at its end.
        const float max = list->Scroll()->MaxOffset().y;
        const float y = list->Scroll()->ScrollOffset().y + 12.0f;
        list->Scroll()->SetScrollOffset({0, y > max ? 0.0f : y});
        const long before = Allocations();
        FrameLoop::Instance().RunFrame();
        frameAllocations += Allocations() - before;
        commands = builder.Build();
    };
    for (int i = 0; i < 120; ++i)
        step(); // warm: every view built, caches filled

    std::vector<double> times;
    times.reserve(static_cast<size_t>(state.max_iterations));
    long allocations = 0;
    double live = 0, drawn = 0;
    for (auto _ : state) {
        const long before = Allocations();
        const auto t0 = std::chrono::steady_clock::now();
        step();
        const auto t1 = std::chrono::steady_clock::now();
        allocations += Allocations() - before;
        times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        live += static_cast<double>(list->LiveRowCount());
        drawn += static_cast<double>(commands.size());
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["median_us"] = Percentile(times, 0.5);
    state.counters["p99_us"] = Percentile(times, 0.99);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / n;
    state.counters["engine_allocs_per_frame"] = static_cast<double>(frameAllocations) / n;
    state.counters["live_rows"] = live / n;
    state.counters["draw_commands"] = drawn / n;
    state.counters["views_built"] = static_cast<double>(list->CreatedViewCount());
    list->SetDataSource(nullptr);
    Engine::Instance().Reset();
    FrameLoop::Instance().Clear();
}
// 7500 frames: the whole list (90,000 px) passes once at 12 px per frame.
BENCHMARK(BM_ListViewScroll)->Arg(200)->Arg(1000)->ArgName("margin")->Iterations(7500)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

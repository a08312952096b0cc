/*
 * Maps a flat row index to header, song or footer, and every other answer follows from that
 * mapping: height, view name and the song behind the row. CreateView makes a row's node, NameView
 * labels it and returns its kind, and BindSong fills the nodes that carry a SongCellView. No state
 * is kept, so callers pass the current song count or list each time.
 */
#include "screens/main/SongListRows.h"

#include <utility>

#include "platform/core/Log.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Node.h"
#include "platform/engine/RecyclingListView.h"
#include "platform/engine/ScrollArea.h"
#include "screens/main/CellViewFooter.h"
#include "screens/main/ChoiceLevelItem.h"
#include "screens/main/SongCellView.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;

void SongListRows::Register() {
    SongCellView::Register();
    CellViewFooter::Register();
    ChoiceLevelItem::Register();
}

void SongListRows::Prepare(P::RecyclingListView& list) {
    list.SetMargin(kRowHeight * 2);
    if (auto* area = list.Scroll()) area->SetMovement(P::ScrollArea::Movement::Elastic);
}

// Three songs give five rows: row 0 is the header, rows 1 to 3 are songs and row 4 is the footer.
int SongListRows::Count(size_t songs) {
    return static_cast<int>(songs) + 2;
}

SongListRows::Kind SongListRows::KindOf(size_t row, size_t songs) {
    if (row == 0) return kHeaderRow;
    if (row <= songs) return kSongRow;
    return kFooterRow;
}

float SongListRows::Height(size_t row, size_t songs, float headerHeight) {
    switch (KindOf(row, songs)) {
    case kHeaderRow:
        return headerHeight;
    case kSongRow:
        return kRowHeight;
    default:
        return kFooterHeight;
    }
}

P::Node* SongListRows::CreateView(int kind, const Templates& templates, P::Node* parent, const char* tag) {
    // A kind that is neither header nor song falls through to the footer prefab.
    const std::string& prefab = kind == kHeaderRow ? templates.header
                                : kind == kSongRow ? templates.song
                                                   : templates.footer;
    P::Node* view = P::Instantiate(prefab, parent);
    if (view == nullptr) {
        P::Log::Tagged(tag, "cannot build the row template " + prefab);
        view = P::Node::Create("Row", parent);
    }
    return view;
}

SongListRows::Kind SongListRows::NameView(P::Node& view, size_t row, const AudioModelList& songs) {
    const Kind kind = KindOf(row, songs.size());
    if (kind == kHeaderRow)
        view.SetName(kHeaderName);
    else if (kind == kFooterRow)
        view.SetName(kFooterName);
    else
        view.SetName(songs[row - 1]->aid.value_or(""));
    return kind;
}

void SongListRows::BindSong(P::Node& view, const AudioModelRef& song, SelectedHandler selected, bool highlighted) {
    auto* cell = view.GetComponent<SongCellView>();
    if (!cell) return;
    cell->Refresh(song);
    cell->SetSelectedHandler(std::move(selected));
    cell->SetHighlighted(highlighted);
}

} // namespace Korvo::Game

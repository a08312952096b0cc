#pragma once
// The rows of a song list as the main list and the result screen lay them out: a header row, one
// row per song (a SongCellView), and a footer row. The screens keep their own header and what a
// tap does; the row kinds, heights, names and the building and binding of the song rows are here.
#include <cstddef>
#include <functional>
#include <string>

#include "screens/SongsManager.h"

namespace Quorlin::Platform {
class Node;
class RecyclingListView;
} // namespace Quorlin::Platform

namespace Korvo::Game {

class SongListRows {
public:
    enum Kind : int { kHeaderRow = 0, kSongRow = 1, kFooterRow = 2 };

    static constexpr float kRowHeight = 220.0f;
    static constexpr float kFooterHeight = 20.0f;
    static constexpr const char* kHeaderName = "[Header]";
    static constexpr const char* kFooterName = "[Footer]";

    // The prefabs of the three kinds of row.
    struct Templates {
        const std::string& header;
        const std::string& song;
        const std::string& footer;
    };
    using SelectedHandler = std::function<void(const AudioModelRef&)>;

    // The components the rows and the difficulty chooser are built of.
    static void Register();
    // The list's margin (two rows built ahead) and its elastic ends.
    static void Prepare(Quorlin::Platform::RecyclingListView& list);

    // A header, `songs` rows and a footer.
    static int Count(size_t songs);
    static Kind KindOf(size_t row, size_t songs);
    static float Height(size_t row, size_t songs, float headerHeight);

    // A row's view from its kind's prefab; a prefab that cannot be built gives an empty node
    // (logged under `tag`), which keeps the rows below in place.
    static Quorlin::Platform::Node* CreateView(int kind, const Templates& templates, Quorlin::Platform::Node* parent,
                                               const char* tag);
    // Names a row's view "[Header]", "[Footer]" or its song's aid; the row's kind.
    static Kind NameView(Quorlin::Platform::Node& view, size_t row, const AudioModelList& songs);
    // A song row shows `song`; its tap hands the song to `selected`.
    static void BindSong(Quorlin::Platform::Node& view, const AudioModelRef& song, SelectedHandler selected,
                         bool highlighted);
};

} // namespace Korvo::Game

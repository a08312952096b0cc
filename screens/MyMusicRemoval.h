#pragma once
// Taking a song out of My music from the main list: its row's remove button asks first (a
// dialog naming the song; "Remove" or "Cancel"), and a confirmed removal deletes the song's
// files and charts from the store, refreshes the catalogue (the row goes; the "My music"
// category goes with the last song) and says so in a toast.
#include "screens/SongsManager.h"

namespace Korvo::Game {

class MyMusicRemoval {
public:
    // Opens the question for `song` (a song of My music; any other is left alone).
    static void Ask(const AudioModelRef& song);
    // The removal itself, as the dialog's "Remove" does it: true when the store held the song.
    static bool Remove(const std::string& aid);
};

} // namespace Korvo::Game

#pragma once
// A file dropped on the game's window becomes a song of My music: the add starts on a worker
// with the progress panel over the scene, and a toast tells how it ended (added, or the reason
// the file was refused). The catalogue is refreshed after a song was added, so the song is
// listed at once. A file dropped while another is being added is turned away with a toast.
#include <filesystem>
#include <functional>

#include "screens/MyMusicAdder.h"

namespace Korvo::Game {

class MyMusicDrop {
public:
    // Listens to the window's dropped files from now on; the songs go to the store under
    // `storeRoot`. `ended` (optional) hears every outcome after its toast was shown. Installing
    // again replaces the earlier listener.
    static void Install(std::filesystem::path storeRoot, std::function<void(const MyMusicAddOutcome&)> ended = {});
    static void Uninstall();

    // What a drop does (the listener calls it, and so does the "Add your music" panel with the
    // path typed into it): starts the add, or says why it did not.
    static void Dropped(const std::filesystem::path& file);
};

} // namespace Korvo::Game

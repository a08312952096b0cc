/*
 * Keeps one process-wide DropState: the store root, the optional callback and the id of the window
 * listener. Dropped either shows the busy toast or starts MyMusicAdder and then opens a progress
 * panel. When the add ends, the callback closes that panel, relists if a song was added, shows the
 * toast and calls `ended`, in that order. Install has to run before the first Dropped, because the
 * root is set there.
 */
#include "screens/MyMusicDrop.h"

#include <optional>

#include "platform/engine/FileDropInput.h"
#include "screens/I18N.h"
#include "screens/MyMusicProgressPanel.h"
#include "screens/ToastManager.h"
#include "screens/main/MyMusicListing.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;

namespace {

struct DropState {
    std::optional<int> listener;
    std::filesystem::path root;
    std::function<void(const MyMusicAddOutcome&)> ended;
};

DropState& State() {
    static DropState state;
    return state;
}

} // namespace

void MyMusicDrop::Install(std::filesystem::path storeRoot, std::function<void(const MyMusicAddOutcome&)> ended) {
    Uninstall();
    DropState& s = State();
    s.root = std::move(storeRoot);
    s.ended = std::move(ended);
    s.listener = P::FileDropInput::Instance().Dropped.AddListener([](const std::string& path) { Dropped(path); });
}

void MyMusicDrop::Uninstall() {
    DropState& s = State();
    if (s.listener) P::FileDropInput::Instance().Dropped.RemoveListener(*s.listener);
    // The root is kept, so a direct call of Dropped after this still uses the same store.
    s.listener.reset();
    s.ended = {};
}

void MyMusicDrop::Dropped(const std::filesystem::path& file) {
    auto& adder = MyMusicAdder::Instance();
    if (adder.IsAdding()) {
        ToastManager::Instance()->Show(
            I18N::Text("my_music_busy", "A song is being added; drop the next one after it") + ": " + adder.SongName());
        return;
    }
    // The callback goes to Start before the panel exists, so both sides share this empty
    // reference, which is filled below once the add has started.
    auto panel = std::make_shared<P::ComponentRef<MyMusicProgressPanel>>();
    const bool started = adder.Start(file, State().root, [panel](const MyMusicAddOutcome& outcome) {
        if (auto* open = panel->Get()) open->Close();
        // Listed at once, with the "My music" category when it is the first song.
        if (outcome.added) RelistMyMusic();
        ToastManager::Instance()->Show(outcome.message);
        // Read when the add ends, so an Install or Uninstall during the add decides who hears the
        // outcome.
        if (State().ended) State().ended(outcome);
    });
    // The panel may fail to build (a missing prefab): the song is added all the same.
    if (started)
        *panel = MyMusicProgressPanel::Open(adder.SongName(), [] { return MyMusicAdder::Instance().Progress(); });
}

} // namespace Korvo::Game

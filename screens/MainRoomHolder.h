#pragma once
// The "MainRoom" scene until the song list has its screen: a card saying the list is coming and
// a button that plays the guide (the tutorial stage) through the loading scene, and the button of
// the settings panel. Like the list it stands for, it starts the background music and takes the
// stored vibration switch when it starts. The search bar stands above the card, and until the
// list's rows arrive the card lists the first songs the bar selects, one line each.
#include "platform/engine/Button.h"
#include "platform/engine/Component.h"
#include "screens/search/SearchView.h"

namespace Korvo::Game {

class MainRoomHolder : public Quorlin::Platform::Component {
public:
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Button> guideButton;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Button> settingsButton;
    Quorlin::Platform::ComponentRef<SearchView> searchView;
    // Holder of the song lines (a vertical LayoutGroup).
    Quorlin::Platform::NodeRef songList;
    static constexpr size_t kListedSongs = 6;

    // Registers the component with the layout loader (once).
    static void Register();
    // Opens the guide room with the tutorial stage of the interface's language.
    static void StartGuide();
    // Opens the settings panel as the next main list starts (the window's --settings).
    static void OpenSettingsOnStart(bool open);

    void Load(const Quorlin::Platform::LayoutFields& fields) override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void ShowCatalogue();
    void ListSongs();

    Quorlin::Platform::Event<>::ListenerId _listener{};
    Quorlin::Platform::Event<>::ListenerId _settingsListener{};
    Quorlin::Platform::Event<>::ListenerId _fetchedListener{};
};

} // namespace Korvo::Game

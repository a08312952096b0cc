#pragma once
// The "Add your music" panel ("Prefabs/MyMusicAdd"), opened from the main list's button. The
// desktop window has no file chooser of its own, so the player types or pastes the path of an
// MP3 file into its field; Enter or the "Add" button hands the path to the add that a file
// dropped on the window starts (MyMusicDrop: the worker, the progress panel, the toast that
// says how it ended), and the panel closes. An empty path is asked for again. Escape or the
// close button shuts the panel. A line on the panel says a file can be dropped on the window.
// The panel is modal: its keys come first while it is open.
#include <string>

#include "platform/engine/Button.h"
#include "platform/engine/Component.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/Node.h"
#include "platform/engine/TextField.h"
#include "screens/DialogKeys.h"

namespace Korvo::Game {

class MyMusicAddPanel : public Quorlin::Platform::Component {
public:
    static constexpr const char* kPrefab = "Prefabs/MyMusicAdd";

    Quorlin::Platform::ComponentRef<Quorlin::Platform::Button> addButton, closeButton;
    // The node of the path's TextField (added when the node has none).
    Quorlin::Platform::NodeRef pathField;
    // Why the path was not taken (empty until then).
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Text> message;

    // Makes the panel under the active scene's "Canvas" (or as a root), the field focused; null
    // (logged) when the prefab cannot be built.
    static MyMusicAddPanel* Open();

    // Takes the path in the field: true when the add was handed the path (the panel then
    // closes), false when the field is empty.
    bool Submit();
    void Close();
    bool IsClosed() const { return _closed; }
    Quorlin::Platform::TextField* Field() const;

    void Load(const Quorlin::Platform::LayoutFields& fields) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    bool KeyPressed(Quorlin::Platform::Key key);

    DialogKeys _keys;
    bool _closed = false;
};

// Registers the panel with the layout loader (once).
void RegisterMyMusicAddComponents();

} // namespace Korvo::Game

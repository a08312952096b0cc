/*
 * Open builds the prefab, fills in the texts and stores a progress function; Update polls that
 * function and hands the value to Show, which writes the percentage and stretches the bar. _shown
 * holds the last value drawn, so the text and the anchors are touched only when it changes. Close
 * drops the function along with the node, so an Update that still comes does nothing.
 */
#include "screens/MyMusicProgressPanel.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Node.h"
#include "platform/engine/SceneManager.h"
#include "screens/DialogComponents.h"
#include "screens/I18N.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;

void MyMusicProgressPanel::Load(const P::LayoutFields& f) {
    titleText = f.ComponentValue<P::Text>("titleText");
    nameText = f.ComponentValue<P::Text>("nameText");
    percentText = f.ComponentValue<P::Text>("percentText");
    barFill = f.NodeValue("barFill");
}

MyMusicProgressPanel* MyMusicProgressPanel::Open(const std::string& songName, std::function<float()> progress) {
    RegisterDialogComponents();
    if (!P::ComponentRegistry::IsRegistered("MyMusicProgressPanel"))
        P::ComponentRegistry::Register<MyMusicProgressPanel>("MyMusicProgressPanel");
    P::Node* node = P::Instantiate(kTemplate, nullptr);
    if (!node) return nullptr;
    auto* panel = node->GetComponent<MyMusicProgressPanel>();
    if (!panel) {
        P::Log::Error(std::string("MyMusicProgressPanel >> template ") + kTemplate + " has no MyMusicProgressPanel");
        P::Node::DestroyImmediate(node);
        return nullptr;
    }
    // The add goes on while the player moves between screens.
    P::SceneManager::Instance().DontDestroyOnLoad(node);
    if (auto* t = panel->titleText.Get()) t->SetText(I18N::Text("my_music_adding", "Adding your music"));
    if (auto* t = panel->nameText.Get()) t->SetText(songName);
    panel->_progress = std::move(progress);
    // Draws the first value now instead of waiting for Update; without a progress function it
    // shows 0%.
    panel->Show(panel->_progress ? panel->_progress() : 0.0f);
    return panel;
}

void MyMusicProgressPanel::Close() {
    _progress = {};
    P::Node::Destroy(GetNode());
}

void MyMusicProgressPanel::Update() {
    if (_progress) Show(_progress());
}

void MyMusicProgressPanel::Show(float value) {
    value = std::clamp(value, 0.0f, 1.0f);
    // _shown starts at -1, outside the clamped range, so a first value of 0 is still drawn.
    if (value == _shown) return;
    _shown = value;
    // The cast cuts off the fraction: 0.999 shows as 99%.
    if (auto* t = percentText.Get()) t->SetText(std::to_string(static_cast<int>(value * 100.0f)) + "%");
    // The value serves as the right anchor, so 0.4 puts that edge at 40% of the parent's width.
    if (barFill) barFill->SetAnchors({0, 0}, {value, 1});
}

} // namespace Korvo::Game

#include "screens/MyMusicAddPanel.h"

#include "platform/core/Log.h"
#include "platform/engine/Layout.h"
#include "platform/engine/SceneManager.h"
#include "screens/I18N.h"
#include "screens/MyMusicDrop.h"
#include "screens/MyMusicPathText.h"
#include "screens/UISound.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;

namespace {
// PATH_MAX of the desktops the game runs on: a longer text is no path.
constexpr size_t kPathLimit = 4096;
} // namespace

void RegisterMyMusicAddComponents() {
    if (!P::ComponentRegistry::IsRegistered("MyMusicAddPanel"))
        P::ComponentRegistry::Register<MyMusicAddPanel>("MyMusicAddPanel");
}

MyMusicAddPanel* MyMusicAddPanel::Open() {
    RegisterMyMusicAddComponents();
    P::Scene* scene = P::SceneManager::Instance().ActiveScene();
    P::Node* canvas = scene != nullptr ? scene->FindPath("Canvas") : nullptr;
    P::Node* node = P::Instantiate(kPrefab, canvas);
    if (!node) return nullptr;
    auto* panel = node->GetComponent<MyMusicAddPanel>();
    if (!panel) {
        P::Log::Error(std::string("MyMusicAddPanel >> template ") + kPrefab + " has no MyMusicAddPanel");
        P::Node::DestroyImmediate(node);
        return nullptr;
    }
    UISound::Play(SoundType::Next);
    // The player types at once; a paste goes to the field too.
    if (P::TextField* field = panel->Field()) field->Focus();
    return panel;
}

void MyMusicAddPanel::Load(const P::LayoutFields& f) {
    addButton = f.ComponentValue<P::Button>("addButton");
    closeButton = f.ComponentValue<P::Button>("closeButton");
    pathField = f.NodeValue("pathField");
    message = f.ComponentValue<P::Text>("message");
}

P::TextField* MyMusicAddPanel::Field() const {
    P::Node* n = pathField.Get();
    return n ? n->GetComponent<P::TextField>() : nullptr;
}

void MyMusicAddPanel::Awake() {
    if (P::Node* n = pathField.Get()) {
        auto* field = n->GetComponent<P::TextField>();
        if (field == nullptr) field = n->AddComponent<P::TextField>();
        field->SetCharacterLimit(kPathLimit);
        field->SetPlaceholder(I18N::Text("my_music_add_placeholder", "/path/to/song.mp3"));
    }
    // The buttons live and die with the panel's node tree, so the listeners need no removal.
    if (auto* b = addButton.Get()) b->OnClick().AddListener([this] { Submit(); });
    if (auto* b = closeButton.Get()) b->OnClick().AddListener([this] { Close(); });
    if (auto* t = message.Get()) t->SetText("");
}

void MyMusicAddPanel::OnEnable() {
    _keys.Open([this](P::Key key) { return KeyPressed(key); });
}

void MyMusicAddPanel::OnDisable() {
    _keys.Close();
}

void MyMusicAddPanel::OnDestroy() {
    _keys.Close();
    if (P::TextField* field = Field(); field && field->IsFocused()) field->Blur();
}

bool MyMusicAddPanel::KeyPressed(P::Key key) {
    switch (key) {
    case P::Key::Enter:
        Submit();
        return true;
    case P::Key::Escape:
        Close();
        return true;
    default:
        return true; // the panel is modal; typed text goes to its field
    }
}

bool MyMusicAddPanel::Submit() {
    if (_closed) return false;
    P::TextField* field = Field();
    const std::string path = TypedMusicPath(field ? field->GetText() : std::string());
    if (path.empty()) {
        if (auto* t = message.Get()) t->SetText(I18N::Text("my_music_add_empty", "Type the path of an MP3 file"));
        if (field) field->Focus();
        return false;
    }
    Close();
    // The same road as a file dropped on the window: its progress panel and its toasts.
    MyMusicDrop::Dropped(path);
    return true;
}

void MyMusicAddPanel::Close() {
    if (_closed) return;
    _closed = true;
    UISound::Play(SoundType::Back);
    _keys.Close();
    if (P::TextField* field = Field(); field && field->IsFocused()) field->Blur();
    if (P::Node* node = GetNode()) P::Node::Destroy(node);
}

} // namespace Korvo::Game

#pragma once
// The difficulty chooser: a panel over the main list with one button per present difficulty
// (easy, normal, hard), each with the song's cover and the stars earned on it, and a close
// button. Choosing hands the catalogue's own stage of that difficulty to the handler; the chooser
// stays until the scene changes, and takes one choice only (a second press would start a second
// scene load). Keys: Up/Down move the highlight, Enter or Space choose, Escape closes.
#include <array>
#include <functional>
#include <memory>

#include "content/local/StoragedSpritesManager.h"
#include "platform/engine/Button.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/KeyInput.h"
#include "screens/SongsManager.h"

namespace Korvo::Game {

class ChoiceLevelItem : public Quorlin::Platform::Component {
public:
    using SpritePtr = std::shared_ptr<const Quorlin::Platform::Sprite>;
    using ChooseHandler = std::function<void(const std::shared_ptr<StageModel>&)>;
    static constexpr const char* kPrefab = "Prefabs/ChoiceLevel";

    SpritePtr lightStarSprite;
    SpritePtr darkStarSprite;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Text> songText;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Text> artistText;
    Quorlin::Platform::NodeRef easyObj;
    Quorlin::Platform::NodeRef normalObj;
    Quorlin::Platform::NodeRef hardObj;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Button> closeButton;

    static void Register();
    // Builds the chooser under the active scene's "Canvas" (a root when there is none); null
    // with a log line when the prefab cannot be built.
    static ChoiceLevelItem* Create();

    void Refresh(AudioModelRef song);
    void SetChooseDifficultyHandler(ChooseHandler handler) { _chooseDifficultyHandler = std::move(handler); }
    // 1 easy, 2 normal, 3 hard; another value, or a difficulty the song lacks, chooses nothing.
    void ChooseDifficulty(int difficultyValue);
    void Close();

    // The panel of a difficulty value (1–3), or null.
    Quorlin::Platform::Node* Panel(int difficultyValue) const;
    // The highlighted difficulty value (the first present one when opened), 0 when none.
    int Highlighted() const { return _highlighted; }
    const AudioModelRef& Song() const { return _audioModel; }

    void Load(const Quorlin::Platform::LayoutFields& fields) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    bool KeyPressed(Quorlin::Platform::Key key);
    void MoveHighlight(int step);
    void ShowHighlight();
    void SetStars(Quorlin::Platform::Node* panel, int stars);

    bool _isCoverImageSet = false;
    bool _chosen = false;
    int _highlighted = 0;
    ChooseHandler _chooseDifficultyHandler = [](const std::shared_ptr<StageModel>&) {};
    AudioModelRef _audioModel;
    std::array<StoragedSpritesManager::Texture2DRequest, 3> _coverRequest;
    std::array<Quorlin::Platform::Event<>::ListenerId, 3> _panelClicks{};
    std::array<Quorlin::Platform::Event<>::ListenerId, 3> _coverClicks{};
    Quorlin::Platform::Event<>::ListenerId _closeClick = 0;
    Quorlin::Platform::KeyInput::HandlerId _keys = 0;
};

} // namespace Korvo::Game

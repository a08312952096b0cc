#pragma once
// One song row of the main list: cover, title, artist, a mark per present difficulty, the stars
// earned, the "hot" or "new" tag, and either the play button or the advertisement button; a song
// of My music also has its remove button. Rows are reused by the list: Refresh shows another song
// in the same view.
#include <functional>
#include <memory>
#include <vector>

#include "content/local/StoragedSpritesManager.h"
#include "platform/engine/Button.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Graphic.h"
#include "screens/SongsManager.h"

namespace Korvo::Game {

class SongCellView : public Quorlin::Platform::Component {
public:
    using SpritePtr = std::shared_ptr<const Quorlin::Platform::Sprite>;
    using SelectedAction = std::function<void(const AudioModelRef&)>;
    template <class T> using Ref = Quorlin::Platform::ComponentRef<T>;

    Ref<Quorlin::Platform::Text> songText;
    Ref<Quorlin::Platform::Text> artistText;
    Ref<Quorlin::Platform::Image> coverImage;
    std::vector<Ref<Quorlin::Platform::Image>> starList;
    // Index 0 easy, 1 normal, 2 hard.
    std::vector<Ref<Quorlin::Platform::Image>> difficultyImages;
    Ref<Quorlin::Platform::Text> starDescText;
    std::vector<SpritePtr> difficultySprites;
    SpritePtr starLight;
    SpritePtr starDark;
    Ref<Quorlin::Platform::Image> tagImage;
    Ref<Quorlin::Platform::Text> tagText;
    SpritePtr hotTagSprite;
    SpritePtr newTagSprite;
    // The whole row is the button; the keyboard's highlight is a frame around it.
    Ref<Quorlin::Platform::Button> rowButton;
    Quorlin::Platform::NodeRef highlight;
    // Shown on the songs of My music only: asks to take the song out (MyMusicRemoval).
    Ref<Quorlin::Platform::Button> removeButton;
    bool isUnLocked = false;

    static void Register();

    void Refresh(AudioModelRef song);
    void RefreshUI();
    void SetSelectedHandler(SelectedAction action) { _selectedAction = std::move(action); }
    void ClickedCell();
    void SetHighlighted(bool on);

    const AudioModelRef& Song() const { return _audioModel; }
    Quorlin::Platform::Node* PlayButton() const;
    Quorlin::Platform::Node* ADButton() const;
    // The cover lease this row holds (null while it shows the default cover of a song without one).
    const StoragedSpritesManager::Texture2DRequest& CoverRequest() const { return _coverRequest; }

    void Load(const Quorlin::Platform::LayoutFields& fields) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void ShowCover(const StageMetaModel* stage);
    void ShowTag();

    bool _isCoverImageSet = false;
    AudioModelRef _audioModel;
    StoragedSpritesManager::Texture2DRequest _coverRequest;
    SelectedAction _selectedAction;
    Quorlin::Platform::Event<>::ListenerId _click = 0, _removeClick = 0;
};

} // namespace Korvo::Game

/*
 * Fills three difficulty panels from one song and passes the picked stage to a handler. Create
 * builds the prefab, Refresh supplies the song and sets the first highlight, and clicks and keys
 * then meet in ChooseDifficulty. Difficulty values 1 to 3 tie everything together: they select the
 * panel, the highlight and the stage to play. Listeners live from Awake to OnDestroy, while the
 * key handler is held just while the component is enabled.
 */
#include "screens/main/ChoiceLevelItem.h"

#include "platform/core/Log.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Node.h"
#include "platform/engine/SceneManager.h"
#include "screens/UISound.h"
#include "screens/main/SongMarks.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;

namespace {

// Slot i of the request, listener and presence arrays belongs to kValues[i], so slot 0 is easy and
// slot 2 is hard.
constexpr int kValues[3] = {1, 2, 3};

// The panel of each difficulty of a song: 2 normal, 3 hard, anything else easy.
int PanelValue(const StageModel& stage) {
    // A stage without its details counts as easy, as does a difficulty outside 2 and 3, so the
    // result is a valid panel value.
    const int d = stage.stage ? stage.stage->difficulty : 1;
    return d == 2 || d == 3 ? d : 1;
}

} // namespace

void ChoiceLevelItem::Register() {
    if (!P::ComponentRegistry::IsRegistered("ChoiceLevelItem"))
        P::ComponentRegistry::Register<ChoiceLevelItem>("ChoiceLevelItem");
}

// A prefab without the component is destroyed again, so a failed build leaves no stray node in the
// scene and the caller gets null.
ChoiceLevelItem* ChoiceLevelItem::Create() {
    P::Scene* scene = P::SceneManager::Instance().ActiveScene();
    P::Node* canvas = scene ? scene->FindPath("Canvas") : nullptr;
    P::Node* node = P::Instantiate(kPrefab, canvas);
    if (node == nullptr) return nullptr;
    auto* chooser = node->GetComponent<ChoiceLevelItem>();
    if (chooser == nullptr) {
        P::Log::Warning("ChoiceLevelItem >> the prefab has no ChoiceLevelItem");
        P::Node::Destroy(node);
    }
    return chooser;
}

void ChoiceLevelItem::Load(const P::LayoutFields& f) {
    lightStarSprite = f.SpriteValue("lightStarSprite");
    darkStarSprite = f.SpriteValue("darkStarSprite");
    songText = f.ComponentValue<P::Text>("songText");
    artistText = f.ComponentValue<P::Text>("artistText");
    easyObj = f.NodeValue("easyObj");
    normalObj = f.NodeValue("normalObj");
    hardObj = f.NodeValue("hardObj");
    if (f.Has("closeButton")) closeButton = f.ComponentValue<P::Button>("closeButton");
}

P::Node* ChoiceLevelItem::Panel(int value) const {
    switch (value) {
    case 1:
        return easyObj.Get();
    case 2:
        return normalObj.Get();
    case 3:
        return hardObj.Get();
    default:
        return nullptr;
    }
}

// The panel and the "BgButton" inside it both lead to the same choice. The listeners capture this,
// which is why OnDestroy has to take them off again. A missing panel is skipped, and the other
// difficulties still work.
void ChoiceLevelItem::Awake() {
    for (int i = 0; i < 3; ++i) {
        P::Node* panel = Panel(kValues[i]);
        if (!panel) continue;
        const int value = kValues[i];
        if (auto* b = panel->GetComponent<P::Button>())
            _panelClicks[i] = b->OnClick().AddListener([this, value] { ChooseDifficulty(value); });
        if (P::Node* bg = panel->Find("BgButton"))
            if (auto* b = bg->GetComponent<P::Button>())
                _coverClicks[i] = b->OnClick().AddListener([this, value] { ChooseDifficulty(value); });
    }
    if (auto* b = closeButton.Get()) _closeClick = b->OnClick().AddListener([this] { Close(); });
}

void ChoiceLevelItem::OnEnable() {
    // Asked before the list under the chooser: the chooser owns the keys while it is open.
    _keys = P::KeyInput::Instance().AddHandler([this](P::Key key) { return KeyPressed(key); });
}

// Zero stands for no handler, so a repeated disable removes nothing twice.
void ChoiceLevelItem::OnDisable() {
    if (_keys) P::KeyInput::Instance().RemoveHandler(_keys);
    _keys = 0;
}

// Walks the same nodes as Awake and removes each listener by its stored id. Cover requests are
// released here, and with the handler cleared ChooseDifficulty refuses any later choice.
void ChoiceLevelItem::OnDestroy() {
    for (int i = 0; i < 3; ++i) {
        P::Node* panel = Panel(kValues[i]);
        if (!panel) continue;
        if (auto* b = panel->GetComponent<P::Button>()) b->OnClick().RemoveListener(_panelClicks[i]);
        if (P::Node* bg = panel->Find("BgButton"))
            if (auto* b = bg->GetComponent<P::Button>()) b->OnClick().RemoveListener(_coverClicks[i]);
    }
    if (auto* b = closeButton.Get()) b->OnClick().RemoveListener(_closeClick);
    for (auto& lease : _coverRequest)
        lease.reset();
    _chooseDifficultyHandler = nullptr;
}

void ChoiceLevelItem::Refresh(AudioModelRef song) {
    _audioModel = std::move(song);
    // A null song leaves the old picture and texts in place, but ChooseDifficulty then does
    // nothing because there is no model.
    if (!_audioModel) return;
    const AudioModel& s = *_audioModel;
    // The title, the artist and all three covers come from the first stage, whichever difficulty
    // that is.
    const StageModel* first = SongMarks::FirstStage(s);
    const StageMetaModel* meta = first && first->stage ? &*first->stage : nullptr;
    auto& sprites = StoragedSpritesManager::Instance();
    for (int i = 0; i < 3; ++i) {
        P::Node* panel = Panel(kValues[i]);
        P::Node* bg = panel ? panel->Find("BgButton") : nullptr;
        auto* image = bg ? bg->GetComponent<P::Image>() : nullptr;
        // The slot's earlier request is handed over and replaced by the new one, so each panel
        // holds at most one.
        _coverRequest[i] = sprites.TryLoadImage(std::move(_coverRequest[i]), image, meta, nullptr);
    }
    _isCoverImageSet = meta && meta->aid && sprites.SongsSpritesAidDic.count(*meta->aid) > 0;
    if (auto* t = songText.Get()) t->SetText(meta ? meta->title.value_or("") : std::string());
    if (auto* t = artistText.Get()) t->SetText(meta ? meta->artist.value_or("") : std::string());

    // Hidden panels matter beyond their looks: MoveHighlight uses the active state set here to
    // tell which difficulties can be reached.
    const bool present[3] = {s.easy.has_value(), s.normal.has_value(), s.hard.has_value()};
    for (int i = 0; i < 3; ++i)
        if (P::Node* panel = Panel(kValues[i])) panel->SetActive(present[i]);
    for (const StageModel* stage :
         {s.easy ? &*s.easy : nullptr, s.normal ? &*s.normal : nullptr, s.hard ? &*s.hard : nullptr}) {
        // The panel follows the difficulty stored in the stage, not the field the stage was found
        // in.
        if (stage) SetStars(Panel(PanelValue(*stage)), SongMarks::StarCount(*stage));
    }
    // Starts on the lowest difficulty present: a song with just normal and hard opens on 2. It
    // stays 0 when the song has none.
    _highlighted = 0;
    for (int i = 0; i < 3 && _highlighted == 0; ++i)
        if (present[i]) _highlighted = kValues[i];
    ShowHighlight();
}

void ChoiceLevelItem::SetStars(P::Node* panel, int stars) {
    P::Node* row = panel ? panel->Find("Stars") : nullptr;
    if (!row) return;
    for (int k = 0; k < SongMarks::kStarsPerDifficulty; ++k) {
        P::Node* star = row->Find("Star" + std::to_string(k + 1));
        auto* image = star ? star->GetComponent<P::Image>() : nullptr;
        // With 2 stars earned, Star1 and Star2 are lit and any further ones are dark.
        if (image) image->SetSprite(k < stars ? lightStarSprite : darkStarSprite);
    }
}

// Shared end of clicks and keys. The choice is marked as taken after the stage and the handler
// have been checked, so a press that leads nowhere does not block a later one.
void ChoiceLevelItem::ChooseDifficulty(int value) {
    if (!_audioModel || _chosen) return;
    if (value < 1 || value > 3) return;
    auto stage = SongsManager::SharedStage(_audioModel, static_cast<BeatmapDifficulty>(value));
    if (!stage || !_chooseDifficultyHandler) return;
    _chosen = true;
    // Copied first: the handler changes the scene, which destroys this chooser.
    ChooseHandler handler = _chooseDifficultyHandler;
    handler(stage);
}

void ChoiceLevelItem::Close() {
    UISound::Play(SoundType::Back);
    if (P::Node* n = GetNode()) P::Node::Destroy(n);
}

// Returns true for keys the chooser has used and false for the rest. Enter with no highlight
// passes 0, which ChooseDifficulty refuses, yet the key still counts as used.
bool ChoiceLevelItem::KeyPressed(P::Key key) {
    switch (key) {
    case P::Key::Up:
        MoveHighlight(-1);
        return true;
    case P::Key::Down:
    case P::Key::Tab:
        MoveHighlight(1);
        return true;
    case P::Key::Enter:
    case P::Key::Space:
        ChooseDifficulty(_highlighted);
        return true;
    case P::Key::Escape:
        Close();
        return true;
    }
    return false;
}

// Looks past hidden panels in the direction of the step. With easy and hard present, Down from 1
// skips 2 and lands on 3; another Down finds nothing and the highlight stays on 3, without
// wrapping round.
void ChoiceLevelItem::MoveHighlight(int step) {
    if (_highlighted == 0) return;
    for (int value = _highlighted + step; value >= 1 && value <= 3; value += step) {
        P::Node* panel = Panel(value);
        if (panel && panel->ActiveSelf()) {
            _highlighted = value;
            break;
        }
    }
    ShowHighlight();
}

void ChoiceLevelItem::ShowHighlight() {
    // Every panel is updated, so the old mark goes out in the same pass that lights the new one.
    for (int value : kValues)
        if (P::Node* panel = Panel(value))
            if (P::Node* h = panel->Find("Highlight")) h->SetActive(value == _highlighted);
}

} // namespace Korvo::Game

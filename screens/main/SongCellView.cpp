/*
 * Draws one song of the main list in a row and turns taps on it into actions. Load binds the
 * layout's parts, Awake hooks up the buttons, and then Refresh can be called again and again with
 * different songs. Refresh stores the song in _audioModel, which the drawing code and both click
 * handlers read afterwards. A tap on the row goes to the _selectedAction callback, while the
 * remove button goes straight to MyMusicRemoval. OnDestroy undoes the hooks and drops the cover
 * request.
 */
#include "screens/main/SongCellView.h"

#include "content/local/MyMusicStore.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Node.h"
#include "platform/engine/ScrollArea.h"
#include "screens/I18N.h"
#include "screens/MyMusicRemoval.h"
#include "screens/main/SongMarks.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;

void SongCellView::Register() {
    // The check lets Register be called more than once.
    if (!P::ComponentRegistry::IsRegistered("SongCellView"))
        P::ComponentRegistry::Register<SongCellView>("SongCellView");
}

void SongCellView::Load(const P::LayoutFields& f) {
    songText = f.ComponentValue<P::Text>("songText");
    artistText = f.ComponentValue<P::Text>("artistText");
    coverImage = f.ComponentValue<P::Image>("coverImage");
    // The order in the layout matters: RefreshUI treats the index as the star's position. Load
    // appends, so it expects empty lists.
    for (auto* image : f.Components<P::Image>("starList"))
        starList.emplace_back(image);
    for (auto* image : f.Components<P::Image>("difficultyImages"))
        difficultyImages.emplace_back(image);
    starDescText = f.ComponentValue<P::Text>("starDescText");
    difficultySprites = f.Sprites("difficultySprites");
    starLight = f.SpriteValue("starLight");
    starDark = f.SpriteValue("starDark");
    tagImage = f.ComponentValue<P::Image>("tagImage");
    // Fields behind Has may be missing from a layout; their refs then stay empty, and each use
    // tests Get() first.
    if (f.Has("tagText")) tagText = f.ComponentValue<P::Text>("tagText");
    hotTagSprite = f.SpriteValue("hotTagSprite");
    newTagSprite = f.SpriteValue("newTagSprite");
    if (f.Has("rowButton")) rowButton = f.ComponentValue<P::Button>("rowButton");
    if (f.Has("highlight")) highlight = f.NodeValue("highlight");
    if (f.Has("removeButton")) removeButton = f.ComponentValue<P::Button>("removeButton");
}

void SongCellView::Awake() {
    // Both handlers capture this, so OnDestroy has to remove them. The remove handler reads
    // _audioModel at the click, so a reused row asks about the song it shows now.
    if (auto* b = rowButton.Get()) _click = b->OnClick().AddListener([this] { ClickedCell(); });
    if (auto* b = removeButton.Get())
        _removeClick = b->OnClick().AddListener([this] { MyMusicRemoval::Ask(_audioModel); });
    SetHighlighted(false);
}

void SongCellView::OnDestroy() {
    if (auto* b = rowButton.Get()) b->OnClick().RemoveListener(_click);
    if (auto* b = removeButton.Get()) b->OnClick().RemoveListener(_removeClick);
    // The cover goes back to the web cache's budget with the row.
    _coverRequest.reset();
    // A click arriving after this finds no callback and does nothing.
    _selectedAction = nullptr;
}

namespace {
// The row's two buttons: children of the row, or of its panel.
P::Node* RowChild(const P::Node* row, std::string_view name) {
    // A direct child wins over one in "Panel". The result is null when neither has the name, so
    // callers must test it.
    if (row == nullptr) return nullptr;
    if (P::Node* n = row->Find(name)) return n;
    const P::Node* panel = row->Find("Panel");
    return panel ? panel->Find(name) : nullptr;
}
} // namespace

P::Node* SongCellView::PlayButton() const {
    return RowChild(GetNode(), "PlayButton");
}

P::Node* SongCellView::ADButton() const {
    return RowChild(GetNode(), "ADButton");
}

// With a null song RefreshUI returns early: the row keeps its earlier look, but ClickedCell
// ignores taps.
void SongCellView::Refresh(AudioModelRef song) {
    _isCoverImageSet = false;
    _audioModel = std::move(song);
    RefreshUI();
}

void SongCellView::ShowCover(const StageMetaModel* stage) {
    auto& sprites = StoragedSpritesManager::Instance();
    P::Image* cover = coverImage.Get();
    // The same song shown again (the list reloaded in place): its cover is already there or on
    // its way; asking again would cancel the load in flight and start it over.
    if (stage && stage->aid && _coverRequest && _coverRequest->Aid() == *stage->aid) return;
    // Without stage data, dropping the request first gives up the previous song's cover before the
    // default one is set.
    if (stage == nullptr) {
        _coverRequest.reset();
        if (cover) cover->SetSprite(sprites.SongDefaultCoverSprite());
        return;
    }
    // The old request is moved in and replaced by the returned one, so the row holds at most one.
    _coverRequest = sprites.TryLoadImage(std::move(_coverRequest), cover, stage, nullptr);
    _isCoverImageSet = stage->aid && sprites.SongsSpritesAidDic.count(*stage->aid) > 0;
}

void SongCellView::RefreshUI() {
    if (!_audioModel) return;
    const AudioModel& song = *_audioModel;
    const StageModel* first = SongMarks::FirstStage(song);
    const StageMetaModel* meta = first && first->stage ? &*first->stage : nullptr;
    ShowCover(meta);
    if (auto* t = songText.Get()) t->SetText(meta ? meta->title.value_or("") : std::string());
    if (auto* t = artistText.Get()) t->SetText(meta ? meta->artist.value_or("") : std::string());

    // The button tells what a tap does: play at once, or watch an advertisement first.
    isUnLocked = !SongMarks::IsLocked(song);
    if (P::Node* play = PlayButton()) play->SetActive(isUnLocked);
    if (P::Node* ad = ADButton()) ad->SetActive(!isUnLocked);
    if (auto* b = removeButton.Get()) b->GetNode()->SetActive(song.aid && MyMusicStore::IsSongId(*song.aid));

    // Fixed order easy, normal, hard, which difficultyImages and difficultySprites must share. A
    // song without hard gives {true, true, false}, hiding the third mark.
    const bool present[3] = {song.easy.has_value(), song.normal.has_value(), song.hard.has_value()};
    for (size_t i = 0; i < difficultyImages.size() && i < 3; ++i) {
        P::Image* mark = difficultyImages[i].Get();
        if (!mark) continue;
        mark->GetNode()->SetActive(present[i]);
        if (i < difficultySprites.size()) mark->SetSprite(difficultySprites[i]);
    }

    // One star per point a present difficulty can earn; the earned ones light up.
    const int total = SongMarks::TotalStars(song);
    const int possible = SongMarks::DifficultyCount(song) * SongMarks::kStarsPerDifficulty;
    // With possible 6 and total 4, stars 0 to 3 are lit, 4 and 5 dark, and the rest hidden.
    for (size_t k = 0; k < starList.size(); ++k) {
        P::Image* star = starList[k].Get();
        if (!star) continue;
        star->SetSprite(static_cast<int>(k) < total ? starLight : starDark);
        star->GetNode()->SetActive(static_cast<int>(k) < possible);
    }
    if (auto* t = starDescText.Get()) {
        const std::string desc = SongMarks::StarDescription(song);
        t->SetText(desc);
        t->GetNode()->SetActive(!desc.empty());
    }
    ShowTag();
}

// Needs a song in _audioModel, which RefreshUI has checked before calling.
void SongCellView::ShowTag() {
    P::Image* tag = tagImage.Get();
    if (!tag) return;
    const AudioModel& song = *_audioModel;
    const std::string& recommended = SongsManager::Instance().RecommendedSongAid();
    const bool hot = !recommended.empty() && song.aid && *song.aid == recommended;
    const bool fresh = song.subMark && song.subMark->tag == 1;
    tag->GetNode()->SetActive(hot || fresh);
    if (!hot && !fresh) return;
    // Hot wins when a song is both recommended and new.
    tag->SetSprite(hot ? hotTagSprite : newTagSprite);
    if (auto* t = tagText.Get()) t->SetText(I18N::Text(hot ? "main_tag_hot" : "main_tag_new"));
}

// A row outside a scroll area takes every click as a tap.
void SongCellView::ClickedCell() {
    // Lifting the finger that scrolled the list is not a tap on the row under it.
    if (auto* area = GetNode() ? GetNode()->GetComponentInParent<P::ScrollArea>() : nullptr)
        if (area->Scrolled()) return;
    if (_audioModel && _selectedAction) _selectedAction(_audioModel);
}

void SongCellView::SetHighlighted(bool on) {
    if (P::Node* h = highlight.Get()) h->SetActive(on);
}

} // namespace Korvo::Game

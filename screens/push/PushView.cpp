/*
 * Runs the popup for one linked song. Show triggers LoadData, which takes the song from the
 * catalogue or spawns a server lookup; both routes store it through TakeSong and then draw it with
 * ReloadUI. From there _audioModel and _stageModel decide what is visible and which of the
 * opener's callbacks a tap reaches. Aid and Sid have to be set before Show, since the search reads
 * them there.
 */
#include "screens/push/PushView.h"

#include "platform/core/Log.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Node.h"
#include "playroom/view/hud/DifficultyBadge.h"
#include "screens/I18N.h"
#include "screens/SongsManager.h"
#include "screens/ToastManager.h"
#include "screens/UISound.h"
#include "screens/push/PushSongChoice.h"
#include "screens/push/PushSongLookup.h"
#include "services/ExceptionHelper.h"
#include "services/Tracker.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;
using Handler = ExceptionHelper;

void PushView::Register() {
    if (!P::ComponentRegistry::IsRegistered("PushView")) P::ComponentRegistry::Register<PushView>("PushView");
}

void PushView::Load(const P::LayoutFields& f) {
    coverImage = f.ComponentValue<P::Image>("coverImage");
    title = f.ComponentValue<P::Text>("title");
    artist = f.ComponentValue<P::Text>("artist");
    difficultImage = f.ComponentValue<P::Image>("difficultImage");
    easySprite = f.SpriteValue("easySprite");
    normalSprite = f.SpriteValue("normalSprite");
    hardSprite = f.SpriteValue("hardSprite");
    adButton = f.ComponentValue<P::Button>("adButton");
    playButton = f.ComponentValue<P::Button>("playButton");
    // Only this field is tested for first: a layout may leave the close control out, and the null
    // checks in Awake and OnDestroy then skip it.
    if (f.Has("closeButton")) closeButton = f.ComponentValue<P::Button>("closeButton");
}

void PushView::Awake() {
    // The listeners capture this directly, so their ids are kept and OnDestroy detaches them
    // before the view goes.
    if (auto* b = adButton.Get()) _adListener = b->OnClick().AddListener([this] { OnAdButtonClicked(); });
    if (auto* b = playButton.Get()) _playListener = b->OnClick().AddListener([this] { OnPlayButtonClicked(); });
    if (auto* b = closeButton.Get()) _closeListener = b->OnClick().AddListener([this] { Close(); });
}

void PushView::Start() {
    // Set before the postponed refresh runs; otherwise ReloadUI would see an unstarted view and
    // postpone itself again.
    _isStarted = true;
    if (_NeedLoad) {
        _NeedLoad = false;
        ReloadUI();
    }
}

void PushView::OnDestroy() {
    if (auto* b = adButton.Get()) b->OnClick().RemoveListener(_adListener);
    if (auto* b = playButton.Get()) b->OnClick().RemoveListener(_playListener);
    if (auto* b = closeButton.Get()) b->OnClick().RemoveListener(_closeListener);
    // The cover's hold on the web cache goes with the view.
    _coverRequest.reset();
}

void PushView::Show() {
    LoadData();
    GetNode()->SetActive(true);
    Tracker::Extra extra = Tracker::Extra::object();
    extra["open_url"] = OpenUrlStr;
    Tracker::ServerLog("push", "open", std::nullopt, std::nullopt, extra);
}

void PushView::TakeSong(std::shared_ptr<AudioModel> song) {
    _audioModel = std::move(song);
    // Searches the member because the parameter has just been moved from. When no stage has this
    // Sid, _stageModel becomes null and a play tap goes to the song callback instead.
    _stageModel = PushSongLookup::StageWithSid(_audioModel, Sid);
}

void PushView::LoadData() {
    for (const auto& song : *SongsManager::Instance().MainSongModels()) {
        if (!song || !song->aid || *song->aid != Aid) continue;
        TakeSong(song);
        break;
    }
    // Tests the member, not the outcome of the loop, so a song kept from an earlier server lookup
    // is reused without a new request.
    if (_audioModel) {
        ReloadUI();
        return;
    }
    // One lookup at a time: a second tap while the first is on its way adds nothing.
    if (_lookupInFlight) return;
    try {
        P::Spawn(LoadAudioFromServer());
    } catch (const std::exception& e) {
        Handler::Handle(e, Handler::UploadMode::UPLOAD_IF_NEED);
    }
}

P::Task<std::optional<AudioModel>> PushView::StartAsync() {
    // The view can be destroyed during the await, so _hasError is written only through this
    // reference. The result lives in the coroutine and can be returned either way.
    P::ComponentRef<PushView> self(this);
    _hasError = false;
    auto result = co_await PushSongLookup::Fetch(Aid, Sid);
    if (PushView* view = self.Get()) view->_hasError = result.hasError;
    co_return std::move(result.song);
}

P::Task<void> PushView::LoadAudioFromServer() {
    P::ComponentRef<PushView> self(this);
    _lookupInFlight = true;
    ++_serverLookups;
    std::optional<AudioModel> song;
    // An exception leaves song empty, so it ends in the same toast as an answer without a song.
    try {
        song = co_await StartAsync();
    } catch (const std::exception& e) {
        P::Log::Tagged("PushView", std::string("song lookup failed: ") + e.what());
    }
    PushView* view = self.Get();
    // The view went (closed, or the scene changed) while the lookup was on its way.
    if (view == nullptr) co_return;
    // Cleared before the outcome is examined, so after a failed lookup the next tap can start
    // another one.
    view->_lookupInFlight = false;
    if (!song) {
        ToastManager::Instance()->Show(I18N::Text("loading_fail_retry_later"));
        co_return;
    }
    view->TakeSong(std::make_shared<AudioModel>(std::move(*song)));
    view->ReloadUI();
}

void PushView::ReloadUI() {
    if (!_isStarted) {
        _NeedLoad = true;
        return;
    }
    const auto first = PushSongLookup::FirstStage(_audioModel);
    // FirstStage gives null for a null song too, so this test also covers the dereference of
    // _audioModel further down. Texts, buttons and cover then stay as they were.
    if (!first) return;
    const StageMetaModel& meta = *first->stage;
    // Title and artist come from the first playable stage even when the link names another: a link
    // to the hard stage can show the easy stage's title beside the hard mark.
    if (auto* t = title.Get()) t->SetText(meta.title.value_or(""));
    if (auto* t = artist.Get()) t->SetText(meta.artist.value_or(""));

    // The mark names the difficulty the play button starts when the link names one; without
    // a named stage it keeps the sprite it has.
    if (auto* mark = difficultImage.Get()) {
        if (_stageModel && _stageModel->stage) {
            DifficultySprites{easySprite, normalSprite, hardSprite}.Show(*mark, _stageModel->stage->difficulty);
        } else {
            mark->GetNode()->SetActive(true);
        }
    }

    // The advertisement button only where a tap really goes through an advertisement: a song
    // that is free (no restriction, or not one unlocked by an advertisement) plays at once.
    const bool locked = PushSongChoice::IsLocked(*_audioModel);
    // One flag sets the two buttons to opposite states, so a refresh leaves either play or the
    // advertisement visible, not both.
    if (auto* b = playButton.Get()) b->GetNode()->SetActive(!locked);
    if (auto* b = adButton.Get()) b->GetNode()->SetActive(locked);

    if (auto* image = coverImage.Get())
        _coverRequest =
            StoragedSpritesManager::Instance().TryLoadImage(std::move(_coverRequest), image, &meta, nullptr);
}

void PushView::OnAdButtonClicked() {
    // Without a song a tap serves as a retry of the lookup. With one, the popup stays open here,
    // unlike after a play tap.
    if (!_audioModel) {
        LoadData();
        return;
    }
    UISound::Play(SoundType::Play);
    if (ADClickedHandler) ADClickedHandler(_audioModel);
}

void PushView::OnPlayButtonClicked() {
    if (!_audioModel) {
        LoadData();
        return;
    }
    UISound::Play(SoundType::Play);
    // Copies: a handler may change scenes, which destroys this view.
    auto stage = _stageModel;
    auto song = _audioModel;
    auto stageClicked = StageClickedHandler;
    auto audioClicked = AudioClickedHandler;
    P::ComponentRef<PushView> self(this);
    // The named stage wins; the song callback is used only when no stage matched Sid.
    if (stage) {
        if (stageClicked) stageClicked(stage);
    } else if (audioClicked) {
        audioClicked(song);
    }
    if (PushView* view = self.Get()) view->Close();
}

void PushView::Close() {
    // A node already waiting for destruction is left alone, so a second Close changes nothing.
    if (GetNode() && !GetNode()->IsDestroyPending()) P::Node::Destroy(GetNode());
}

} // namespace Korvo::Game

/*
 * Runs one play of a stage, from the start panel to the move to the next screen. Awake finds the
 * layout's nodes and builds the parts in a fixed order, and Update then drives cells, progress and
 * lane keys from the music's time. Buttons, keys, notifications and timer ticks end up as entries
 * into the game state machine, which decides whether the room is playing, paused or ended. Running
 * out of blood pauses the play and leads to the revive offer or to the end. Endings chosen here
 * are recorded by GameEndingWith before their state is entered.
 */
#include "playroom/view/controller/GameStageController.h"

#include <algorithm>
#include <cmath>

#include "ads/ADHelper.h"
#include "content/hub/PlayRoomCenter.h"
#include "content/hub/SceneHelper.h"
#include "content/hub/TutorialStage.h"
#include "content/local/StoragedSpritesManager.h"
#include "content/music/SoundManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadDispatcher.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/Time.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Button.h"
#include "playroom/rules/PlayRoomNotifications.h"
#include "playroom/view/cells/BeatmapCellView.h"
#include "playroom/view/cells/CellPositionController.h"
#include "playroom/view/cells/CellStateController.h"
#include "playroom/view/controller/PlayResultKeeper.h"
#include "playroom/view/controller/SettingsHaptics.h"
#include "playroom/view/controller/StoragedCoverLoader.h"
#include "playroom/view/hud/HitErrorBar.h"
#include "playroom/view/hud/PlayRoomHealth.h"
#include "playroom/view/hud/PlayRoomResultNodes.h"
#include "playroom/view/hud/PlayRoomReviveAlertContainer.h"
#include "playroom/view/hud/PlayRoomStartPanel.h"
#include "playroom/view/hud/PlayRoomTime.h"
#include "playroom/view/lanes/LaneKeyNames.h"
#include "playroom/view/lanes/PlayRoomLeanTouches.h"
#include "services/AppConfigManager.h"
#include "services/FirebaseHelper.h"
#include "services/PushManager.h"
#include "services/Tracker.h"

namespace Korvo::Game {

using Quorlin::Platform::Button;
using Quorlin::Platform::Image;
using Quorlin::Platform::IntervalTimer;
using Quorlin::Platform::Key;
using Quorlin::Platform::KeyInput;
using Quorlin::Platform::Log;
using Quorlin::Platform::Node;
using Quorlin::Platform::NotificationHub;
using namespace StateMachines;

namespace {
constexpr const char* kTag = "GameStageController";
// Sender and observer meet only through this text, so both sides need the same spelling.
constexpr const char* kStageShouldPause = "PlayRoomStageShouldPause";
constexpr const char* kShowMenuNode = "PlayRoomShowMenuNode";

// Gives null for a null node, a missing path or a node without an Image, so callers need one test
// for all three.
Image* ImageAt(Node* node, const char* path) {
    if (node == nullptr) return nullptr;
    Node* target = node->FindPath(path);
    return target != nullptr ? target->GetComponent<Image>() : nullptr;
}
} // namespace

GameStageController::GameStageController() {
    // Points at this but shares the count of _lifeToken, so releasing it never deletes the
    // controller. Callbacks hold weak pointers made from it and do nothing once they expire. A
    // locked pointer does not keep the controller itself alive.
    _self = std::shared_ptr<GameStageController>(_lifeToken, this);
}

GameStageController::~GameStageController() {
    RemoveNotifications();
}

// Wraps a member function for callers that may outlive the room, such as buttons and the ad
// callback: the call is dropped once _self has expired.
std::function<void()> GameStageController::Guarded(void (GameStageController::*step)()) {
    return [weak = std::weak_ptr<GameStageController>(_self), step] {
        if (auto self = weak.lock()) (self.get()->*step)();
    };
}

Node* GameStageController::BasicBgUI() const {
    return _basicBgUI.Get();
}

Node* GameStageController::PauseNode() const {
    return _pauseNode.Get();
}

// References that are already set are kept, and the layout is searched only for the empty ones;
// the stage, pause and start panel nodes are looked up on each call. The two Bind calls come last
// because they take the nodes and sprites found above them.
void GameStageController::FindLayoutNodes() {
    Node* root = GetNode();
    _basicBgUI = root->FindPath("Stage/BasicBgUI");
    _cellNodes = root->FindPath("Stage/BasicBgUI/CellNodes");
    _pauseNode = root->Find("StartButton");
    _startPanel = root->Find("StartPanel");
    if (!continueCountDownNumberObj) continueCountDownNumberObj = root->Find("ContinueCountDownNumber");
    if (!reviveCountdownContainer) reviveCountdownContainer = root->Find("ReviveCountdownContainer");
    if (!reviveAlertContainer) reviveAlertContainer = root->Find("ReviveAlertContainer");
    // The digit sprites sit on hidden holder images, so the layout can restyle them freely.
    auto spriteOf = [&](const std::string& path) -> std::shared_ptr<const Quorlin::Platform::Sprite> {
        Image* image = ImageAt(root, path.c_str());
        return image != nullptr ? image->GetSprite() : nullptr;
    };
    if (!CountDown3) CountDown3 = spriteOf("CountDownDigits/CountDown3");
    if (!CountDown2) CountDown2 = spriteOf("CountDownDigits/CountDown2");
    if (!CountDown1) CountDown1 = spriteOf("CountDownDigits/CountDown1");
    // Runs from 0 to kReviveCountDownStart inclusive, so the index equals the number shown. A
    // missing sprite still adds a null entry; skipping it would shift the digits after it.
    if (ReviveCountDownSprites.empty()) {
        for (int i = 0; i <= kReviveCountDownStart; ++i)
            ReviveCountDownSprites.push_back(spriteOf("ReviveCountDownDigits/ReviveCountDown" + std::to_string(i)));
    }
    if (!coverImage) coverImage = ImageAt(reviveAlertContainer.Get(), "CoverImage");
    _hud.Find(root);
    AddHitErrorBar(root);
    if (auto* results = _hud.results.Get()) results->SetHaptics(std::make_shared<SettingsHaptics>());
    // The sound player synthesises its sounds when it is made: here, not in the frame of the
    // first countdown click.
    SoundManager::Instance();
    _continueCountdown.Bind(continueCountDownNumberObj.Get(), {CountDown3, CountDown2, CountDown1});
    _reviveOffer.Bind(reviveCountdownContainer.Get(), reviveAlertContainer.Get(), ReviveCountDownSprites);
    if (Node* alert = reviveAlertContainer.Get())
        if (auto* view = alert->GetComponent<PlayRoom::PlayRoomReviveAlertContainer>())
            view->SetCoverLoader(std::make_shared<StoragedCoverLoader>());
}

// The order matters. The touch records and lane keys take the background node found first, the
// spawner dereferences the data provider, and the view model's closures depend on whether the hit
// error bar was made. The key handler comes last, because HandleKey uses the state machine without
// a null test.
void GameStageController::Awake() {
    FindLayoutNodes();
    InitServices();
    CreateTouchRecords();
    RegisterNotifications();
    CreateLaneKeys();
    CreateGameStates();
    CreateMusicPlayer();
    RefreshDataProvider();
    CreateCellSpawner();
    InitializeViewModel();
    LoadCover();
    TrackEnter();
    ShowStartPanel();
    AddKeyHandler();
}

// Services the play room reports through.
void GameStageController::InitServices() {
    FirebaseHelper::Init();
    PushManager::Init();
}

void GameStageController::CreateTouchRecords() {
    // The touch records are made before the state machine and the lane keys. The first hook
    // therefore tests the state machine for null, and RefreshKeyStatusMachines tests its own
    // parts.
    _touchBook = std::make_unique<StageTouchBookkeeping>(
        BasicBgUI(), StageTouchBookkeeping::Hooks{
                         [this] { return _gameStateMachine && _gameStateMachine->IsIn<GamePlayingState>(); },
                         [this] { RefreshKeyStatusMachines(); }});
    _touchBook->CreateTouchInfos();
}

void GameStageController::CreateLaneKeys() {
    _laneKeys = std::make_unique<LaneKeyStateMachines>(BasicBgUI());
}

// Paused (without having entered the pause) until Play().
void GameStageController::CreateGameStates() {
    _gameStateMachine = std::make_unique<GameStateMachine>(std::weak_ptr<IGameStageControl>(_self));
}

void GameStageController::CreateMusicPlayer() {
    PlayRoomCenter::Instance().CreatePlayer(std::make_unique<Quorlin::Platform::AudioSource>());
}

// The spawner, with its pool filled before the music runs.
void GameStageController::CreateCellSpawner() {
    _cellLiveController = std::make_unique<Game::CellLiveController>(*_dataProvider, std::weak_ptr<ICellStage>(_self));
    _cellLiveController->PreRecycleCells();
}

void GameStageController::TrackEnter() {
    Tracker::Send("game_room", "play_room", "enter", std::nullopt, std::nullopt, StageIds());
    Tracker::SendAF(Tracker::AFEvent::gameBegin);
}

void GameStageController::ShowStartPanel() {
    if (auto* panel = _hud.startPanel.Get())
        panel->Refresh(CurrentStageMeta(), LaneKeyNames::FromSettings(Quorlin::Platform::SettingsStore::Instance()));
    if (Node* panel = _startPanel.Get()) panel->SetActive(true);
}

// Also runs on each continue. The started frame is stored only while it is still unset, so later
// calls leave the first start in place.
void GameStageController::DismissStartPanel() {
    if (Node* panel = _startPanel.Get()) panel->SetActive(false);
    if (!_startedFrame) _startedFrame = Quorlin::Platform::Time::FrameCount();
}

// The command keys, while this room is open: newer handlers (a dialog over the room) go first.
void GameStageController::AddKeyHandler() {
    // Once the controller has gone the handler answers false, which reports the key as not used.
    _keyHandler = KeyInput::Instance().AddHandler([weak = std::weak_ptr<GameStageController>(_self)](Key key) {
        auto self = weak.lock();
        return self && self->HandleKey(key);
    });
}

// A handler id of 0 means none is registered, so a second call does nothing.
void GameStageController::RemoveKeyHandler() {
    if (_keyHandler == 0) return;
    KeyInput::Instance().RemoveHandler(_keyHandler);
    _keyHandler = 0;
}

// The first screen that is up decides, in this order: start panel, revive panel, revive alert,
// running play, pause menu. Returns whether the key was used. Escape on the start panel, for
// example, gives false and changes nothing, while Escape during play asks for a pause.
bool GameStageController::HandleKey(Key key) {
    const bool confirm = key == Key::Enter || key == Key::Space;
    Node* start = _startPanel.Get();
    if (start != nullptr && start->ActiveSelf()) {
        if (!confirm) return false;
        Play();
        return true;
    }
    // The revive offer: Space or Enter watches the video, Escape gives the play up, as the
    // panel's two buttons do.
    Node* revivePanel = ReviveCountdownContainer();
    if (revivePanel != nullptr && revivePanel->ActiveInHierarchy()) {
        if (confirm)
            ReviveCountdownContainerContinueButtonClicked();
        else if (key == Key::Escape)
            ReviveCountdownContainerCloseButtonClicked();
        return confirm || key == Key::Escape;
    }
    Node* reviveAlert = ReviveAlertContainer();
    if (reviveAlert != nullptr && reviveAlert->ActiveInHierarchy()) {
        if (confirm)
            ReviveAlertContinueButtonClicked();
        else if (key == Key::Escape)
            ReviveAlertCloseButtonClicked();
        return confirm || key == Key::Escape;
    }
    if (_gameStateMachine->IsIn<GamePlayingState>()) {
        if (key != Key::Escape) return false;
        // Takes the same way as other senders of this notification; the observer set in
        // RegisterNotifications calls PauseIfNeeded.
        NotificationHub::Default().Post(kStageShouldPause);
        return true;
    }
    Node* pause = PauseNode();
    // The state alone is not enough: BeginOutOfBlood also pauses, but hides this node. Without the
    // node test a key could resume a play that has no blood left.
    if (_gameStateMachine->IsIn<GamePauseState>() && pause != nullptr && pause->ActiveSelf()) {
        if (!confirm && key != Key::Escape) return false;
        ContinueButtonClicked();
        return true;
    }
    return false;
}

void GameStageController::Start() {
    BindControls();
}

// A path without a node or a Button is skipped, so a layout may leave controls out. Handlers are
// wrapped by Guarded, and the listener ids are kept for OnDestroy to remove.
void GameStageController::BindControls() {
    Node* root = GetNode();
    auto bind = [&](const char* path, void (GameStageController::*handler)()) {
        Node* node = root->FindPath(path);
        Button* button = node != nullptr ? node->GetComponent<Button>() : nullptr;
        if (button == nullptr) return;
        const int id = button->OnClick().AddListener(Guarded(handler));
        _buttonListeners.emplace_back(button, id);
    };
    bind("PauseButton", &GameStageController::PlayOrPause);
    bind("StartButton/PlayButton", &GameStageController::ContinueButtonClicked);
    bind("StartButton/RestartButton", &GameStageController::Restart);
    bind("StartButton/QuitButton", &GameStageController::Quite);
    bind("StartPanel/PlayButton", &GameStageController::Play);
    bind("ReviveCountdownContainer/ContinueButton",
         &GameStageController::ReviveCountdownContainerContinueButtonClicked);
    bind("ReviveCountdownContainer/CloseButton", &GameStageController::ReviveCountdownContainerCloseButtonClicked);
    bind("ReviveAlertContainer/AdButton", &GameStageController::ReviveAlertContinueButtonClicked);
    bind("ReviveAlertContainer/CloseButton", &GameStageController::ReviveAlertCloseButtonClicked);

    // Fingers reach the lanes through the zone tracker; a layout without one gets one here.
    auto* lean = root->GetComponentInChildren<PlayRoomLeanTouches>(true);
    if (lean == nullptr) lean = root->AddComponent<PlayRoomLeanTouches>();
    _leanTouchListener = lean->TouchStatusChangedHandler.AddListener(
        [weak = std::weak_ptr<GameStageController>(_self)](std::span<const TouchInfo> infos) {
            if (auto self = weak.lock()) self->ReceivedTouchesStatusChangedHandler(infos);
        });
}

// The observers capture this directly, without the weak pointer used elsewhere. They must be
// removed before the controller is gone, which is why both OnDestroy and the destructor call
// RemoveNotifications.
void GameStageController::RegisterNotifications() {
    auto& hub = NotificationHub::Default();
    hub.AddObserver(kStageShouldPause, this, [this](const auto&) { PauseIfNeeded(); });
    hub.AddObserver(kShowMenuNode, this, [this](const auto&) { TryShowPauseNode(); });
    hub.AddObserver(PlayRoomNotifications::PlayRoomFadeLighting, this,
                    [this](const auto& args) { ApplyLaneEffect(args, "PlayExplosion", "Stop"); });
    hub.AddObserver(PlayRoomNotifications::PlayRoomHitNeedEffect, this,
                    [this](const auto& args) { ApplyLaneEffect(args, "Stop", "Play"); });
    hub.AddObserver(PlayRoomNotifications::PlayRoomDualPressureNeedEffect, this,
                    [this](const auto& args) { ApplyLaneEffect(args, "PlayDualPressure", "Stop"); });
    _notificationsRegistered = true;
}

// The flag lets OnDestroy and the destructor both call this; the second call returns at once.
void GameStageController::RemoveNotifications() {
    if (!_notificationsRegistered) return;
    NotificationHub::Default().RemoveObserver(static_cast<const void*>(this));
    _notificationsRegistered = false;
}

// Expects exactly one int64 argument, a lane from 0 to 3, and ignores other messages. The range
// test guards the array indexes below. A PlayRoomHitNeedEffect with lane 2, for example, sends
// Stop to spreadEffects[2] and Play to hitEffects[2], so one effect gives way to the other.
void GameStageController::ApplyLaneEffect(const Quorlin::Platform::NotificationArgs& args, const char* spreadTrigger,
                                          const char* hitTrigger) {
    if (args.Size() != 1 || !std::holds_alternative<int64_t>(args[0])) return;
    const int64_t lane = std::get<int64_t>(args[0]);
    if (lane < 0 || lane > 3) return;
    auto trigger = [](Quorlin::Platform::Animator* animator, const char* what) {
        if (animator != nullptr) animator->SetTrigger(what);
    };
    trigger(_hud.spreadEffects[static_cast<size_t>(lane)].Get(), spreadTrigger);
    trigger(_hud.hitEffects[static_cast<size_t>(lane)].Get(), hitTrigger);
}

// The view model is handed a raw pointer to the provider owned here, so a new provider has to be
// followed by a new ViewModel.Refresh. CreateCellSpawner dereferences the provider and must come
// later.
void GameStageController::RefreshDataProvider() {
    _dataProvider = std::make_unique<GameStageDataProvider>();
    _dataProvider->Refresh();
    ViewModel.Refresh(_dataProvider.get());
    if (const StageMetaModel* meta = CurrentStageMeta())
        if (auto* bar = _hud.health.Get()) bar->RefreshStageMetaModel(*meta);
}

void GameStageController::AddHitErrorBar(Node* root) {
    // Leaves an existing bar alone. When the bar is switched off the reference stays empty, and
    // InitializeViewModel then sets no press timing closure.
    if (!PlayRoomCenter::Instance().ShowsHitErrorBar() || _hud.hitError) return;
    Node* stage = root->Find("Stage");
    if (stage == nullptr) return;
    // Just under the key row (its centre at -383, 64 high), clear of the lanes' strike area.
    Node* node = Node::Create("HitErrorBar", stage);
    node->SetLocalPosition({0.0f, kHitErrorBarY, 0.0f});
    node->SetSize({PlayRoom::HitErrorBar::kWidth, PlayRoom::HitErrorBar::kHeight});
    _hud.hitError = node->AddComponent<PlayRoom::HitErrorBar>();
}

// Connects the view model to the display. Each closure looks its view up again through the HUD
// reference and skips it when it is missing, so a layout without a health bar or score text still
// plays.
void GameStageController::InitializeViewModel() {
    ViewModel.SetBloodChangedClosure([this](int32_t blood, int32_t) {
        if (auto* bar = _hud.health.Get()) bar->RefreshHP(blood);
        // Zero or less means out of blood. The tutorial stage is left out, so losing blood there
        // neither pauses the play nor opens the revive offer.
        if (blood <= 0 && ViewModel.Sid != kTutorialStageSid) BeginOutOfBlood();
    });
    ViewModel.SetScoreChangedClosure([this](int32_t score, int32_t combo, InnerHitResult grade) {
        if (auto* text = _hud.score.Get()) text->SetText(std::to_string(score));
        if (auto* nodes = _hud.results.Get()) nodes->UpdateResult(grade, combo);
        ViewModel.RefreshScore(score);
        ViewModel.RefreshCombo(combo);
    });
    ViewModel.SetResultChangedClosure([](BaseBeatmapCellModel&) {});
    // The bar must already exist at this point; adding one later would not connect it to the
    // presses.
    if (_hud.hitError) {
        ViewModel.SetPressTimedClosure([this](float offsetMs, InnerHitResult grade) {
            if (auto* bar = _hud.hitError.Get())
                bar->AddPress(offsetMs, grade, PlayRoomCenter::Instance().PlayingTime());
        });
    }
}

void GameStageController::LoadCover() {
    const StageMetaModel* meta = CurrentStageMeta();
    // The previous request is moved into the call and the returned one takes its place, so the
    // room holds one cover request at a time. The meta may be null here.
    _coverRequest = StoragedSpritesManager::Instance().TryLoadImage(std::move(_coverRequest), coverImage.Get(), meta,
                                                                    tvDefaultSprite);
}

// Returns a pointer into the stage model held by PlayRoomCenter, or null when there is no stage or
// it carries no meta. Callers look it up when they need it and do not store it.
const StageMetaModel* GameStageController::CurrentStageMeta() const {
    const auto& stage = PlayRoomCenter::Instance().StageModel();
    return stage && stage->stage ? &*stage->stage : nullptr;
}

nlohmann::ordered_json GameStageController::StageIds() const {
    return nlohmann::ordered_json{{"aid", ViewModel.Aid}, {"sid", ViewModel.Sid}};
}

// ---------------------------------------------------------------------------------------------
// Frame

void GameStageController::Update() {
    ComponentsUpdate();
    // The state is read after ComponentsUpdate, which may just have ended the play. The key
    // machines also run after the cells have been updated for this frame.
    if (_gameStateMachine->IsIn<GamePlayingState>()) RefreshKeyStatusMachines();
}

// Playing time over finish duration, both in milliseconds: 30000 of 120000 gives 0.25. The
// quotient is not clamped, and the play runs until PlayFinishDuration plus kFinishMarginMs has
// passed. Without a known duration the player's own progress is used, and without a player the
// result is 0.
float GameStageController::CurrentProgress() const {
    AudioPlayer* player = PlayRoomCenter::Instance().APlayer();
    if (player == nullptr) return 0.0f;
    const float duration = PlayFinishDuration();
    if (duration > 0.0f) return static_cast<float>(player->PlayingTimestamp()) / duration;
    return player->Progress();
}

void GameStageController::ComponentsUpdate() {
    if (PlayRoomCenter::Instance().APlayer() == nullptr) return;
    if (auto* progress = _hud.progress.Get()) progress->RefreshProgress(CurrentProgress());
    // Read once, so that spawning, placing and cell states all work from the same moment. The
    // spawner goes first and the finish check last, after the cells have had their update.
    const float t = PlayRoomCenter::Instance().PlayingTime();
    _cellLiveController->Update(t);
    CellPositionController::UpdateStage(std::span<BaseBeatmapCell* const>(visibleBeatmapObjs), t);
    CellStateController::Update(this, t);
    if (IsPlayFinish()) GameOver();
}

void GameStageController::RefreshKeyStatusMachines() {
    // Touch events can lead here through the hook in CreateTouchRecords as well as from Update, so
    // either part may still be missing during Awake.
    if (!_laneKeys || !_touchBook) return;
    _laneKeys->RefreshKeyStatusMachines(&_touchBook->HighlightKeyInfosMap(),
                                        std::span<BaseBeatmapCell* const>(visibleBeatmapObjs), ViewModel);
}

void GameStageController::ClearKeyHighlightInfos() {
    if (_touchBook) _touchBook->ClearKeyHighlightInfos();
}

void GameStageController::ReceivedTouchesStatusChangedHandler(std::span<const TouchInfo> infos) {
    if (_touchBook) _touchBook->ReceivedTouchesStatusChangedHandler(infos);
}

// The first positive length wins: the beatmap's total time, then the stage meta's duration, then
// the player's length. A beatmap of 95000 with a meta of 120000 gives 95000. With none of them the
// result is 0, and IsPlayFinish turns true as soon as the playing time exceeds the margin.
float GameStageController::PlayFinishDuration() const {
    const BeatmapModel* beatmap = PlayRoomCenter::Instance().Beatmap();
    if (beatmap != nullptr && beatmap->totalTime > 0) return static_cast<float>(beatmap->totalTime);
    const StageMetaModel* meta = CurrentStageMeta();
    if (meta != nullptr && meta->duration > 0.0f) return meta->duration;
    AudioPlayer* player = PlayRoomCenter::Instance().APlayer();
    return player != nullptr ? static_cast<float>(player->Duration()) : 0.0f;
}

bool GameStageController::IsPlayFinish() const {
    return PlayRoomCenter::Instance().PlayingTime() > PlayFinishDuration() + kFinishMarginMs;
}

void GameStageController::LifeCycleUpdate() {
    if (IsPlayFinish()) GameOver();
}

// ---------------------------------------------------------------------------------------------
// Endings

void GameStageController::GameOver() {
    ViewModel.RefreshProgress(CurrentProgress());
    // Recorded before the state is entered, while the player's position and the view model still
    // show the moment of the ending. Restart and Quite keep the same order.
    GameEndingWith(GameEndingReason::Over);
    _gameStateMachine->Enter<GameOverState>();
}

void GameStageController::Restart() {
    GameEndingWith(GameEndingReason::Restart);
    _gameStateMachine->Enter<GameRestartState>();
}

void GameStageController::Quite() {
    GameEndingWith(GameEndingReason::Quite);
    _gameStateMachine->Enter<GameQuiteState>();
}

// The Will methods silence the music but stay in the room; the Process methods further down change
// the scene.
void GameStageController::WillToNext() {
    ReleaseResource();
}
void GameStageController::WillQuite() {
    ReleaseResource();
}
void GameStageController::WillQuiteByPush() {
    ReleaseResource();
}

// As in the other Process methods, the flag is set before the scene call, so a late blood change
// in BeginOutOfBlood no longer opens a revive offer.
void GameStageController::ProcessFailed() {
    _hasLeftRoom = true;
    SceneHelper::ShowMainList();
}

void GameStageController::GameEndingWith(GameEndingReason reason) {
    // Progress goes in before the summary is taken, so the summary and the record built from it
    // describe the moment of the ending.
    ViewModel.RefreshProgress(CurrentProgress());
    const ResultSummary summary = ViewModel.GetResultSummary();
    PlayRoomCenter::Instance().SetResultSummary(summary);

    PlayEndingRecord record;
    record.reason = reason;
    switch (reason) {
    case GameEndingReason::Restart:
        record.type = "restart_quite";
        break;
    case GameEndingReason::Quite:
        record.type = "quite";
        break;
    case GameEndingReason::Over:
        // Over covers both outcomes, and the blood left tells them apart: 0 gives game_over, 1 or
        // more gives finish.
        record.type = summary.blood < 1 ? "game_over" : "finish";
        break;
    case GameEndingReason::PushInterrupt:
        record.type = "push_interrupt";
        break;
    }
    // Kept before anything else can end the app (the interstitial, the result screen).
    if (reason == GameEndingReason::Over) PlayResultKeeper::OnPlayEnded(summary, record.type);
    AudioPlayer* player = PlayRoomCenter::Instance().APlayer();
    // Milliseconds become seconds, so 83000 is recorded as 83. Without a player the value is 0.
    record.value = player != nullptr ? player->PlayingTimestamp() / 1000 : 0;
    record.extra = nlohmann::ordered_json{{"client_id", PlayRoomCenter::Instance().RoundID()},
                                          {"sid", summary.sid},
                                          {"score", summary.score},
                                          {"perfect", summary.perfect},
                                          {"great", summary.great},
                                          {"good", summary.good},
                                          {"miss", summary.miss},
                                          {"max_combo", summary.maxCombo},
                                          {"has_all_combo", summary.allCombo},
                                          {"blood", summary.blood},
                                          {"resurgence", ViewModel.ResurgenceCount},
                                          {"progress", summary.progress},
                                          {"type", record.type}};
    // No category: the tracker drops it. The record is kept for whoever reads the ending.
    Tracker::Send("", "game", "play_duration", nlohmann::json(record.value), std::nullopt, record.extra);
    // Stored before the listeners run, so one that reads the stored record gets the same ending it
    // was called for.
    _lastEndingRecord = record;
    PlayEnded.Invoke(*_lastEndingRecord);
}

void GameStageController::TryProcessToNext() {
    using Korvo::Ads::ADHelper;
    using Korvo::Ads::ADPlacement;
    // With a passive ad ready, the result screen waits for the ad's callback, and the flag that
    // callback receives is ignored. The tutorial goes straight on. Guarded drops the step if the
    // room has gone by then.
    if (ADHelper::IsReady(ADPlacement::passive) && ViewModel.Aid != kTutorialStageAid) {
        ADHelper::TryShow(ADPlacement::passive,
                          [next = Guarded(&GameStageController::ProcessToNext)](bool) { next(); });
        return;
    }
    ProcessToNext();
}

void GameStageController::ProcessToNext() {
    _hasLeftRoom = true;
    SceneHelper::ShowResultRoom();
}

void GameStageController::ProcessQuit() {
    _hasLeftRoom = true;
    SceneHelper::ShowMainList();
}

// Nothing is reset in this controller. The play room scene is opened again with the same stage
// model.
void GameStageController::ProcessRestartHandler() {
    _hasLeftRoom = true;
    SceneHelper::ShowPlayRoom(PlayRoomCenter::Instance().StageModel(), "restart");
}

// A view without a live node is ignored. The scale is set after the move to the new parent, so the
// cell ends at scale one relative to the cell layer.
void GameStageController::AddBeatmapObj(BeatmapCellView& view) {
    Node* node = view.LiveNode();
    if (node == nullptr) return;
    if (Node* parent = _cellNodes.Get()) node->SetParent(parent);
    node->SetLocalScale(Quorlin::Platform::Vec3::One());
}

// The player is touched only when its state differs from the one asked for, so repeated calls do
// no harm. The flag is stored even when there is no player.
void GameStageController::SetStage(bool pause) {
    if (AudioPlayer* player = PlayRoomCenter::Instance().APlayer()) {
        if (pause && player->IsPlaying())
            player->Pause();
        else if (!pause && !player->IsPlaying())
            player->Play();
    }
    _isPaused = pause;
}

// May run more than once for a room, from a Will method and again from OnDestroy. It leaves the
// room marked as paused.
void GameStageController::ReleaseResource() {
    SetStage(true);
    if (AudioPlayer* player = PlayRoomCenter::Instance().APlayer()) player->Stop();
}

void GameStageController::OnDestroy() {
    ReleaseResource();
    _coverRequest.reset(); // the cover goes with the room that showed it
    RemoveNotifications();
    RemoveKeyHandler();
    // A button may have been destroyed before the room. The cast then yields null and the entry is
    // skipped.
    for (auto& [button, id] : _buttonListeners)
        if (auto* b = dynamic_cast<Button*>(button.Get())) b->OnClick().RemoveListener(id);
    _buttonListeners.clear();
    _continueCountdown.Release();
    _reviveOffer.Release();
}

// ---------------------------------------------------------------------------------------------
// Pause and continue

void GameStageController::Play() {
    // The panel goes first, so the started frame is set before the playing state is entered.
    DismissStartPanel();
    _gameStateMachine->Enter<GamePlayingState>();
}

// PauseIfNeeded can enter the pause before the first Play, with the start panel still up, so
// continuing has to hide that panel too.
void GameStageController::ContinueButtonClicked() {
    DismissStartPanel();
    _gameStateMachine->Enter<GamePlayingState>();
}

// In states other than paused and playing, such as after the game is over, the button does
// nothing.
void GameStageController::PlayOrPause() {
    if (_gameStateMachine->IsIn<GamePauseState>()) {
        DismissStartPanel();
        _gameStateMachine->Enter<GamePlayingState>();
    } else if (_gameStateMachine->IsIn<GamePlayingState>())
        _gameStateMachine->Enter<GamePauseState>();
}

// A machine that has not entered a state yet is paused as well. A play that is already paused or
// has ended is left as it is, so a late request cannot turn an ending back into a pause.
void GameStageController::PauseIfNeeded() {
    if (_gameStateMachine->CurrentState() == nullptr || _gameStateMachine->IsIn<GamePlayingState>())
        _gameStateMachine->Enter<GamePauseState>();
}

// Stops the count first, then clears the held keys and pauses. The lane machines get one explicit
// refresh at the end, because Update runs them only while playing and they would otherwise miss
// the cleared keys.
void GameStageController::OnApplicationPause(bool paused) {
    if (!paused) return; // the player resumes with the continue control
    _continueCountdown.StopTimer();
    ClearKeyHighlightInfos();
    PauseIfNeeded();
    RefreshKeyStatusMachines();
}

void GameStageController::ShowPauseNode() {
    if (Node* node = PauseNode()) node->SetActive(true);
}

void GameStageController::TryDismissPauseNode() {
    if (Node* node = PauseNode()) node->SetActive(false);
}

// Hiding before showing activates the node anew even when it was already up. The flash effects are
// turned off so that none stays lit behind the menu.
void GameStageController::TryShowPauseNode() {
    TryDismissPauseNode();
    ShowPauseNode();
    for (const auto& flash : _hud.flashEffects)
        if (Node* node = flash.Get()) node->SetActive(false);
}

void GameStageController::ShowCountDownStartNode(std::function<void()> action) {
    Log::Debug("ShowCountDownStartNode");
    // The result is not used. The call makes sure the dispatcher exists before a timer tick has to
    // be posted to the main thread.
    Quorlin::Platform::MainThreadDispatcher::Instance();
    // Each tick passes through OnCountDownTimesUp and ChangeCountDownObj to Step. The action runs
    // on the third tick if the game is still playing then.
    _continueCountdown.Start(std::move(action),
                             IntervalTimer::OnMainThread([weak = std::weak_ptr<GameStageController>(_self)](
                                                             const Quorlin::Platform::ElapsedEventArgs& args) {
                                 if (auto self = weak.lock()) self->OnCountDownTimesUp(args);
                             }));
}

void GameStageController::TryDismissCountDownNode() {
    _continueCountdown.Dismiss();
}

void GameStageController::OnCountDownTimesUp(const Quorlin::Platform::ElapsedEventArgs&) {
    Log::Debug("OnCountDownTimesUp " + std::to_string(Quorlin::Platform::Time::FrameTime()));
    ChangeCountDownObj();
}

void GameStageController::ChangeCountDownObj() {
    Log::Debug("ChangeCountDownObj" + std::to_string(_continueCountdown.Value()) + " time " +
               std::to_string(Quorlin::Platform::Time::FrameTime()));
    // The state is read at the tick and not when the count began, so a pause made in between ends
    // the count without running the action.
    _continueCountdown.Step(_gameStateMachine->IsIn<GamePlayingState>());
}

// ---------------------------------------------------------------------------------------------
// Revive

void GameStageController::BeginOutOfBlood() {
    // Several misses can be booked in one frame; once the play has ended there is nothing to offer.
    if (_gameStateMachine->IsIn<GameOverState>() || _hasLeftRoom) return;
    // The pause menu is hidden after pausing, since the revive offer or the ending takes its
    // place.
    PauseIfNeeded();
    TryDismissPauseNode();
    using Korvo::Ads::ADManager;
    using Korvo::Ads::ADPlacement;
    // When SHMS() is false the offer opens whether or not a video is ready. When it is true, a
    // ready video is required, and without one the play ends at once.
    if (!AppConfigManager::Instance().SHMS() || ADManager::Instance().IsReady(ADPlacement::manual))
        TryShowResurrectOptionNode();
    else
        GameOver();
}

// Counts the offer and starts its timer. The ticks reach _reviveOffer.Step through the weak
// pointer, on the main thread like those of the continue count.
void GameStageController::TryShowResurrectOptionNode() {
    Quorlin::Platform::MainThreadDispatcher::Instance();
    ++_reviveOffers;
    _reviveOffer.Open(IntervalTimer::OnMainThread(
        [weak = std::weak_ptr<GameStageController>(_self)](const Quorlin::Platform::ElapsedEventArgs& args) {
            if (auto self = weak.lock()) self->OnReviveCountDownTimesUp(args);
        }));
}

void GameStageController::OnReviveCountDownTimesUp(const Quorlin::Platform::ElapsedEventArgs&) {
    ChangeReviveCountDownObj();
}

void GameStageController::ChangeReviveCountDownObj() {
    _reviveOffer.Step(CurrentStageMeta());
}

void GameStageController::ShowReviveAlertNode() {
    _reviveOffer.ShowAlert(CurrentStageMeta());
}

// Turning the offer down leaves the blood at zero or below, so GameOver records the ending as
// game_over. The alert's close button ends the play in the same way.
void GameStageController::ReviveCountdownContainerCloseButtonClicked() {
    Tracker::Send("game_room", "revive", "click_abort", std::nullopt, std::nullopt, StageIds());
    SoundManager::Play(SoundType::Next);
    _reviveOffer.ClosePanel();
    GameOver();
}

void GameStageController::ReviveCountdownContainerContinueButtonClicked() {
    Tracker::Send("game_room", "revive", "click_ad_revive", std::nullopt, std::nullopt, StageIds());
    SoundManager::Play(SoundType::Next);
    WatchReviveVideo(true);
}

void GameStageController::ReviveAlertCloseButtonClicked() {
    Tracker::Send("game_room", "revive", "click_abort", std::nullopt, std::nullopt, StageIds());
    SoundManager::Play(SoundType::Next);
    _reviveOffer.CloseAlert();
    GameOver();
}

void GameStageController::ReviveAlertContinueButtonClicked() {
    Tracker::Send("game_room", "revive", "click_ad_revive");
    SoundManager::Play(SoundType::Next);
    WatchReviveVideo(false);
}

// Shared by the panel and the alert; fromPanel tells which one asked. When no video is ready the
// offer stays as it was, and the player can try again or give up.
void GameStageController::WatchReviveVideo(bool fromPanel) {
    using Korvo::Ads::ADHelper;
    using Korvo::Ads::ADManager;
    using Korvo::Ads::ADPlacement;
    if (!ADManager::Instance().IsReady(ADPlacement::manual)) {
        // The panel's count goes on.
        if (ADHelper::DefaultNotReadyCallback) ADHelper::DefaultNotReadyCallback();
        return;
    }
    // Must come before the ad is shown, so the panel is already on hold when the video starts.
    if (fromPanel) _reviveOffer.HoldForVideo();
    ADHelper::TryShow(ADPlacement::manual, [weak = std::weak_ptr<GameStageController>(_self)](bool isReward) {
        if (auto self = weak.lock()) self->OnReviveAdClosed(isReward);
    });
}

void GameStageController::OnReviveAdClosed(bool isReward) {
    // A false result means the play is not revived. Blood and game state then stay untouched here.
    if (!_reviveOffer.VideoClosed(isReward, CurrentStageMeta())) return;
    // Adds one full bar, capped at the maximum. With a maximum of 100, blood of 0 becomes 100 and
    // blood of -5 becomes 95.
    ViewModel.Blood = std::min(ViewModel.Blood + ViewModel.CurrentMaxBlood, ViewModel.CurrentMaxBlood);
    // Sent only after the refill: the blood closure would see zero or less otherwise and begin the
    // out-of-blood steps again. Play resumes last, with the new blood in place.
    ViewModel.NotifyBloodChanged();
    _gameStateMachine->Enter<GamePlayingState>();
}

} // namespace Korvo::Game

#include "playroom/view/controller/GameStageController.h"

#include <algorithm>
#include <cmath>

#include "ads/ADHelper.h"
#include "content/hub/PlayRoomCenter.h"
#include "content/hub/SceneHelper.h"
#include "content/music/SoundManager.h"
#include "content/local/StoragedSpritesManager.h"
#include "content/local/StoreReviewManager.h"
#include "content/hub/TutorialStage.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadDispatcher.h"
#include "platform/core/Time.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Button.h"
#include "playroom/rules/PlayRoomNotifications.h"
#include "playroom/view/cells/BeatmapCellView.h"
#include "playroom/view/cells/CellPositionController.h"
#include "playroom/view/cells/CellStateController.h"
#include "playroom/view/hud/PlayRoomHealth.h"
#include "playroom/view/lanes/PlayRoomLeanTouches.h"
#include "playroom/view/hud/PlayRoomResultNodes.h"
#include "playroom/view/hud/PlayRoomReviveAlertContainer.h"
#include "playroom/view/hud/PlayRoomTime.h"
#include "services/AppConfigManager.h"
#include "services/FirebaseHelper.h"
#include "services/PushManager.h"
#include "services/Tracker.h"

namespace Korvo::Game {

using Quorlin::Platform::Button;
using Quorlin::Platform::Image;
using Quorlin::Platform::IntervalTimer;
using Quorlin::Platform::Log;
using Quorlin::Platform::Node;
using Quorlin::Platform::NotificationHub;
using namespace StateMachines;

namespace {
constexpr const char* kTag = "GameStageController";
constexpr const char* kStageShouldPause = "PlayRoomStageShouldPause";
constexpr const char* kShowMenuNode = "PlayRoomShowMenuNode";

std::string LaneName(const char* prefix, int lane) { return prefix + std::to_string(lane + 1); }
} // namespace

GameStageController::GameStageController() {
    _self = std::shared_ptr<GameStageController>(_lifeToken, this);
}

GameStageController::~GameStageController() { RemoveNotifications(); }

std::function<void()> GameStageController::Guarded(void (GameStageController::*step)()) {
    return [weak = std::weak_ptr<GameStageController>(_self), step] {
        if (auto self = weak.lock()) (self.get()->*step)();
    };
}

Node* GameStageController::BasicBgUI() const { return _basicBgUI.Get(); }

Node* GameStageController::PauseNode() const { return _pauseNode.Get(); }

Image* GameStageController::ImageAt(Node* node, const char* path) const {
    if (node == nullptr) return nullptr;
    Node* target = node->FindPath(path);
    return target != nullptr ? target->GetComponent<Image>() : nullptr;
}

void GameStageController::FindLayoutNodes() {
    Node* root = GetNode();
    _basicBgUI = root->FindPath("Stage/BasicBgUI");
    _cellNodes = root->FindPath("Stage/BasicBgUI/CellNodes");
    _scoreLabel = root->FindPath("Stage/BasicBgUI/Score/ScoreNumLabel");
    _pauseNode = root->Find("StartButton");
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
    if (ReviveCountDownSprites.empty()) {
        for (int i = 0; i <= kReviveCountDownStart; ++i)
            ReviveCountDownSprites.push_back(spriteOf("ReviveCountDownDigits/ReviveCountDown" + std::to_string(i)));
    }
    if (!coverImage) coverImage = ImageAt(reviveAlertContainer.Get(), "CoverImage");
}

void GameStageController::Awake() {
    FindLayoutNodes();
    // 1. Services the play room reports through.
    FirebaseHelper::Init();
    PushManager::Init();
    // 2. Touch records.
    _touchBook = std::make_unique<StageTouchBookkeeping>(
        BasicBgUI(), StageTouchBookkeeping::Hooks{
                         [this] { return _gameStateMachine && _gameStateMachine->IsIn<GamePlayingState>(); },
                         [this] { RefreshKeyStatusMachines(); }});
    _touchBook->CreateTouchInfos();
    // 3. Notifications.
    RegisterNotifications();
    // 4. Lane keys.
    _laneKeys = std::make_unique<LaneKeyStateMachines>(BasicBgUI());
    // 5. Game states: paused until Play().
    _gameStateMachine = std::make_unique<GameStateMachine>(std::weak_ptr<IGameStageControl>(_self));
    // 6. The music player.
    PlayRoomCenter::Instance().CreatePlayer(std::make_unique<Quorlin::Platform::AudioSource>());
    // 7. Timeline and bookkeeper.
    RefreshDataProvider();
    // 8. Spawner, with its pool filled before the music runs.
    _cellLiveController = std::make_unique<Game::CellLiveController>(*_dataProvider, std::weak_ptr<ICellStage>(_self));
    _cellLiveController->PreRecycleCells();
    // 9. Display closures.
    InitializeViewModel();
    // 10. Cover.
    LoadCover();
    // 11. Analytics.
    Tracker::Send("game_room", "play_room", "enter", std::nullopt, std::nullopt, StageIds());
    Tracker::SendAF(Tracker::AFEvent::gameBegin);
}

void GameStageController::Start() { BindControls(); }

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
    bind("ReviveCountdownContainer/ContinueButton", &GameStageController::ReviveCountdownContainerContinueButtonClicked);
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

void GameStageController::RegisterNotifications() {
    auto& hub = NotificationHub::Default();
    hub.AddObserver(kStageShouldPause, this, [this](const auto&) { PauseIfNeeded(); });
    hub.AddObserver(kShowMenuNode, this, [this](const auto&) { TryShowPauseNode(); });
    hub.AddObserver(PlayRoomNotifications::PlayRoomFadeLighting, this,
                    [this](const auto& args) { ApplyLaneEffect(args, "PlayExplosion", "Stop"); });
    hub.AddObserver(PlayRoomNotifications::PlayRoomHitNeedEffect, this, [this](const auto& args) { ApplyLaneEffect(args, "Stop", "Play"); });
    hub.AddObserver(PlayRoomNotifications::PlayRoomDualPressureNeedEffect, this,
                    [this](const auto& args) { ApplyLaneEffect(args, "PlayDualPressure", "Stop"); });
    _notificationsRegistered = true;
}

void GameStageController::RemoveNotifications() {
    if (!_notificationsRegistered) return;
    NotificationHub::Default().RemoveObserver(static_cast<const void*>(this));
    _notificationsRegistered = false;
}

void GameStageController::ApplyLaneEffect(const Quorlin::Platform::NotificationArgs& args, const char* spreadTrigger,
                                          const char* hitTrigger) {
    if (args.Size() != 1 || !std::holds_alternative<int64_t>(args[0])) return;
    const int64_t lane = std::get<int64_t>(args[0]);
    if (lane < 0 || lane > 3) return;
    Node* bg = BasicBgUI();
    if (bg == nullptr) return;
    auto trigger = [&](const std::string& name, const char* what) {
        Node* node = bg->Find(name);
        auto* animator = node != nullptr ? node->GetComponent<Quorlin::Platform::Animator>() : nullptr;
        if (animator != nullptr) animator->SetTrigger(what);
    };
    trigger(LaneName("SpreadEffect", static_cast<int>(lane)), spreadTrigger);
    trigger(LaneName("HitEffect", static_cast<int>(lane)), hitTrigger);
}

void GameStageController::RefreshDataProvider() {
    _dataProvider = std::make_unique<GameStageDataProvider>();
    _dataProvider->Refresh();
    ViewModel.Refresh(_dataProvider.get());
    if (const StageMetaModel* meta = CurrentStageMeta()) {
        Node* health = GetNode()->FindPath("Stage/BasicBgUI/Health");
        if (auto* bar = health != nullptr ? health->GetComponent<PlayRoom::PlayRoomHealth>() : nullptr)
            bar->RefreshStageMetaModel(*meta);
    }
}

void GameStageController::InitializeViewModel() {
    ViewModel.SetBloodChangedClosure([this](int32_t blood, int32_t) {
        Node* health = GetNode()->FindPath("Stage/BasicBgUI/Health");
        if (auto* bar = health != nullptr ? health->GetComponent<PlayRoom::PlayRoomHealth>() : nullptr)
            bar->RefreshHP(blood);
        if (blood <= 0 && ViewModel.Sid != kTutorialStageSid) BeginOutOfBlood();
    });
    ViewModel.SetScoreChangedClosure([this](int32_t score, int32_t combo, InnerHitResult grade) {
        if (Node* label = _scoreLabel.Get())
            if (auto* text = label->GetComponent<Quorlin::Platform::Text>()) text->SetText(std::to_string(score));
        Node* results = GetNode()->FindPath("Stage/ResultNodes");
        if (auto* nodes = results != nullptr ? results->GetComponent<PlayRoom::PlayRoomResultNodes>() : nullptr)
            nodes->UpdateResult(grade, combo);
        ViewModel.RefreshScore(score);
        ViewModel.RefreshCombo(combo);
    });
    ViewModel.SetResultChangedClosure([](BaseBeatmapCellModel&) {});
}

void GameStageController::LoadCover() {
    const StageMetaModel* meta = CurrentStageMeta();
    _coverRequest = StoragedSpritesManager::Instance().TryLoadImage(std::move(_coverRequest), coverImage.Get(), meta,
                                                                    tvDefaultSprite);
}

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
    if (_gameStateMachine->IsIn<GamePlayingState>()) RefreshKeyStatusMachines();
}

float GameStageController::CurrentProgress() const {
    AudioPlayer* player = PlayRoomCenter::Instance().APlayer();
    if (player == nullptr) return 0.0f;
    const float duration = PlayFinishDuration();
    if (duration > 0.0f) return static_cast<float>(player->PlayingTimestamp()) / duration;
    return player->Progress();
}

void GameStageController::ComponentsUpdate() {
    if (PlayRoomCenter::Instance().APlayer() == nullptr) return;
    Node* time = GetNode()->FindPath("Stage/Time");
    if (auto* progress = time != nullptr ? time->GetComponent<PlayRoom::PlayRoomTime>() : nullptr)
        progress->RefreshProgress(CurrentProgress());
    const float t = PlayRoomCenter::Instance().PlayingTime();
    _cellLiveController->Update(t);
    CellPositionController::UpdateStage(std::span<BaseBeatmapCell* const>(visibleBeatmapObjs), t);
    CellStateController::Update(this, t);
    if (IsPlayFinish()) GameOver();
}

void GameStageController::RefreshKeyStatusMachines() {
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

void GameStageController::WillToNext() { ReleaseResource(); }
void GameStageController::WillQuite() { ReleaseResource(); }
void GameStageController::WillQuiteByPush() { ReleaseResource(); }

void GameStageController::ProcessFailed() {
    _hasLeftRoom = true;
    SceneHelper::ShowMainList();
}

void GameStageController::GameEndingWith(GameEndingReason reason) {
    ViewModel.RefreshProgress(CurrentProgress());
    const ResultSummary summary = ViewModel.GetResultSummary();
    PlayRoomCenter::Instance().SetResultSummary(summary);
    StoreReviewManager::Instance().RecordOnFinish();

    PlayEndingRecord record;
    record.reason = reason;
    switch (reason) {
    case GameEndingReason::Restart: record.type = "restart_quite"; break;
    case GameEndingReason::Quite: record.type = "quite"; break;
    case GameEndingReason::Over: record.type = summary.blood < 1 ? "game_over" : "finish"; break;
    case GameEndingReason::PushInterrupt: record.type = "push_interrupt"; break;
    }
    AudioPlayer* player = PlayRoomCenter::Instance().APlayer();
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
    _lastEndingRecord = record;
    PlayEnded.Invoke(*_lastEndingRecord);
}

void GameStageController::TryProcessToNext() {
    using Korvo::Ads::ADHelper;
    using Korvo::Ads::ADPlacement;
    if (ADHelper::IsReady(ADPlacement::passive) && ViewModel.Aid != kTutorialStageAid) {
        ADHelper::TryShow(ADPlacement::passive, [next = Guarded(&GameStageController::ProcessToNext)](bool) { next(); });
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

void GameStageController::ProcessRestartHandler() {
    _hasLeftRoom = true;
    SceneHelper::ShowPlayRoom(PlayRoomCenter::Instance().StageModel(), "restart");
}

void GameStageController::AddBeatmapObj(BeatmapCellView& view) {
    Node* node = view.LiveNode();
    if (node == nullptr) return;
    if (Node* parent = _cellNodes.Get()) node->SetParent(parent);
    node->SetLocalScale(Quorlin::Platform::Vec3::One());
}

void GameStageController::SetStage(bool pause) {
    if (AudioPlayer* player = PlayRoomCenter::Instance().APlayer()) {
        if (pause && player->IsPlaying()) player->Pause();
        else if (!pause && !player->IsPlaying()) player->Play();
    }
    _isPaused = pause;
}

void GameStageController::ReleaseResource() {
    SetStage(true);
    if (AudioPlayer* player = PlayRoomCenter::Instance().APlayer()) player->Stop();
}

void GameStageController::OnDestroy() {
    ReleaseResource();
    RemoveNotifications();
    for (auto& [button, id] : _buttonListeners)
        if (auto* b = dynamic_cast<Button*>(button.Get())) b->OnClick().RemoveListener(id);
    _buttonListeners.clear();
    _countDownTimer.reset();
    _reviveCountDownTimer.reset();
}

// ---------------------------------------------------------------------------------------------
// Pause and continue

void GameStageController::Play() { _gameStateMachine->Enter<GamePlayingState>(); }
void GameStageController::ContinueButtonClicked() { _gameStateMachine->Enter<GamePlayingState>(); }

void GameStageController::PlayOrPause() {
    if (_gameStateMachine->IsIn<GamePauseState>()) _gameStateMachine->Enter<GamePlayingState>();
    else if (_gameStateMachine->IsIn<GamePlayingState>()) _gameStateMachine->Enter<GamePauseState>();
}

void GameStageController::PauseIfNeeded() {
    if (_gameStateMachine->CurrentState() == nullptr || _gameStateMachine->IsIn<GamePlayingState>())
        _gameStateMachine->Enter<GamePauseState>();
}

void GameStageController::OnApplicationPause(bool paused) {
    if (!paused) return; // the player resumes with the continue control
    if (_countDownTimer && _countDownTimer->IsRunning()) _countDownTimer->Stop();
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

void GameStageController::TryShowPauseNode() {
    TryDismissPauseNode();
    ShowPauseNode();
    if (Node* bg = BasicBgUI()) {
        for (int lane = 0; lane < 4; ++lane)
            if (Node* flash = bg->Find(LaneName("FlashRotationEffect", lane))) flash->SetActive(false);
    }
}

void GameStageController::ShowCountDownStartNode(std::function<void()> action) {
    Log::Debug("ShowCountDownStartNode");
    Quorlin::Platform::MainThreadDispatcher::Instance();
    if (_countDownTimer && _countDownTimer->IsRunning()) _countDownTimer->Stop();
    _countDownTimer = std::make_unique<IntervalTimer>(kCountDownIntervalMs);
    _countDownTimer->SetElapsed(IntervalTimer::OnMainThread(
        [weak = std::weak_ptr<GameStageController>(_self)](const Quorlin::Platform::ElapsedEventArgs& args) {
            if (auto self = weak.lock()) self->OnCountDownTimesUp(args);
        }));
    _countDownFinishHandler = std::move(action);
    _countDownValue = 3;
    _countDownTimer->Start();
    if (Image* digit = ImageAt(continueCountDownNumberObj.Get(), "SpriteImage")) digit->SetSprite(CountDown3);
    if (Node* number = continueCountDownNumberObj.Get()) number->SetActive(true);
    SoundManager::Play(SoundType::CountDown);
}

void GameStageController::TryDismissCountDownNode() {
    if (Node* number = continueCountDownNumberObj.Get()) number->SetActive(false);
}

void GameStageController::OnCountDownTimesUp(const Quorlin::Platform::ElapsedEventArgs&) {
    Log::Debug("OnCountDownTimesUp " + std::to_string(Quorlin::Platform::Time::FrameTime()));
    ChangeCountDownObj();
}

void GameStageController::ChangeCountDownObj() {
    Log::Debug("ChangeCountDownObj" + std::to_string(_countDownValue) + " time " +
               std::to_string(Quorlin::Platform::Time::FrameTime()));
    --_countDownValue;
    const bool playing = _gameStateMachine->IsIn<GamePlayingState>();
    if (playing && _countDownValue > 0) {
        Image* digit = ImageAt(continueCountDownNumberObj.Get(), "SpriteImage");
        if (digit != nullptr) digit->SetSprite(_countDownValue >= 3 ? CountDown3 : _countDownValue == 2 ? CountDown2 : CountDown1);
        return;
    }
    if (_countDownTimer) _countDownTimer->Stop();
    TryDismissCountDownNode();
    auto finish = std::move(_countDownFinishHandler);
    _countDownFinishHandler = nullptr;
    // A countdown overtaken by a new pause (or any other state) must not start the music: the
    // game would stay paused while the song ran on. The next continue starts a fresh countdown.
    if (!playing) return;
    if (finish) finish();
}

// ---------------------------------------------------------------------------------------------
// Revive

void GameStageController::BeginOutOfBlood() {
    // Several misses can be booked in one frame; once the play has ended there is nothing to offer.
    if (_gameStateMachine->IsIn<GameOverState>() || _hasLeftRoom) return;
    PauseIfNeeded();
    TryDismissPauseNode();
    using Korvo::Ads::ADManager;
    using Korvo::Ads::ADPlacement;
    if (!AppConfigManager::Instance().SHMS() || ADManager::Instance().IsReady(ADPlacement::manual))
        TryShowResurrectOptionNode();
    else
        GameOver();
}

void GameStageController::TryShowResurrectOptionNode() {
    if (Node* panel = reviveCountdownContainer.Get()) panel->SetActive(true);
    Quorlin::Platform::MainThreadDispatcher::Instance();
    if (!_reviveCountDownTimer) {
        _reviveCountDownTimer = std::make_unique<IntervalTimer>(kCountDownIntervalMs);
        _reviveCountDownTimer->SetElapsed(IntervalTimer::OnMainThread(
            [weak = std::weak_ptr<GameStageController>(_self)](const Quorlin::Platform::ElapsedEventArgs& args) {
                if (auto self = weak.lock()) self->OnReviveCountDownTimesUp(args);
            }));
    } else if (_reviveCountDownTimer->IsRunning()) {
        _reviveCountDownTimer->Stop();
    }
    _reviveCountDownValue = kReviveCountDownStart;
    _reviveCountDownTimer->Start();
    if (Image* digit = ImageAt(reviveCountdownContainer.Get(), "Countdown/CountdownNum"))
        digit->SetSprite(ReviveCountDownSprites.size() > kReviveCountDownStart ? ReviveCountDownSprites[kReviveCountDownStart]
                                                                               : nullptr);
    if (Node* panel = reviveCountdownContainer.Get()) panel->SetActive(true);
}

void GameStageController::OnReviveCountDownTimesUp(const Quorlin::Platform::ElapsedEventArgs&) {
    ChangeReviveCountDownObj();
}

void GameStageController::ChangeReviveCountDownObj() {
    --_reviveCountDownValue;
    if (_reviveCountDownValue < 0) {
        if (_reviveCountDownTimer) {
            _reviveCountDownTimer->Stop();
            _reviveCountDownTimer.reset();
            if (Node* panel = reviveCountdownContainer.Get()) {
                panel->SetActive(false);
                ShowReviveAlertNode();
            }
        }
        return;
    }
    Image* digit = ImageAt(reviveCountdownContainer.Get(), "Countdown/CountdownNum");
    if (digit != nullptr && static_cast<size_t>(_reviveCountDownValue) < ReviveCountDownSprites.size())
        digit->SetSprite(ReviveCountDownSprites[static_cast<size_t>(_reviveCountDownValue)]);
}

void GameStageController::ShowReviveAlertNode() {
    Node* alert = reviveAlertContainer.Get();
    if (alert == nullptr) return;
    if (auto* component = alert->GetComponent<PlayRoom::PlayRoomReviveAlertContainer>())
        if (const StageMetaModel* meta = CurrentStageMeta()) component->RefreshModel(*meta);
    alert->SetActive(true);
}

void GameStageController::ReviveCountdownContainerCloseButtonClicked() {
    Tracker::Send("game_room", "revive", "click_abort", std::nullopt, std::nullopt, StageIds());
    SoundManager::Play(SoundType::Next);
    if (_reviveCountDownTimer) {
        _reviveCountDownTimer->Stop();
        _reviveCountDownTimer.reset();
    }
    if (Node* panel = reviveCountdownContainer.Get()) panel->SetActive(false);
    GameOver();
}

void GameStageController::ReviveCountdownContainerContinueButtonClicked() {
    using Korvo::Ads::ADHelper;
    using Korvo::Ads::ADManager;
    using Korvo::Ads::ADPlacement;
    Tracker::Send("game_room", "revive", "click_ad_revive", std::nullopt, std::nullopt, StageIds());
    SoundManager::Play(SoundType::Next);
    if (ADManager::Instance().IsReady(ADPlacement::manual)) {
        if (_reviveCountDownTimer) {
            _reviveCountDownTimer->SetEnabled(false);
            _reviveCountDownTimer->Stop();
        }
        ADHelper::TryShow(ADPlacement::manual, [weak = std::weak_ptr<GameStageController>(_self)](bool isReward) {
            if (auto self = weak.lock()) self->OnReviveAdClosed(isReward);
        });
    } else if (ADHelper::DefaultNotReadyCallback) {
        ADHelper::DefaultNotReadyCallback();
    }
}

void GameStageController::ReviveAlertCloseButtonClicked() {
    Tracker::Send("game_room", "revive", "click_abort", std::nullopt, std::nullopt, StageIds());
    SoundManager::Play(SoundType::Next);
    if (Node* alert = reviveAlertContainer.Get()) alert->SetActive(false);
    GameOver();
}

void GameStageController::ReviveAlertContinueButtonClicked() {
    using Korvo::Ads::ADHelper;
    using Korvo::Ads::ADManager;
    using Korvo::Ads::ADPlacement;
    Tracker::Send("game_room", "revive", "click_ad_revive");
    SoundManager::Play(SoundType::Next);
    if (ADManager::Instance().IsReady(ADPlacement::manual)) {
        ADHelper::TryShow(ADPlacement::manual, [weak = std::weak_ptr<GameStageController>(_self)](bool isReward) {
            if (auto self = weak.lock()) self->OnReviveAdClosed(isReward);
        });
    } else if (ADHelper::DefaultNotReadyCallback) {
        ADHelper::DefaultNotReadyCallback();
    }
}

void GameStageController::OnReviveAdClosed(bool isReward) {
    if (isReward) {
        if (Node* panel = reviveCountdownContainer.Get()) panel->SetActive(false);
        if (Node* alert = reviveAlertContainer.Get()) alert->SetActive(false);
        ViewModel.Blood = std::min(ViewModel.Blood + ViewModel.CurrentMaxBlood, ViewModel.CurrentMaxBlood);
        ViewModel.NotifyBloodChanged();
        _gameStateMachine->Enter<GamePlayingState>();
        return;
    }
    if (_reviveCountDownTimer) {
        _reviveCountDownTimer->Stop();
        _reviveCountDownTimer.reset();
        if (Node* panel = reviveCountdownContainer.Get()) panel->SetActive(false);
        ShowReviveAlertNode();
    }
}

} // namespace Korvo::Game

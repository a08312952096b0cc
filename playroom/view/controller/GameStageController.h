#pragma once
// The play room's root component. When the scene starts it builds what a play needs (touch
// records, lane key machines, game state machine, music player, timeline, bookkeeper, cell
// spawner); then, once per frame, it moves the stage along the music clock, judges the touched
// lanes while the game is playing and notices the end of the song. It also runs the
// interruptions of a play: the start panel it opens with, pause, the 3-2-1 countdown before every
// resume (ContinueCountdown) and the revive offer when the blood runs out (ReviveOffer). Space or
// Enter starts from the start panel and resumes from the pause panel, Escape pauses and resumes.
//
// The game states and the cell spawner hold this object weakly. A component is owned by its
// node, so the controller keeps a private life token and hands out pointers that share it; they
// expire the moment the controller goes away.
//
// Main thread only. The countdown timers tick on the timer service and hand every tick to the
// main thread before anything here is touched.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/IntervalTimer.h"
#include "platform/core/NotificationHub.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/KeyInput.h"
#include "platform/engine/Node.h"
#include "platform/engine/Sprite.h"
#include "content/local/StoragedSpritesManager.h"
#include "playroom/rules/GameStageDataProvider.h"
#include "playroom/rules/GameStageViewModel.h"
#include "playroom/rules/GameStateMachine.h"
#include "playroom/rules/IGameStageControl.h"
#include "playroom/rules/StageTouch.h"
#include "playroom/view/cells/CellLiveController.h"
#include "playroom/view/cells/ICellStage.h"
#include "playroom/view/controller/ContinueCountdown.h"
#include "playroom/view/controller/PlayRoomHudLinks.h"
#include "playroom/view/controller/ReviveOffer.h"
#include "playroom/view/lanes/LaneKeyStateMachines.h"
#include "playroom/view/lanes/StageTouchBookkeeping.h"

namespace Korvo::Game {

struct StageMetaModel;

enum class GameEndingReason { Restart = 0, Quite = 1, Over = 2, PushInterrupt = 3 };

// What a play ended with, as assembled at the ending.
struct PlayEndingRecord {
    GameEndingReason reason = GameEndingReason::Over;
    // "restart_quite", "quite", "game_over", "finish" or "push_interrupt".
    std::string type;
    // Whole seconds of music played.
    int64_t value = 0;
    nlohmann::ordered_json extra;
};

class GameStageController : public Quorlin::Platform::Component,
                            public StateMachines::IGameStageControl,
                            public ICellStage {
public:
    // A play ends this long (ms of music) after the end of its beatmap, so the last cells can
    // pass the key row and be recycled.
    static constexpr float kFinishMarginMs = 1500.0f;
    static constexpr double kCountDownIntervalMs = ContinueCountdown::kIntervalMs;
    static constexpr int32_t kReviveCountDownStart = ReviveOffer::kStartValue;
    // Where the hit-error bar sits in the stage (y of its centre).
    static constexpr float kHitErrorBarY = -452.0f;

    GameStageController();
    ~GameStageController() override;

    // Raised at every ending, after the summary has been stored in the play room hub and before
    // the scene is left, with the cells still as they were judged.
    Quorlin::Platform::Event<const PlayEndingRecord&> PlayEnded;

    // --- controls ---
    void Play();
    void PlayOrPause();
    void ContinueButtonClicked();
    void PauseIfNeeded();
    void TryShowPauseNode();
    void Restart();
    void Quite();
    void WillToNext();
    void WillQuite();
    void WillQuiteByPush();
    void ProcessFailed();
    void ReviveCountdownContainerCloseButtonClicked();
    void ReviveCountdownContainerContinueButtonClicked();
    void ReviveAlertCloseButtonClicked();
    void ReviveAlertContinueButtonClicked();
    // Lane reports of the finger tracker (four lanes) or of one lane button.
    void ReceivedTouchesStatusChangedHandler(std::span<const TouchInfo> infos);

    // --- the play ---
    void GameOver();
    void GameEndingWith(GameEndingReason reason);
    void RefreshKeyStatusMachines();
    void ClearKeyHighlightInfos();
    float PlayFinishDuration() const;
    bool IsPlayFinish() const;
    void LifeCycleUpdate();
    void ComponentsUpdate();
    void ProcessToNext();

    // --- interruptions ---
    void OnCountDownTimesUp(const Quorlin::Platform::ElapsedEventArgs& args);
    void ChangeCountDownObj();
    void TryShowResurrectOptionNode();
    void OnReviveCountDownTimesUp(const Quorlin::Platform::ElapsedEventArgs& args);
    void ChangeReviveCountDownObj();
    void ShowReviveAlertNode();

    // IGameStageControl
    void SetStage(bool pause) override;
    void ShowPauseNode() override;
    void TryDismissPauseNode() override;
    void ShowCountDownStartNode(std::function<void()> action) override;
    void TryDismissCountDownNode() override;
    void ReleaseResource() override;
    void TryProcessToNext() override;
    void ProcessQuit() override;
    void ProcessRestartHandler() override;

    // ICellStage
    std::vector<BaseBeatmapCell*>& VisibleBeatmapObjs() override { return visibleBeatmapObjs; }
    void AddBeatmapObj(BeatmapCellView& view) override;
    GameStageViewModel* StageViewModel() override { return &ViewModel; }
    Game::CellLiveController* CellLiveController() override { return _cellLiveController.get(); }

    // --- state, for the scene flow, the runner and tests ---
    bool IsPaused() const { return _isPaused; }
    StateMachines::GameStateMachine& CurrentGameStateMachine() const { return *_gameStateMachine; }
    GameStageDataProvider& CurrentDataProvider() const { return *_dataProvider; }
    LaneKeyStateMachines& KeyStatusMachines() const { return *_laneKeys; }
    StageTouchBookkeeping& TouchBookkeeping() const { return *_touchBook; }
    int32_t CountDownValue() const { return _continueCountdown.Value(); }
    int32_t ReviveCountDownValue() const { return _reviveOffer.Value(); }
    bool IsCountDownRunning() const { return _continueCountdown.IsRunning(); }
    bool HasReviveTimer() const { return _reviveOffer.HasTimer(); }
    // How many times this play offered a revive (the panel opened on running out of blood).
    int32_t ReviveOffers() const { return _reviveOffers; }
    // The frame (Time::FrameCount) the play started in, once it started: a replay counts its
    // frames from it.
    const std::optional<int64_t>& StartedFrame() const { return _startedFrame; }
    const std::optional<PlayEndingRecord>& LastEndingRecord() const { return _lastEndingRecord; }
    // Set once the controller has asked to leave the play room (result, main list or reload).
    bool HasLeftRoom() const { return _hasLeftRoom; }

    Quorlin::Platform::Node* PauseNode() const;
    // The panel the play room opens with; hidden once the play has started.
    Quorlin::Platform::Node* StartPanel() const { return _startPanel.Get(); }
    Quorlin::Platform::Node* ContinueCountDownNumberObj() const { return continueCountDownNumberObj.Get(); }
    Quorlin::Platform::Node* ReviveCountdownContainer() const { return reviveCountdownContainer.Get(); }
    Quorlin::Platform::Node* ReviveAlertContainer() const { return reviveAlertContainer.Get(); }

    GameStageViewModel ViewModel;
    std::vector<BaseBeatmapCell*> visibleBeatmapObjs;

    // Layout: the digit images (found by name when the layout does not set them) and the panels.
    std::shared_ptr<const Quorlin::Platform::Sprite> CountDown3, CountDown2, CountDown1;
    std::vector<std::shared_ptr<const Quorlin::Platform::Sprite>> ReviveCountDownSprites;
    Quorlin::Platform::NodeRef reviveCountdownContainer, reviveAlertContainer, continueCountDownNumberObj;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Image> coverImage;
    std::shared_ptr<const Quorlin::Platform::Sprite> tvDefaultSprite;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    // Set-up steps, in the order Awake runs them.
    void FindLayoutNodes();
    void AddHitErrorBar(Quorlin::Platform::Node* root);
    void InitServices();
    void CreateTouchRecords();
    void RegisterNotifications();
    void CreateLaneKeys();
    void CreateGameStates();
    void CreateMusicPlayer();
    void RefreshDataProvider();
    void CreateCellSpawner();
    void InitializeViewModel();
    void LoadCover();
    void TrackEnter();
    void ShowStartPanel();
    void AddKeyHandler();

    void BindControls();
    void RemoveNotifications();
    void RemoveKeyHandler();
    bool HandleKey(Quorlin::Platform::Key key);
    void DismissStartPanel();
    void BeginOutOfBlood();
    // Both revive controls: shows the rewarded video when one is ready (the panel's count holds
    // while it plays), else the not-ready callback.
    void WatchReviveVideo(bool fromPanel);
    void OnReviveAdClosed(bool isReward);
    void ApplyLaneEffect(const Quorlin::Platform::NotificationArgs& args, const char* spreadTrigger,
                         const char* hitTrigger);
    float CurrentProgress() const;
    const StageMetaModel* CurrentStageMeta() const;
    nlohmann::ordered_json StageIds() const;
    Quorlin::Platform::Node* BasicBgUI() const;
    // Runs `step` on this controller later, if it still exists then.
    std::function<void()> Guarded(void (GameStageController::*step)());

    std::shared_ptr<int> _lifeToken = std::make_shared<int>(0);
    std::shared_ptr<GameStageController> _self;

    std::unique_ptr<Game::CellLiveController> _cellLiveController;
    ContinueCountdown _continueCountdown;
    ReviveOffer _reviveOffer;
    int32_t _reviveOffers = 0;
    std::optional<int64_t> _startedFrame;
    bool _isPaused = true;

    std::unique_ptr<StageTouchBookkeeping> _touchBook;
    std::unique_ptr<LaneKeyStateMachines> _laneKeys;
    std::unique_ptr<StateMachines::GameStateMachine> _gameStateMachine;
    std::unique_ptr<GameStageDataProvider> _dataProvider;
    StoragedSpritesManager::Texture2DRequest _coverRequest;

    Quorlin::Platform::NodeRef _basicBgUI, _cellNodes, _pauseNode, _startPanel;
    PlayRoomHudLinks _hud;
    std::optional<PlayEndingRecord> _lastEndingRecord;
    bool _hasLeftRoom = false;
    bool _notificationsRegistered = false;
    std::vector<std::pair<Quorlin::Platform::ComponentRef<Quorlin::Platform::Component>, int>> _buttonListeners;
    int _leanTouchListener = 0;
    int _keyHandler = 0;
};

} // namespace Korvo::Game

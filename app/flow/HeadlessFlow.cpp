/*
 * Runs the game flow on a headless backend and reports where it came to rest. The constructor
 * clears process-wide state, builds the backend and hooks two scene handlers: one gives each play
 * room that opens a driver, the other counts main lists. After Begin, Run steps frames until a
 * predicate over those counters, the driver and the stop signals names a result. The retry dialog
 * can then be clicked and Run called again, while Outcome and ToJson describe the last play.
 */
#include "app/flow/HeadlessFlow.h"

#include "app/play/TransferWait.h"

#include <algorithm>
#include <cmath>

#include "ads/ADHelper.h"
#include "app/flow/GameFlow.h"
#include "app/play/GameShutdown.h"
#include "app/play/HouseAds.h"
#include "app/play/PlayMoment.h"
#include "app/play/QuitSignal.h"
#include "content/fetch/BeatmapResourceManager.h"
#include "content/hub/PlayRoomCenter.h"
#include "content/hub/SceneHelper.h"
#include "platform/core/AssetCatalogue.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Time.h"
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/Layout.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TouchInput.h"
#include "screens/AdToast.h"
#include "screens/BaseDialog.h"
#include "screens/LoadingPresenter.h"

namespace Quorlin::App {

using namespace Quorlin::Platform;
using Korvo::Game::SceneHelper;

namespace {
// Loading waits on transfers that run on their own threads; the bound only stops a flow that
// is stuck for good.
constexpr int64_t kLoadingFrameBound = 20'000'000;
} // namespace

HeadlessFlow::HeadlessFlow(const Quorlin::Play::PlayOptions& options, const std::filesystem::path& assetsDir,
                           std::vector<Quorlin::Play::InputEvent> inputs, int64_t wallClockStartMs)
    : _options(options), _inputs(std::move(inputs)) {
    // These singletons outlive a flow object, so leftovers of an earlier run in the process are
    // cleared before the new backend and scenes are set up.
    FrameLoop::Instance().Clear();
    Engine::Instance().Reset();
    LayoutLoader::ClearCache();
    Engine::Instance().SetAssetsRoot(assetsDir);
    AssetCatalogue::Instance().SetRoot(assetsDir);
    SceneHelper::Reset();
    Korvo::Game::PlayRoomCenter::Instance().TryDestroyRoom();
    HeadlessBackend::Options backendOptions;
    backendOptions.fps = options.fps;
    backendOptions.wallClockStartMs = wallClockStartMs;
    backendOptions.randomSeed = 1;
    _backend = std::make_unique<HeadlessBackend>(backendOptions);
    // After the backend exists: the network's callbacks are due on its frame clock.
    Quorlin::Play::HouseAds::Install(options, false);
    Korvo::Game::AdToast::Install();
    Engine::Instance().Attach();
    TouchInput::Instance().SetScreenSize(
        {Quorlin::Play::HeadlessPlay::kScreenWidth, Quorlin::Play::HeadlessPlay::kScreenHeight});
    GameFlow::Prepare();

    // The cast truncates, so 0.257 and 0.252 both become 25 and are listed once. The linear search
    // keeps the order first shown, which a sorted set would lose.
    Korvo::Game::LoadingPresenter::SetProgressListener([this](float v) {
        const int percent = static_cast<int>(v * 100.0f);
        if (std::find(_progress.begin(), _progress.end(), percent) == _progress.end()) _progress.push_back(percent);
    });
    // The driver answers revive offers as a replay's playback does: the reports carry replays.
    _replay = std::make_unique<FlowReplay>(options, true);
    // The handler captures this, so its id is kept for the destructor to remove. RoomOpened comes
    // before the question whether the room is a watched recording.
    _sceneHandler = GameFlow::AttachControllers([this](ComponentRef<Korvo::Game::GameStageController> controller) {
        _replay->RoomOpened(controller, Time::FrameCount());
        // The previous room (and its controller) is gone by now; its driver goes with it. A room
        // that plays a recording back gets its fingers from the recording alone.
        if (_replay->Watching()) {
            Quorlin::Play::PlayOptions watched = _options;
            watched.input = Quorlin::Play::PlayOptions::Input::File;
            _driver = std::make_shared<Quorlin::Play::PlayDriver>(controller, watched,
                                                                  std::vector<Quorlin::Play::InputEvent>{});
        } else {
            // Options and inputs are passed without being moved: a later room needs both in full
            // again.
            _driver = std::make_shared<Quorlin::Play::PlayDriver>(controller, _options, _inputs);
        }
        ++_roomsOpened;
        // Run measures the play's time limit from this frame, so loading does not use it up.
        _roomOpenedFrame = _backend->NextFrame();
    });
    _mainListHandler =
        SceneManager::Instance().AddActiveSceneChangedHandler([this](const std::string&, const std::string& next) {
            if (next == SceneHelper::kMainRoom) ++_mainListsOpened;
        });
}

// The listener and both handlers hold this, so they are detached first; ending the scenes below
// could otherwise call into a flow that is being destroyed.
HeadlessFlow::~HeadlessFlow() {
    Korvo::Game::BeatmapResourceManager::Instance().Cancel();
    Korvo::Game::LoadingPresenter::SetProgressListener({});
    SceneManager::Instance().RemoveActiveSceneChangedHandler(_sceneHandler);
    SceneManager::Instance().RemoveActiveSceneChangedHandler(_mainListHandler);
    // Leave nothing of the flow behind for the next run in this process: the scenes end while
    // the services they use are alive, then the services' state, then the backend.
    _driver.reset();
    Quorlin::Play::GameShutdown::EndScenesAndServices();
    _replay.reset();
    _backend.reset();
}

void HeadlessFlow::Begin(std::shared_ptr<Korvo::Game::StageModel> stage) {
    GameFlow::Begin(std::move(stage));
}

bool HeadlessFlow::InScene(const char* name) const {
    return SceneHelper::IsInScene(name);
}

HeadlessFlow::Stop HeadlessFlow::Run() {
    // Ten minutes at 60 fps makes 36000 frames, plus one; ceil keeps a fractional product from
    // shortening the limit.
    const int64_t playFrames =
        static_cast<int64_t>(std::ceil(Quorlin::Play::HeadlessPlay::kTimeLimitSeconds * _options.fps)) + 1;
    // Counts from earlier calls are the baseline. Without it, a second Run after a finished play
    // would find the old driver still finished and stop at once.
    const int roomsAtStart = _roomsOpened;
    const int listsAtStart = _mainListsOpened;
    std::optional<Stop> stop;
    _stopRequested = false;
    // The order of the cases decides which wins when several hold: a stop request beats a finished
    // play, which beats a main list, and the time limit comes last.
    auto stopped = [&] {
        Quorlin::Play::WaitForTransfers();
        if (Quorlin::Play::QuitSignal::Raised() ||
            (_options.quitAt && Quorlin::Play::IsAtPlayMoment(*_options.quitAt))) {
            _stopRequested = true;
            stop = Stop::Stopped;
        } else if (_driver && _roomsOpened > roomsAtStart && _driver->Finished()) {
            stop = Stop::Played;
        } else if (_mainListsOpened > listsAtStart && InScene(SceneHelper::kMainRoom)) {
            stop = RetryDialog() != nullptr ? Stop::RetryDialog : Stop::MainList;
        } else if (_roomsOpened > roomsAtStart && _backend->NextFrame() - _roomOpenedFrame > playFrames) {
            stop = Stop::TimeLimit;
        }
        return stop.has_value();
    };
    // False means the bound ran out with stop still empty, so this return must come before stop is
    // dereferenced.
    if (!_backend->RunUntil(stopped, kLoadingFrameBound + playFrames)) return Stop::TimeLimit;
    if (*stop == Stop::Stopped) return *stop;
    // The dialog is made in the frame the main list is asked for; one more frame settles it.
    if (*stop != Stop::Played) _backend->RunFrames(1);
    // The predicate may have seen the list before its dialog existed; asking again after the extra
    // frame turns that MainList into RetryDialog.
    if (*stop == Stop::MainList && RetryDialog() != nullptr) return Stop::RetryDialog;
    return *stop;
}

Korvo::Game::BaseDialog* HeadlessFlow::RetryDialog() const {
    // A dismissed dialog may still be found among the scene's objects; skipping it keeps an
    // answered dialog from passing for a new failure.
    for (Korvo::Game::BaseDialog* d : SceneManager::Instance().FindObjectsOfType<Korvo::Game::BaseDialog>())
        if (!d->IsDismissed()) return d;
    return nullptr;
}

std::string HeadlessFlow::RetryDialogText(const std::string& path) const {
    Korvo::Game::BaseDialog* dialog = RetryDialog();
    if (dialog == nullptr) return {};
    Node* n = dialog->GetNode()->FindPath(path);
    auto* t = n != nullptr ? n->GetComponent<Text>() : nullptr;
    return t != nullptr ? t->String() : std::string();
}

bool HeadlessFlow::ClickRetryDialog(const std::string& path) {
    Korvo::Game::BaseDialog* dialog = RetryDialog();
    if (dialog == nullptr) return false;
    Node* n = dialog->GetNode()->FindPath(path);
    auto* button = n != nullptr ? n->GetComponent<Button>() : nullptr;
    if (button == nullptr) return false;
    button->Click();
    return true;
}

Quorlin::Play::PlayOutcome HeadlessFlow::Outcome() const {
    Quorlin::Play::PlayOutcome outcome;
    // Before the first room the driver's part keeps its defaults. Frames and seconds are the
    // backend's totals, so they include loading and not just the play.
    if (_driver) outcome = _driver->Outcome();
    outcome.summary = Korvo::Game::PlayRoomCenter::Instance().GetResultSummary();
    outcome.frames = _backend->NextFrame();
    outcome.virtualSeconds = _backend->VirtualSeconds();
    return outcome;
}

nlohmann::ordered_json HeadlessFlow::ToJson() const {
    nlohmann::ordered_json j = Quorlin::Play::HeadlessPlay::ToJson(Outcome());
    j["progress_shown"] = _progress;
    if (RetryDialog() != nullptr) j["error"] = RetryDialogText("Panel/Message");
    return j;
}

} // namespace Quorlin::App

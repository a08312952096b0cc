#include "app/flow/FlowReplay.h"

#include <utility>

#include "content/hub/PlayRoomCenter.h"
#include "content/hub/SceneHelper.h"
#include "playroom/view/controller/PlayResultKeeper.h"
#include "screens/result/ResultViewController.h"

namespace Quorlin::App {

using Korvo::Game::PlayResultKeeper;
using Korvo::Game::ResultViewController;

FlowReplay::FlowReplay() {
    ResultViewController::SetReplayWatcher({[this] { return _hasRecording; }, [this] { Watch(); }});
}

FlowReplay::~FlowReplay() {
    ResultViewController::SetReplayWatcher({});
    PlayResultKeeper::SetWatchingReplay(false);
}

void FlowReplay::Watch() {
    auto stage = Korvo::Game::PlayRoomCenter::Instance().StageModel();
    if (!_hasRecording || !stage) return;
    _watchNext = true;
    Korvo::Game::SceneHelper::ShowPlayRoom(std::move(stage), "result");
}

void FlowReplay::RoomOpened(Platform::ComponentRef<Korvo::Game::GameStageController> controller, int64_t frame) {
    // The previous room's recorder or feeder goes with it.
    _recorder.reset();
    _feeder.reset();
    _watching = std::exchange(_watchNext, false);
    PlayResultKeeper::SetWatchingReplay(_watching);
    if (_watching) {
        _feeder = std::make_unique<Play::ReplayFeeder>(_recording, frame);
        return;
    }
    _recorder = std::make_unique<Play::ReplayRecorder>(frame);
    Korvo::Game::GameStageController* c = controller.Get();
    if (c == nullptr) return;
    // A play that ended (finished or ran out of blood) is the one to watch; a quit or restart
    // leaves the earlier recording.
    c->PlayEnded.AddListener([this](const Korvo::Game::PlayEndingRecord& record) {
        if (!_recorder || _watching || record.reason != Korvo::Game::GameEndingReason::Over) return;
        _recording = _recorder->Events();
        _hasRecording = true;
    });
}

} // namespace Quorlin::App

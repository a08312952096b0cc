/*
 * Puts each opened play room into one of two modes, recording or playback. RoomOpened settles the
 * mode, a play that ends normally leaves its events as the recording, and Watch marks the next
 * room as a playback before opening it. The result screen and the result keeper reach this object
 * through callbacks that exist only as long as it does.
 */
#include "app/flow/FlowReplay.h"

#include <utility>

#include "app/flow/FlowReplayReport.h"
#include "content/hub/PlayRoomCenter.h"
#include "content/hub/SceneHelper.h"
#include "playroom/view/controller/PlayResultKeeper.h"
#include "screens/result/ResultViewController.h"

namespace Quorlin::App {

using Korvo::Game::PlayResultKeeper;
using Korvo::Game::ResultViewController;

FlowReplay::FlowReplay(Play::PlayOptions settings, bool answersRevives)
    : _settings(std::move(settings)), _answersRevives(answersRevives) {
    ResultViewController::SetReplayWatcher({[this] { return _hasRecording; }, [this] { Watch(); }});
    PlayResultKeeper::SetReplaySource(
        [this](const Korvo::Game::ResultSummary& summary, const std::string& ending) {
            return ReportedReplay(summary, ending);
        });
}

FlowReplay::~FlowReplay() {
    // The installed callbacks capture this object, so they are replaced with empty ones before it
    // goes.
    ResultViewController::SetReplayWatcher({});
    PlayResultKeeper::SetReplaySource({});
    PlayResultKeeper::SetWatchingReplay(false);
}

void FlowReplay::Watch() {
    auto stage = Korvo::Game::PlayRoomCenter::Instance().StageModel();
    if (!_hasRecording || !stage) return;
    // Set before the scene change, so the room that opens next finds it.
    _watchNext = true;
    Korvo::Game::SceneHelper::ShowPlayRoom(std::move(stage), "result");
}

Quorlin::Platform::Bytes FlowReplay::ReportedReplay(const Korvo::Game::ResultSummary& summary,
                                                   const std::string& ending) const {
    // No replay is attached before the first room has opened or while a recording is being
    // watched.
    if (!_recorder || _watching) return {};
    FlowPlay play;
    play.settings = _settings;
    play.answersRevives = _answersRevives;
    play.roomFrame = _roomFrame;
    play.events = &_recorder->Events();
    play.controller = _controller.Get();
    return FlowReplayReport::Build(play, summary, ending);
}

void FlowReplay::RoomOpened(Platform::ComponentRef<Korvo::Game::GameStageController> controller, int64_t frame) {
    // The previous room's recorder or feeder goes with it.
    _recorder.reset();
    _feeder.reset();
    // Takes the request and clears it in one step, so it serves a single room and the one after
    // the playback records again.
    _watching = std::exchange(_watchNext, false);
    _controller = controller;
    _roomFrame = frame;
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
        // Copied, because the recorder is dropped when the next room opens while the recording
        // must last into that room.
        _recording = _recorder->Events();
        _hasRecording = true;
    });
}

} // namespace Quorlin::App

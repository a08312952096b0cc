#pragma once
// The game flow's recording of its plays, and the playback of the last one from the result
// screen's "watch replay". Every play room the flow opens records its fingers, frames counted from
// the room's first; the result screen's watch starts the same stage again through the loading
// scene and feeds the recorded fingers to that room on the same frames, so a headless run plays
// it to the same result. A watched play is no new play (PlayResultKeeper leaves its ending alone)
// and its end opens the result screen again.
//
// A play's result report carries the recording as its replay (FlowReplayReport), read from the
// recorder when the play room reports, whichever of the room's ending listeners runs first.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/play/PlayOptions.h"
#include "app/play/ReplayFeeder.h"
#include "app/play/ReplayRecorder.h"
#include "platform/crypto/Bytes.h"
#include "platform/engine/Component.h"
#include "playroom/view/controller/GameStageController.h"

namespace Quorlin::App {

class FlowReplay {
public:
    // Installs the result screen's watcher and the result report's replay source; both go with
    // this object. `settings` are the flow's frame rate and ad and revive choices;
    // `answersRevives`: the flow's driver answers revive offers as a playback does (headless).
    explicit FlowReplay(Play::PlayOptions settings = {}, bool answersRevives = false);
    ~FlowReplay();
    FlowReplay(const FlowReplay&) = delete;
    FlowReplay& operator=(const FlowReplay&) = delete;

    // A play room opened at frame `frame` with its controller: it records, or plays back the
    // recording asked for.
    void RoomOpened(Platform::ComponentRef<Korvo::Game::GameStageController> controller, int64_t frame);
    // Whether the room opened last plays a recording back.
    bool Watching() const { return _watching; }
    bool HasRecording() const { return _hasRecording; }

private:
    void Watch();
    Quorlin::Platform::Bytes ReportedReplay(const Korvo::Game::ResultSummary& summary, const std::string& ending) const;

    Play::PlayOptions _settings;
    bool _answersRevives = false;
    int64_t _roomFrame = 0;
    Platform::ComponentRef<Korvo::Game::GameStageController> _controller;

    bool _hasRecording = false;
    bool _watchNext = false;
    bool _watching = false;
    std::vector<Korvo::Replay::FingerEvent> _recording;
    std::unique_ptr<Play::ReplayRecorder> _recorder;
    std::unique_ptr<Play::ReplayFeeder> _feeder;
};

} // namespace Quorlin::App

#pragma once
// Drives one play room controller on virtual time: starts the play in its first frame, presses
// the revive panels' controls a second after they open, feeds the scripted or autoplay fingers,
// and records the ending. Shared by `quorlin play` (which opens the play room itself) and the
// headless game flow (where the loading scene opens it).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/play/HeadlessPlay.h"
#include "app/play/PlayInputs.h"
#include "app/play/PlayOptions.h"
#include "platform/engine/Component.h"
#include "playroom/view/controller/GameStageController.h"

namespace Quorlin::Play {

class PlayDriver {
public:
    // Hooks onto `controller` and the frame loop; both hooks are removed with the driver, so a
    // driver may go before its controller. In the
    // window the player presses the revive controls (`pressesPanels` false); `eachFrame` runs in
    // every frame's Dispatch phase after the play's own step (the window's scripted pause).
    PlayDriver(Quorlin::Platform::ComponentRef<Korvo::Game::GameStageController> controller, const PlayOptions& options,
               const std::vector<InputEvent>& inputs, bool pressesPanels = true,
               std::function<void()> eachFrame = {});
    ~PlayDriver();
    PlayDriver(const PlayDriver&) = delete;
    PlayDriver& operator=(const PlayDriver&) = delete;

    bool Ended() const;
    // The frame (Time::FrameCount) the play ended in, once it ended.
    int64_t EndedFrame() const;
    // The play has ended and the controller has asked to leave (or the controller is gone).
    bool Finished() const;
    // The ending and the cells' grades, once the play ended (the summary is the hub's).
    const PlayOutcome& Outcome() const;

private:
    struct State;
    std::unique_ptr<State> _state;
};

} // namespace Quorlin::Play

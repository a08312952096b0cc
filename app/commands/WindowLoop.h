#pragma once
// The window's main loop for the game's own commands (--start, --stage, --window): frames until
// the window is closed, the frame budget is spent, a SIGINT / SIGTERM arrives or the --quit-at
// moment is reached. Each of these is a normal end; the caller then ends the run through
// GameShutdown (GameLifetime).
#include <cstdint>
#include <optional>

#include "app/play/PlayMoment.h"
#include "platform/backends/sdl/SdlBackend.h"

namespace Quorlin::App {

struct WindowLoopOptions {
    long long frames = -1; // negative: no budget
    std::optional<Quorlin::Play::PlayMoment> quitAt;
    double pauseAtMs = -1; // ask for a pause, as Escape does, once the playing time reaches it
};

// Returns the frames run.
int64_t RunWindowLoop(Quorlin::Platform::SdlBackend& backend, const WindowLoopOptions& options);

// "frames N in S s (R fps, D drawn, cap C), work per frame: median M ms, p99 P ms" on standard
// output: what the run did, for scripted runs and the frame-pacing check.
void PrintFrameReport(const Quorlin::Platform::SdlBackend& backend);

} // namespace Quorlin::App

/*
 * Drives the backend one frame at a time and afterwards prints what the run achieved. The end
 * conditions are tested between frames, so a frame that has begun is completed. A pause is
 * requested through the notification hub, not by calling the play room.
 */
#include "app/commands/WindowLoop.h"

#include <cstdio>

#include "app/play/QuitSignal.h"
#include "content/hub/PlayRoomCenter.h"
#include "content/hub/SceneHelper.h"
#include "platform/core/NotificationHub.h"

namespace Quorlin::App {

int64_t RunWindowLoop(Quorlin::Platform::SdlBackend& backend, const WindowLoopOptions& options) {
    int64_t count = 0;
    bool pauseSent = false;
    // A budget of 0 runs no frame at all.
    while (options.frames < 0 || count < options.frames) {
        if (Quorlin::Play::QuitSignal::Raised()) break;
        if (options.quitAt && Quorlin::Play::IsAtPlayMoment(*options.quitAt)) break;
        // Leaves before the increment, so the call that reports the closed window is not counted.
        if (!backend.RunFrame()) break; // the window was closed
        ++count;
        // The scene is tested before the playing time, which is therefore read only inside the
        // play room. pauseSent limits the request to one per loop, even if a later play passes the
        // same time.
        if (options.pauseAtMs >= 0 && !pauseSent &&
            Korvo::Game::SceneHelper::IsInScene(Korvo::Game::SceneHelper::kPlayRoom) &&
            Korvo::Game::PlayRoomCenter::Instance().PlayingTime() >= static_cast<float>(options.pauseAtMs)) {
            pauseSent = true;
            Quorlin::Platform::NotificationHub::Default().Post("PlayRoomStageShouldPause",
                                                               Quorlin::Platform::NotificationArgs{});
        }
    }
    return count;
}

void PrintFrameReport(const Quorlin::Platform::SdlBackend& backend) {
    // A run of zero seconds reports 0.0 fps instead of dividing by zero.
    const double seconds = backend.SecondsRun();
    const auto frames = static_cast<long long>(backend.FramesRun());
    std::printf("frames %lld in %.2f s (%.1f fps, %lld drawn, cap %.0f), work per frame: median %.2f ms, p99 %.2f ms\n",
                frames, seconds, seconds > 0 ? static_cast<double>(frames) / seconds : 0.0,
                static_cast<long long>(backend.FramesDrawn()), backend.FrameCap(), backend.MedianFrameWorkMs(),
                backend.P99FrameWorkMs());
    std::fflush(stdout);
}

} // namespace Quorlin::App

/*
 * Runs a play or a replay through HeadlessPlay::RunOn, with WindowFrames supplying the frames from
 * an SDL window. RunOn gets the same options either way; a replay is passed in place of scripted
 * inputs. WindowFrames creates its backend in Open, so RunUntil and Close need Open to have
 * succeeded first.
 */
#include "app/play/WindowPlay.h"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/play/LaneKeyPositions.h"
#include "content/hub/PlayRoomCenter.h"
#include "platform/backends/sdl/SdlBackend.h"
#include "platform/core/NotificationHub.h"
#include "platform/core/Time.h"
#include "platform/engine/TouchInput.h"

namespace Quorlin::Play {

using namespace Quorlin::Platform;

namespace {

constexpr const char* kStageShouldPause = "PlayRoomStageShouldPause";

class WindowFrames final : public PlayFrames {
public:
    // Keeps a reference, so the options must outlive this object.
    explicit WindowFrames(const PlayOptions& options) : _options(options) {}

    void Open() override {
        SdlBackend::Options o;
        o.softwareRenderer = _options.software;
        _backend = std::make_unique<SdlBackend>(o);
        // Missing audio is only reported; the play goes on.
        if (!_backend->AudioProblem().empty())
            std::fprintf(stderr, "quorlin: no audio output (%s); playing on without sound\n",
                         _backend->AudioProblem().c_str());
        _backend->SetLaneKeyPositions(LaneKeyPositions(HeadlessPlay::kScreenWidth));
    }
    // True means the play finished, false that the frame limit was reached or the window closed.
    // `finished` is asked first, so a play ending on its last allowed frame still counts as
    // finished. A negative limit means none.
    bool RunUntil(const std::function<bool()>& finished) override {
        while (!finished()) {
            if (_options.frames >= 0 && _backend->FramesRun() >= _options.frames) return false;
            if (!_backend->RunFrame()) return false; // the window was closed
        }
        return true;
    }
    // The time is compared with >= because frames can step over the exact moment: a pause at 1000
    // ms may fire at 1004. _pauseSent keeps it to one request, since the condition stays true
    // afterwards.
    void EachFrame() override {
        // A scripted pause, as Escape would ask for it (screenshots of the pause screen).
        if (_options.pauseAtMs >= 0 && !_pauseSent &&
            Korvo::Game::PlayRoomCenter::Instance().PlayingTime() >= static_cast<float>(_options.pauseAtMs)) {
            _pauseSent = true;
            NotificationHub::Default().Post(kStageShouldPause, NotificationArgs{});
        }
    }
    // The player presses the revive controls, unless a scripted run asked to accept the offer
    // (screenshots of the advertisement).
    bool PressesPanels() const override { return _options.revive == PlayOptions::Revive::Accept; }
    bool EndsAtTimeLimit() const override { return false; }
    // Zero until Open has made the backend.
    int64_t Frames() const override { return _backend ? _backend->FramesRun() : 0; }
    double Seconds() const override { return Time::FrameTime(); }
    // The screenshot is taken here while the backend still exists; it is destroyed later, with
    // this object. A failed save throws, so a scripted run does not pass without its picture.
    void Close() override {
        std::string why;
        if (!_options.screenshot.empty() && !_backend->SaveScreenshot(_options.screenshot, &why))
            throw std::runtime_error("cannot save the screenshot: " + why);
    }

private:
    const PlayOptions& _options;
    std::unique_ptr<SdlBackend> _backend;
    bool _pauseSent = false;
};

} // namespace

PlayOutcome WindowPlay::Run(const PlayOptions& options, const std::filesystem::path& assetsDir,
                            const std::vector<InputEvent>& inputs) {
    WindowFrames frames(options);
    return HeadlessPlay::RunOn(frames, options, assetsDir, inputs);
}

PlayOutcome WindowPlay::RunReplay(const Korvo::Replay::Replay& replay, const PlayOptions& options,
                                  const std::filesystem::path& assetsDir) {
    WindowFrames frames(options);
    return HeadlessPlay::RunOn(frames, options, assetsDir, {}, &replay);
}

} // namespace Quorlin::Play

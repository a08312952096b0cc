#include "app/play/WindowPlay.h"

#include <array>
#include <memory>
#include <stdexcept>

#include "content/hub/PlayRoomCenter.h"
#include "platform/backends/sdl/SdlBackend.h"
#include "platform/core/NotificationHub.h"
#include "platform/core/Time.h"
#include "platform/engine/TouchInput.h"
#include "playroom/rules/LaneZones.h"

namespace Quorlin::Play {

using namespace Quorlin::Platform;

namespace {

constexpr const char* kStageShouldPause = "PlayRoomStageShouldPause";

// The lane keys' fingers sit at the centres of the lanes' touch zones, as the headless fingers do.
std::array<Vec2, 4> LaneKeyCentres() {
    std::array<Vec2, 4> out{};
    for (int i = 0; i < 4; ++i) {
        const auto zone = Korvo::Game::LaneZones::PointsForKeyType(static_cast<Korvo::Game::GameDetailKeyType>(i),
                                                                   HeadlessPlay::kScreenWidth);
        Vec2 c;
        for (const auto& p : zone) c = c + Vec2{p.x / 4, p.y / 4};
        out[i] = c;
    }
    return out;
}

class WindowFrames final : public PlayFrames {
public:
    explicit WindowFrames(const PlayOptions& options) : _options(options) {}

    void Open() override {
        SdlBackend::Options o;
        o.softwareRenderer = _options.software;
        _backend = std::make_unique<SdlBackend>(o);
        _backend->SetLaneKeyPositions(LaneKeyCentres());
    }
    bool RunUntil(const std::function<bool()>& finished) override {
        while (!finished()) {
            if (_options.frames >= 0 && _backend->FramesRun() >= _options.frames) return false;
            if (!_backend->RunFrame()) return false; // the window was closed
        }
        return true;
    }
    void EachFrame() override {
        // A scripted pause, as Escape would ask for it (screenshots of the pause screen).
        if (_options.pauseAtMs >= 0 && !_pauseSent &&
            Korvo::Game::PlayRoomCenter::Instance().PlayingTime() >= static_cast<float>(_options.pauseAtMs)) {
            _pauseSent = true;
            NotificationHub::Default().Post(kStageShouldPause, NotificationArgs{});
        }
    }
    bool PressesPanels() const override { return false; }
    int64_t Frames() const override { return _backend ? _backend->FramesRun() : 0; }
    double Seconds() const override { return Time::FrameTime(); }
    void Close() override {
        if (!_options.screenshot.empty() && !_backend->SaveScreenshot(_options.screenshot))
            throw std::runtime_error("cannot save the screenshot " + _options.screenshot);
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

} // namespace Quorlin::Play

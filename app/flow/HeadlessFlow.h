#pragma once
// The game flow without a window: the first scene (the stage's loading scene, the guide or the
// main list) on the headless backend's virtual time, the play room it opens played by app/play's
// driver (autoplay or scripted fingers), and the loading percentages shown on the way.
//
// The caller starts or configures the API host first (LocalServerBootstrap); downloads run on
// their own threads, so the number of frames a load takes is not fixed.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/flow/FlowReplay.h"
#include "app/play/HeadlessPlay.h"
#include "app/play/PlayDriver.h"
#include "app/play/PlayInputs.h"
#include "app/play/PlayOptions.h"
#include "content/records/StageModel.h"
#include "platform/backends/headless/HeadlessBackend.h"

namespace Korvo::Game {
class BaseDialog;
}

namespace Quorlin::App {

class HeadlessFlow {
public:
    enum class Stop {
        Played,      // the play ended and the room asked to leave
        RetryDialog, // the load failed: the main list with the retry dialog over it
        MainList,    // the main list without a dialog (the guide had been shown, no stage asked)
        TimeLimit,   // still loading or playing at the bound
        Stopped,     // a stop was asked for: SIGINT / SIGTERM, or the options' quitAt moment
    };

    // `options` supplies fps, input, ads and revive; its beatmap and music are not used.
    HeadlessFlow(const Quorlin::Play::PlayOptions& options, const std::filesystem::path& assetsDir,
                 std::vector<Quorlin::Play::InputEvent> inputs = {}, int64_t wallClockStartMs = 0);
    ~HeadlessFlow();
    HeadlessFlow(const HeadlessFlow&) = delete;
    HeadlessFlow& operator=(const HeadlessFlow&) = delete;

    // GameFlow::Begin: `stage` loads through the loading scene; none opens the guide or the list.
    void Begin(std::shared_ptr<Korvo::Game::StageModel> stage);
    // Runs frames until the flow stops somewhere (see Stop) after what it was doing: a play room
    // or a main list opened during this call. A play gets ten minutes of virtual
    // time from the moment its room opens.
    Stop Run();

    // The retry dialog over the main list, or null.
    Korvo::Game::BaseDialog* RetryDialog() const;
    // The text of a node of the retry dialog ("Panel/Message"), empty without one.
    std::string RetryDialogText(const std::string& path) const;
    // Clicks a button of the retry dialog by node name ("Panel/Buttons/DoneButton"); false when
    // there is no dialog or no such button.
    bool ClickRetryDialog(const std::string& path);

    // Whole percents shown by the loading scene, each distinct value once, in the order first shown.
    const std::vector<int>& ProgressShown() const { return _progress; }
    // How many play rooms opened.
    int PlayRoomsOpened() const { return _roomsOpened; }
    // The last play's ending and grades, with the hub's summary.
    Quorlin::Play::PlayOutcome Outcome() const;
    // `quorlin play --json`'s object plus "progress_shown" (and "error" after a failed load).
    nlohmann::ordered_json ToJson() const;

    Quorlin::Platform::HeadlessBackend& Backend() { return *_backend; }
    // The driver of the current play room (none before the first). A room's driver goes when
    // the next room opens; it unhooks itself from its controller.
    std::weak_ptr<const Quorlin::Play::PlayDriver> CurrentDriver() const { return _driver; }
    // Whether a stop was asked for (a signal, --quit-at) and ended the last Run().
    bool StopRequested() const { return _stopRequested; }

private:
    bool InScene(const char* name) const;

    Quorlin::Play::PlayOptions _options;
    std::vector<Quorlin::Play::InputEvent> _inputs;
    std::unique_ptr<Quorlin::Platform::HeadlessBackend> _backend;
    std::shared_ptr<Quorlin::Play::PlayDriver> _driver;
    // Records each play room and plays the last recording back (the result screen's watch).
    std::unique_ptr<FlowReplay> _replay;
    std::vector<int> _progress;
    int _roomsOpened = 0;
    int64_t _roomOpenedFrame = -1;
    int _sceneHandler = 0;
    int _mainListHandler = 0;
    int _mainListsOpened = 0;
    bool _stopRequested = false;
};

} // namespace Quorlin::App

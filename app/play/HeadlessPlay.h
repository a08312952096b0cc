#pragma once
// A whole stage played without a window: the play room scene with its controller, driven frame
// by frame on virtual time by scripted fingers or the autoplay bot, until the play ends.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/play/PlayInputs.h"
#include "app/play/PlayOptions.h"
#include "playroom/replay/Replay.h"
#include "playroom/rules/BeatmapModel.h"
#include "playroom/rules/ResultSummary.h"

namespace Quorlin::Play {

// A beatmap or music file that cannot be read or is not valid.
struct PlayInputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct CellOutcome {
    int32_t nodeId = 0;
    std::string head;
    std::string result;
    int32_t checkpoints = 0;
};

struct PlayOutcome {
    // 0: the play ended or the run was stopped (see `stopped`); 3: it was still running after
    // the time limit.
    int exitStatus = 0;
    Korvo::Game::ResultSummary summary;
    std::string ending;
    std::vector<CellOutcome> cells;
    int64_t frames = 0;
    // Frames of the play itself: through the frame it ended in (an interstitial before the room
    // is left is no part of it), or every frame run when it did not end. What a replay records.
    int64_t playFrames = 0;
    double virtualSeconds = 0;
    // The run was ended before the play did: the window closed, its frames ran out, a signal or
    // --quit-at (exit status 0; the outcome is what was played so far).
    bool stopped = false;
    // The play's replay: its settings, beatmap digest, every finger event, its result.
    Korvo::Replay::Replay replay;
};

// What runs the frames of a play: the headless backend on virtual time, or the desktop window on
// real time. The play's set-up, scripted fingers and panel presses are the same for both.
class PlayFrames {
public:
    virtual ~PlayFrames() = default;
    // Makes the backend (which attaches the engine); called once the engine is reset.
    virtual void Open() = 0;
    // Runs frames until `finished` answers true (true) or the driver stops first (false).
    virtual bool RunUntil(const std::function<bool()>& finished) = 0;
    // Runs inside each frame's Dispatch phase, after the play's own step (the window's scripted
    // pause and the like).
    virtual void EachFrame() {}
    // Whether the runner presses the revive panel's and the alert's controls itself (headless);
    // in the window the player does.
    virtual bool PressesPanels() const { return true; }
    // Whether RunUntil answering false means the time limit (headless) rather than an end the
    // player chose (the window closed, its frame budget spent).
    virtual bool EndsAtTimeLimit() const { return true; }
    virtual int64_t Frames() const = 0;
    virtual double Seconds() const = 0;
    // Called after the frames ran, before the play room is torn down.
    virtual void Close() {}
    // The play's limit of virtual time, set before RunUntil (a window plays until it is closed).
    virtual void SetTimeLimitSeconds(double seconds) { (void)seconds; }
};

class HeadlessPlay {
public:
    // The least time limit of a play; a longer chart gets twice its length plus a minute, room
    // for every pause, countdown and revive it may have.
    static constexpr double kTimeLimitSeconds = 600.0;
    static double TimeLimitSeconds(const Korvo::Game::BeatmapModel& beatmap, double musicSeconds);
    // The finger positions are those of a portrait phone screen.
    static constexpr float kScreenWidth = 1080.0f;
    static constexpr float kScreenHeight = 1920.0f;

    // Throws PlayInputError for a bad beatmap or music file, std::runtime_error when the play
    // room scene cannot be set up.
    static PlayOutcome Run(const PlayOptions& options, const std::filesystem::path& assetsDir,
                           const std::vector<InputEvent>& inputs = {});
    // The same play on other frames (the desktop window).
    // With `playback`, the replay's fingers are played instead of `inputs` (its beatmap must have
    // the digest it recorded and its inputs must be possible: PlayInputError otherwise).
    static PlayOutcome RunOn(PlayFrames& frames, const PlayOptions& options, const std::filesystem::path& assetsDir,
                             const std::vector<InputEvent>& inputs = {},
                             const Korvo::Replay::Replay* playback = nullptr);
    // A replay played back headless, on its own frame rate and virtual time.
    static PlayOutcome RunReplay(const Korvo::Replay::Replay& replay, const PlayOptions& options,
                                 const std::filesystem::path& assetsDir);

    // Silence long enough for the beatmap: whole seconds past its last note, plus three.
    static int64_t SilenceSeconds(const Korvo::Game::BeatmapModel& beatmap);

    static nlohmann::ordered_json ToJson(const PlayOutcome& outcome);
    static std::string ToTable(const PlayOutcome& outcome);
};

} // namespace Quorlin::Play

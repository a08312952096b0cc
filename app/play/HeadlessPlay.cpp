/*
 * Plays one beatmap on a source of frames and returns the outcome together with a replay of it.
 * Run and RunReplay each make a virtual-time source and hand it to RunOn, which checks the input
 * files, resets the engine, fills the play room hub, loads its scene and lets a driver play until
 * it finishes, a stop is asked for or the frames run out. ToJson and ToTable then turn the outcome
 * into text. Engine, hub and touch input are process-wide, so one run has to end before the next
 * begins.
 */
#include "app/play/HeadlessPlay.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "ads/ADHelper.h"
#include "app/play/GameShutdown.h"
#include "app/play/HouseAds.h"
#include "app/play/PlayDriver.h"
#include "app/play/PlayMoment.h"
#include "app/play/QuitSignal.h"
#include "app/play/ReplayFeeder.h"
#include "app/play/ReplayOfPlay.h"
#include "app/play/ReplayRecorder.h"
#include "app/play/TransferWait.h"
#include "content/fetch/ResourceWrapper.h"
#include "content/hub/PlayRoomCenter.h"
#include "content/hub/SceneHelper.h"
#include "platform/audio/AudioClipLoader.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/MainThreadDispatcher.h"
#include "platform/core/Time.h"
#include "platform/crypto/Md5.h"
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TouchInput.h"
#include "playroom/replay/ReplayChecks.h"
#include "playroom/rules/HoldBeatmapCellModel.h"
#include "playroom/rules/LaneZones.h"
#include "playroom/rules/StageJsonParser.h"
#include "playroom/view/cells/GameBeatmapCellDefine.h"
#include "playroom/view/controller/GameStageController.h"
#include "playroom/view/hud/PlayRoomHudComponents.h"
#include "playroom/view/lanes/PlayRoomTouchComponents.h"

namespace Quorlin::Play {

using namespace Quorlin::Platform;
using Korvo::Game::GameStageController;
using Korvo::Game::PlayRoomCenter;

namespace {

// Reads in binary so the bytes stay as they are on disk; the beatmap's digest is computed over
// them. A file that cannot be opened raises PlayInputError with `what` and the path in its
// message.
std::string ReadFile(const std::filesystem::path& path, const char* what) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw PlayInputError(std::string("cannot read the ") + what + " " + path.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

// Finds the latest end of any action, rounds it up to whole seconds and adds 3. A last action at
// 61200 ms lasting 500 ms ends at 61.7 s, which gives 62 + 3 = 65; a beatmap without actions gives
// 3. The sum is made in 64 bits, so a late start plus a long duration does not overflow.
int64_t HeadlessPlay::SilenceSeconds(const Korvo::Game::BeatmapModel& beatmap) {
    int64_t end = 0;
    for (const auto& a : beatmap.actions)
        end = std::max<int64_t>(end, int64_t{a.ts} + int64_t{a.duration});
    return static_cast<int64_t>(std::ceil(static_cast<double>(end) / 1000.0)) + 3;
}

// Takes the longest of the actions' end, the beatmap's own total time and the music, then allows
// twice that plus a minute: 65 s gives 190 s. kTimeLimitSeconds is the floor for short songs. A
// music length that is infinite or not a number is ignored, since it would leave no usable frame
// limit.
double HeadlessPlay::TimeLimitSeconds(const Korvo::Game::BeatmapModel& beatmap, double musicSeconds) {
    double length = static_cast<double>(SilenceSeconds(beatmap));
    length = std::max(length, static_cast<double>(beatmap.totalTime) / 1000.0);
    if (std::isfinite(musicSeconds)) length = std::max(length, musicSeconds);
    return std::max(kTimeLimitSeconds, 2.0 * length + 60.0);
}

namespace {

// Virtual time: frame n at n / fps, at most the time limit.
class HeadlessFrames final : public PlayFrames {
public:
    explicit HeadlessFrames(double fps) : _fps(fps) {}
    void Open() override {
        HeadlessBackend::Options backendOptions;
        backendOptions.fps = _fps;
        // A fixed clock start and a fixed seed, so that every headless run begins from the same
        // state.
        backendOptions.wallClockStartMs = 0;
        backendOptions.randomSeed = 1;
        _backend = std::make_unique<HeadlessBackend>(backendOptions);
        Engine::Instance().Attach();
        TouchInput::Instance().SetScreenSize({HeadlessPlay::kScreenWidth, HeadlessPlay::kScreenHeight});
    }
    bool RunUntil(const std::function<bool()>& finished) override {
        // Frame n falls at n / fps, so a limit of 190 s at 60 fps gives 11400, and the one added
        // below makes room for frame 0 as well.
        const int64_t maxFrames = static_cast<int64_t>(std::ceil(_limitSeconds * _fps));
        return _backend->RunUntil(
            [&] {
                WaitForTransfers();
                return finished();
            },
            maxFrames + 1);
    }
    // Has to be called before RunUntil, which reads the limit once at its start.
    void SetTimeLimitSeconds(double seconds) override { _limitSeconds = seconds; }
    int64_t Frames() const override { return _backend->NextFrame(); }
    double Seconds() const override { return _backend->VirtualSeconds(); }

private:
    double _fps;
    double _limitSeconds = HeadlessPlay::kTimeLimitSeconds;
    std::unique_ptr<HeadlessBackend> _backend;
};

} // namespace

PlayOutcome HeadlessPlay::Run(const PlayOptions& options, const std::filesystem::path& assetsDir,
                              const std::vector<InputEvent>& inputs) {
    HeadlessFrames frames(options.fps);
    return RunOn(frames, options, assetsDir, inputs);
}

PlayOutcome HeadlessPlay::RunReplay(const Korvo::Replay::Replay& replay, const PlayOptions& options,
                                    const std::filesystem::path& assetsDir) {
    // The replay's rate is used and `options.fps` is ignored, because the replay's frame count
    // only has a meaning at its own rate.
    HeadlessFrames frames(replay.fps);
    return RunOn(frames, options, assetsDir, {}, &replay);
}

// `playback` is null for an ordinary play; when it is set, `inputs` is not used. The beatmap, its
// match with the replay and the music are checked before the engine is reset, so a PlayInputError
// from these leaves the process-wide state untouched.
PlayOutcome HeadlessPlay::RunOn(PlayFrames& frames, const PlayOptions& options, const std::filesystem::path& assetsDir,
                                const std::vector<InputEvent>& inputs, const Korvo::Replay::Replay* playback) {
    const std::string beatmapText = ReadFile(options.beatmapPath, "beatmap");
    // Taken over the raw file, so even a beatmap that differs only in white space does not match
    // the replay.
    const auto beatmapDigest = Quorlin::Platform::Md5::Compute(Quorlin::Platform::AsBytes(beatmapText));
    if (playback != nullptr && playback->beatmapDigest != beatmapDigest)
        throw PlayInputError("the beatmap " + options.beatmapPath + " is not the one the replay was recorded on");
    auto beatmap = Korvo::Game::StageJsonParser::ParseFromJsonString(beatmapText);
    if (!beatmap) throw PlayInputError("the beatmap " + options.beatmapPath + " is not a valid beatmap");

    AudioClipPtr clip;
    if (!options.musicPath.empty()) {
        try {
            // A file URL needs a full path, so a relative one is resolved against the working
            // directory first.
            clip = AudioClipLoader::LoadFromFileUrl("file://" + std::filesystem::absolute(options.musicPath).string());
        } catch (const std::exception& e) {
            throw PlayInputError("cannot load the music " + options.musicPath + ": " + e.what());
        }
        if (!clip) throw PlayInputError("cannot load the music " + options.musicPath);
    } else {
        // Silence at a low rate: nothing is heard, and the clip stays small for long songs.
        constexpr int kRate = 8000;
        const int64_t seconds = SilenceSeconds(*beatmap);
        // One channel of 16-bit samples: 65 s take 520,000 of them, about 1 MB.
        clip = std::make_shared<AudioClip>(std::vector<int16_t>(static_cast<size_t>(seconds * kRate), 0), kRate, 1,
                                           "silence");
    }

    auto stage = std::make_shared<Korvo::Game::StageModel>();
    stage->stage = Korvo::Game::StageMetaModel{};
    stage->stage->sid = options.sid;
    stage->stage->aid = options.aid;
    stage->stage->hp = options.hp;
    stage->stage->difficulty = 2;
    stage->stage->duration = 0;

    // A fresh process-wide state for this run.
    Engine::Instance().Reset();
    Engine::Instance().SetAssetsRoot(assetsDir);
    Korvo::Game::PlayRoom::RegisterPlayRoomHudComponents();
    Korvo::Game::RegisterPlayRoomTouchComponents();
    Korvo::Game::GameBeatmapCellDefine::RegisterComponents();
    Korvo::Game::SceneHelper::Reset();
    // Needs the beatmap, which is moved into the hub further down.
    const double limitSeconds = TimeLimitSeconds(*beatmap, clip->Length());
    if (playback != nullptr) {
        // The replay is judged against the longer of the silence length and the music, in
        // milliseconds.
        double songMs = static_cast<double>(SilenceSeconds(*beatmap)) * 1000.0;
        if (std::isfinite(clip->Length())) songMs = std::max(songMs, clip->Length() * 1000.0);
        if (auto impossible = Korvo::Replay::ReplayChecks::FindImpossible(*playback, songMs))
            throw PlayInputError("the replay cannot be a real play: " + *impossible);
        // The same bound as HeadlessFrames::RunUntil: at 190 s and 60 fps, 11401 frames pass and
        // 11402 are refused.
        if (static_cast<double>(playback->frames) > std::ceil(limitSeconds * playback->fps) + 1)
            throw PlayInputError("the replay ran longer than a play of this stage can");
    }
    frames.SetTimeLimitSeconds(limitSeconds);
    frames.Open();
    // After the frames' backend exists: the network's callbacks are due on its frame clock.
    HouseAds::Install(options, !frames.EndsAtTimeLimit());
    // Comes after Open, which sets a screen size of its own in HeadlessFrames; a playback needs
    // the size stored with its replay.
    if (playback != nullptr) TouchInput::Instance().SetScreenSize({playback->screenWidth, playback->screenHeight});
    // However the run ends (the play's ending, a stop, an exception), scenes and services go
    // before the frames' backend does.
    struct EndOfRun {
        // Declared ahead of the driver, the recorder and the feeder, so on the way out those are
        // destroyed first. `frames` belongs to the caller and outlives this scope.
        ~EndOfRun() { GameShutdown::EndScenesAndServices(); }
    } endOfRun;

    auto& hub = PlayRoomCenter::Instance();
    hub.PrepareLoading(stage);
    hub.SetShowsHitErrorBar(options.hitErrorBar);
    // A playback takes the offset from the replay, so the caller's own setting does not alter it.
    hub.SetInputOffsetMs(static_cast<float>(playback != nullptr ? playback->inputOffsetMs : options.inputOffsetMs));
    // `beatmap` is empty after this move; the clip is shared with the hub.
    hub.Prepare(std::make_shared<const Korvo::Game::ResourceWrapper>(std::move(beatmap), clip));

    if (!SceneManager::Instance().LoadScene(Korvo::Game::SceneHelper::kPlayRoom))
        throw std::runtime_error("cannot load the play room scene from " + assetsDir.string());
    // Carries out the scene change now, because the root is looked up in the active scene just
    // below.
    SceneManager::Instance().Process();
    Node* root = nullptr;
    if (Scene* scene = SceneManager::Instance().ActiveScene())
        for (size_t i = 0; i < scene->RootCount() && root == nullptr; ++i)
            if (scene->RootAt(i)->Name() == Korvo::Game::SceneHelper::kPlayRoom) root = scene->RootAt(i);
    if (root == nullptr) throw std::runtime_error("the play room scene has no root \"PlayRoom\"");
    ComponentRef<GameStageController> controller = root->AddComponent<GameStageController>();

    // In a playback the events come from the feeder alone, so the driver gets an empty list.
    PlayDriver driver(controller, options, playback != nullptr ? std::vector<InputEvent>{} : inputs,
                      frames.PressesPanels(), [&frames] { frames.EachFrame(); });
    // Records during a playback too, so that run also returns a replay.
    ReplayRecorder recorder;
    std::optional<ReplayFeeder> feeder;
    if (playback != nullptr) feeder.emplace(playback->events);
    bool stopRequested = false;
    const bool done = frames.RunUntil([&] {
        // Asked first, so a play that finishes in the same frame as a stop request counts as
        // finished, not stopped.
        if (driver.Finished()) return true;
        stopRequested = QuitSignal::Raised() || (options.quitAt && IsAtPlayMoment(*options.quitAt));
        return stopRequested;
    });
    frames.Close();

    PlayOutcome outcome = driver.Outcome();
    // Read before returning, since endOfRun has the hub destroy its room.
    outcome.summary = hub.GetResultSummary();
    // A stop asked for (a signal, --quit-at) or the window's own end (closed, --frames) is a
    // normal end; only a headless play still running at the time limit is not.
    outcome.stopped = !driver.Ended() && (stopRequested || (!done && !frames.EndsAtTimeLimit()));
    // 0 for a play that reached its ending or was stopped, otherwise 3. The 3 covers a headless
    // run that used up its frames, and also a driver that finished without the play having ended.
    outcome.exitStatus = (done && driver.Ended()) || outcome.stopped ? 0 : 3;
    outcome.frames = frames.Frames();
    // The play's frames start at the backend's first (the driver starts the play in it).
    outcome.playFrames = driver.Ended() ? driver.EndedFrame() + 1 : outcome.frames;
    outcome.virtualSeconds = frames.Seconds();

    // A playback records the replay's own offset and frame rate: what it was played with.
    PlayOptions recorded = options;
    if (playback != nullptr) {
        recorded.inputOffsetMs = playback->inputOffsetMs;
        recorded.fps = playback->fps;
    }
    // Carries the digest of the beatmap read above, which a later RunReplay compares with its own
    // file.
    outcome.replay =
        ReplayOfPlay(recorded, {beatmapDigest, outcome.playFrames, recorder.Events(), outcome.summary, outcome.ending});
    // Leave nothing of the play behind for the next run in this process (endOfRun).
    return outcome;
}

// Holds the summary, the ending and the cells; exit status, frame counts and the replay are left
// out. The ordered type keeps the summary's keys in the order ToDict gives them.
nlohmann::ordered_json HeadlessPlay::ToJson(const PlayOutcome& outcome) {
    nlohmann::ordered_json summary = nlohmann::ordered_json::object();
    for (const auto& [key, value] : outcome.summary.ToDict())
        summary[key] = value;
    // Created as an array, so a play without cells gives [] and not null.
    nlohmann::ordered_json cells = nlohmann::ordered_json::array();
    for (const auto& c : outcome.cells)
        cells.push_back(
            {{"node_id", c.nodeId}, {"head", c.head}, {"result", c.result}, {"checkpoints", c.checkpoints}});
    return {{"summary", summary}, {"ending", outcome.ending}, {"cells", cells}};
}

std::string HeadlessPlay::ToTable(const PlayOutcome& outcome) {
    std::ostringstream out;
    out << "ending     " << (outcome.ending.empty() ? "(none)" : outcome.ending) << "\n";
    for (const auto& [key, value] : outcome.summary.ToDict()) {
        std::string k = key;
        // Keys are padded to 10 characters so the values line up with those of the fixed rows. A
        // longer key is not cut; it only pushes its own value to the right.
        if (k.size() < 10) k.resize(10, ' ');
        out << k << " " << value << "\n";
    }
    out << "cells      " << outcome.cells.size() << "\n";
    return out.str();
}

} // namespace Quorlin::Play

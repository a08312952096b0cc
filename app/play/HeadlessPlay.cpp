#include "app/play/HeadlessPlay.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "ads/ADHelper.h"
#include "app/play/SimulatedADLoader.h"
#include "content/PlayRoomCenter.h"
#include "content/ResourceWrapper.h"
#include "content/SceneHelper.h"
#include "platform/audio/AudioClipLoader.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/MainThreadDispatcher.h"
#include "platform/core/Time.h"
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TouchInput.h"
#include "playroom/rules/HoldBeatmapCellModel.h"
#include "playroom/rules/LaneZones.h"
#include "playroom/rules/StageJsonParser.h"
#include "playroom/view/GameBeatmapCellDefine.h"
#include "playroom/view/GameStageController.h"
#include "playroom/view/PlayRoomHudComponents.h"
#include "playroom/view/PlayRoomTouchComponents.h"

namespace Quorlin::Play {

using namespace Quorlin::Platform;
using Korvo::Game::GameStageController;
using Korvo::Game::PlayRoomCenter;

namespace {

std::string ReadFile(const std::filesystem::path& path, const char* what) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw PlayInputError(std::string("cannot read the ") + what + " " + path.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string GradeName(Korvo::Game::InnerHitResult grade) {
    using Korvo::Game::InnerHitResult;
    switch (grade) {
    case InnerHitResult::Miss: return "Miss";
    case InnerHitResult::Good: return "Good";
    case InnerHitResult::Great: return "Great";
    case InnerHitResult::Perfect: return "Perfect";
    default: return "None";
    }
}

// Centre of a lane's touch zone on the portrait screen.
Vec2 LaneCentre(int lane) {
    const auto zone =
        Korvo::Game::LaneZones::PointsForKeyType(static_cast<Korvo::Game::GameDetailKeyType>(lane), HeadlessPlay::kScreenWidth);
    Vec2 c;
    for (const auto& p : zone) c = c + Vec2{p.x / 4, p.y / 4};
    return c;
}

// One finger event to deliver, with the keys that order events due in the same frame.
struct ScheduledEvent {
    double due = 0;
    int64_t order = 0;  // file line order, or timeline index
    bool down = true;
    int lane = 0;
    int64_t cell = -1;  // autoplay: the cell whose finger this is
};

class FingerScript {
public:
    FingerScript(std::vector<ScheduledEvent> events, bool autoplay) : _autoplay(autoplay), _events(std::move(events)) {
        std::stable_sort(_events.begin(), _events.end(), [](const auto& a, const auto& b) { return a.due < b.due; });
    }

    // Delivers what is due at playing time `now` in frame `frame`.
    void Deliver(double now, int64_t frame) {
        _batch.clear();
        while (_next < _events.size() && _events[_next].due <= now) _batch.push_back(_events[_next++]);
        _batch.insert(_batch.end(), _deferred.begin(), _deferred.end());
        _deferred.clear();
        if (_batch.empty()) return;
        if (_autoplay) {
            std::sort(_batch.begin(), _batch.end(), [](const auto& a, const auto& b) {
                if (a.due != b.due) return a.due < b.due;
                if (a.order != b.order) return a.order < b.order;
                return a.down && !b.down;
            });
        } else {
            std::sort(_batch.begin(), _batch.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
        }
        auto& touch = TouchInput::Instance();
        for (const auto& e : _batch) {
            if (e.down) {
                const int id = touch.PressFinger(LaneCentre(e.lane));
                if (_autoplay) {
                    _cellFinger[e.cell] = {id, frame};
                } else {
                    _laneFingers[e.lane].push_back(id);
                }
                continue;
            }
            if (_autoplay) {
                const auto it = _cellFinger.find(e.cell);
                if (it == _cellFinger.end()) continue;
                // A finger is never lifted in the frame it went down, or the tap would not be seen.
                if (it->second.second == frame) {
                    _deferred.push_back(e);
                    continue;
                }
                touch.ReleaseFinger(it->second.first);
                _cellFinger.erase(it);
            } else {
                auto& fingers = _laneFingers[e.lane];
                if (fingers.empty()) continue;
                touch.ReleaseFinger(fingers.front());
                fingers.pop_front();
            }
        }
    }

private:
    bool _autoplay;
    std::vector<ScheduledEvent> _events;
    size_t _next = 0;
    std::vector<ScheduledEvent> _batch, _deferred;
    std::map<int64_t, std::pair<int, int64_t>> _cellFinger;
    std::map<int, std::deque<int>> _laneFingers;
};

std::vector<ScheduledEvent> AutoplayEvents(const Korvo::Game::GameStageDataProvider& provider) {
    std::vector<ScheduledEvent> out;
    out.reserve(provider.TimelineModels.size() * 2);
    for (size_t i = 0; i < provider.TimelineModels.size(); ++i) {
        const auto& model = *provider.TimelineModels[i];
        const int lane = static_cast<int>(model.DepartureKeyType());
        const bool hold = dynamic_cast<const Korvo::Game::HoldBeatmapCellModel*>(&model) != nullptr;
        const double ts = model.Model.ts;
        const double length = hold ? std::max(0, model.Model.duration) : 0;
        out.push_back({ts, static_cast<int64_t>(i), true, lane, static_cast<int64_t>(i)});
        out.push_back({ts + length, static_cast<int64_t>(i), false, lane, static_cast<int64_t>(i)});
    }
    return out;
}

// Presses a panel's control one second after the panel opened.
class PanelPresser {
public:
    void Watch(Node* panel, const char* control, double now, const std::function<void()>& fallback) {
        if (panel == nullptr || !panel->ActiveInHierarchy()) {
            _openedAt.reset();
            return;
        }
        if (!_openedAt) _openedAt = now;
        if (now < *_openedAt + 1.0 - 1e-9) return;
        _openedAt.reset();
        Node* node = panel->FindPath(control);
        auto* button = node != nullptr ? node->GetComponent<Button>() : nullptr;
        if (button != nullptr && button->IsInteractive()) button->Click();
        else fallback();
    }

private:
    std::optional<double> _openedAt;
};

} // namespace

int64_t HeadlessPlay::SilenceSeconds(const Korvo::Game::BeatmapModel& beatmap) {
    int64_t end = 0;
    for (const auto& a : beatmap.actions) end = std::max<int64_t>(end, int64_t{a.ts} + int64_t{a.duration});
    return static_cast<int64_t>(std::ceil(static_cast<double>(end) / 1000.0)) + 3;
}

namespace {

// Virtual time: frame n at n / fps, at most the time limit.
class HeadlessFrames final : public PlayFrames {
public:
    explicit HeadlessFrames(double fps) : _fps(fps) {}
    void Open() override {
        HeadlessBackend::Options backendOptions;
        backendOptions.fps = _fps;
        backendOptions.wallClockStartMs = 0;
        backendOptions.randomSeed = 1;
        _backend = std::make_unique<HeadlessBackend>(backendOptions);
        Engine::Instance().Attach();
        TouchInput::Instance().SetScreenSize({HeadlessPlay::kScreenWidth, HeadlessPlay::kScreenHeight});
    }
    bool RunUntil(const std::function<bool()>& finished) override {
        const int64_t maxFrames = static_cast<int64_t>(std::ceil(HeadlessPlay::kTimeLimitSeconds * _fps));
        return _backend->RunUntil(finished, maxFrames + 1);
    }
    int64_t Frames() const override { return _backend->NextFrame(); }
    double Seconds() const override { return _backend->VirtualSeconds(); }

private:
    double _fps;
    std::unique_ptr<HeadlessBackend> _backend;
};

} // namespace

PlayOutcome HeadlessPlay::Run(const PlayOptions& options, const std::filesystem::path& assetsDir,
                              const std::vector<InputEvent>& inputs) {
    HeadlessFrames frames(options.fps);
    return RunOn(frames, options, assetsDir, inputs);
}

PlayOutcome HeadlessPlay::RunOn(PlayFrames& frames, const PlayOptions& options, const std::filesystem::path& assetsDir,
                                const std::vector<InputEvent>& inputs) {
    auto beatmap = Korvo::Game::StageJsonParser::ParseFromJsonString(ReadFile(options.beatmapPath, "beatmap"));
    if (!beatmap) throw PlayInputError("the beatmap " + options.beatmapPath + " is not a valid beatmap");

    AudioClipPtr clip;
    if (!options.musicPath.empty()) {
        try {
            clip = AudioClipLoader::LoadFromFileUrl("file://" + std::filesystem::absolute(options.musicPath).string());
        } catch (const std::exception& e) {
            throw PlayInputError("cannot load the music " + options.musicPath + ": " + e.what());
        }
        if (!clip) throw PlayInputError("cannot load the music " + options.musicPath);
    } else {
        // Silence at a low rate: nothing is heard, and the clip stays small for long songs.
        constexpr int kRate = 8000;
        const int64_t seconds = SilenceSeconds(*beatmap);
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
    auto& ads = Korvo::Ads::ADManager::Instance();
    ads.Reset();
    std::vector<std::shared_ptr<SimulatedADLoader>> loaders;
    if (options.ads == PlayOptions::Ads::Fill) {
        auto rewarded = std::make_shared<SimulatedADLoader>(options.revive == PlayOptions::Revive::Accept);
        auto interstitial = std::make_shared<SimulatedADLoader>(true);
        ads.AddLoader(Korvo::Ads::ADPlacement::manual, rewarded);
        ads.AddLoader(Korvo::Ads::ADPlacement::passive, interstitial);
    }

    frames.Open();

    auto& hub = PlayRoomCenter::Instance();
    hub.PrepareLoading(stage);
    hub.Prepare(std::make_shared<const Korvo::Game::ResourceWrapper>(std::move(beatmap), clip));

    if (!SceneManager::Instance().LoadScene(Korvo::Game::SceneHelper::kPlayRoom))
        throw std::runtime_error("cannot load the play room scene from " + assetsDir.string());
    SceneManager::Instance().Process();
    Node* root = nullptr;
    if (Scene* scene = SceneManager::Instance().ActiveScene())
        for (size_t i = 0; i < scene->RootCount() && root == nullptr; ++i)
            if (scene->RootAt(i)->Name() == Korvo::Game::SceneHelper::kPlayRoom) root = scene->RootAt(i);
    if (root == nullptr) throw std::runtime_error("the play room scene has no root \"PlayRoom\"");
    ComponentRef<GameStageController> controller = root->AddComponent<GameStageController>();

    PlayOutcome outcome;
    bool ended = false;
    controller->PlayEnded.AddListener([&](const Korvo::Game::PlayEndingRecord& record) {
        outcome.ending = record.type;
        outcome.cells.clear();
        for (const auto& model : controller->CurrentDataProvider().TimelineModels) {
            CellOutcome cell;
            cell.nodeId = model->Model.nodeID;
            cell.head = GradeName(model->HeadHitResult().innerHitResult);
            cell.result = GradeName(model->HitResult().innerHitResult);
            if (auto* hold = dynamic_cast<const Korvo::Game::HoldBeatmapCellModel*>(model.get()))
                for (const auto& cp : hold->holdCheckPointHitResults())
                    if (cp.IsValidResult()) ++cell.checkpoints;
            outcome.cells.push_back(cell);
        }
        ended = true;
    });

    std::vector<ScheduledEvent> script;
    const bool autoplay = options.input == PlayOptions::Input::Autoplay;
    if (autoplay) {
        script = AutoplayEvents(controller->CurrentDataProvider());
    } else {
        for (size_t i = 0; i < inputs.size(); ++i)
            script.push_back({inputs[i].ms, static_cast<int64_t>(i), inputs[i].down, inputs[i].lane, -1});
    }
    FingerScript fingers(std::move(script), autoplay);
    PanelPresser panelPresser, alertPresser;
    const bool accept = options.revive == PlayOptions::Revive::Accept;

    // After the timer ticks and the dispatcher (so a countdown that ends this frame has started
    // the music), before the Input phase delivers this frame's fingers.
    bool first = true;
    const auto handle = FrameLoop::Instance().Add(FramePhase::Dispatch, [&] {
        GameStageController* c = controller.Get();
        if (c == nullptr) return;
        if (first) {
            first = false;
            c->Play();
        }
        const double now = Time::FrameTime();
        if (frames.PressesPanels()) {
            panelPresser.Watch(c->ReviveCountdownContainer(), accept ? "ContinueButton" : "CloseButton", now, [c, accept] {
                if (accept) c->ReviveCountdownContainerContinueButtonClicked();
                else c->ReviveCountdownContainerCloseButtonClicked();
            });
            alertPresser.Watch(c->ReviveAlertContainer(), accept ? "AdButton" : "CloseButton", now, [c, accept] {
                if (accept) c->ReviveAlertContinueButtonClicked();
                else c->ReviveAlertCloseButtonClicked();
            });
        }
        fingers.Deliver(hub.PlayingTime(), Time::FrameCount());
        frames.EachFrame();
    });

    auto finished = [&] {
        GameStageController* c = controller.Get();
        return c == nullptr || (ended && c->HasLeftRoom());
    };
    const bool done = frames.RunUntil(finished);
    FrameLoop::Instance().Remove(handle);
    frames.Close();

    outcome.summary = hub.GetResultSummary();
    outcome.exitStatus = done && ended ? 0 : 3;
    outcome.frames = frames.Frames();
    outcome.virtualSeconds = frames.Seconds();
    // Leave nothing of the play behind for the next run in this process.
    Engine::Instance().Reset();
    ads.Reset();
    return outcome;
}

nlohmann::ordered_json HeadlessPlay::ToJson(const PlayOutcome& outcome) {
    nlohmann::ordered_json summary = nlohmann::ordered_json::object();
    for (const auto& [key, value] : outcome.summary.ToDict()) summary[key] = value;
    nlohmann::ordered_json cells = nlohmann::ordered_json::array();
    for (const auto& c : outcome.cells)
        cells.push_back({{"node_id", c.nodeId}, {"head", c.head}, {"result", c.result}, {"checkpoints", c.checkpoints}});
    return {{"summary", summary}, {"ending", outcome.ending}, {"cells", cells}};
}

std::string HeadlessPlay::ToTable(const PlayOutcome& outcome) {
    std::ostringstream out;
    out << "ending     " << (outcome.ending.empty() ? "(none)" : outcome.ending) << "\n";
    for (const auto& [key, value] : outcome.summary.ToDict()) {
        std::string k = key;
        if (k.size() < 10) k.resize(10, ' ');
        out << k << " " << value << "\n";
    }
    out << "cells      " << outcome.cells.size() << "\n";
    return out.str();
}

} // namespace Quorlin::Play

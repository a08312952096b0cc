/*
 * Plays one stage through its controller from a single handler in the frame loop's Dispatch phase.
 * Each frame the handler starts the play if it has not yet, presses revive controls that have been
 * open long enough, delivers the fingers that are due, and then runs the caller's hook. Fingers
 * follow the playing time, while the panel presses follow the frame clock. The controller's
 * PlayEnded event fills the outcome, and the frames go on until the controller has left the room.
 * The handler and the listener share the State object, so both are unhooked before it is freed.
 */
#include "app/play/PlayDriver.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <optional>

#include "content/hub/PlayRoomCenter.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Time.h"
#include "platform/engine/Button.h"
#include "platform/engine/TouchInput.h"
#include "playroom/rules/HoldBeatmapCellModel.h"
#include "playroom/rules/LaneZones.h"

namespace Quorlin::Play {

using namespace Quorlin::Platform;
using Korvo::Game::GameStageController;
using Korvo::Game::PlayRoomCenter;

namespace {

// A grade outside the four named ones, such as that of a cell not yet judged, reads as "None".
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
    // Averages the corners by adding a quarter of each, so the zone has to have four points.
    // Corners at x 0, 270, 270 and 0 give 135.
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

// Turns timed events into finger presses and lifts. The two modes match a lift to its press
// differently: autoplay by cell, so overlapping cells on one lane keep their own fingers, and a
// script by lane, since its lines name no finger.
class FingerScript {
public:
    FingerScript(std::vector<ScheduledEvent> events, bool autoplay) : _autoplay(autoplay), _events(std::move(events)) {
        // Deliver walks the list with a cursor that only moves forward, so it must be in time
        // order. An event already taken is not delivered again if the playing time steps back.
        std::stable_sort(_events.begin(), _events.end(), [](const auto& a, const auto& b) { return a.due < b.due; });
    }

    // Delivers what is due at playing time `now` in frame `frame`.
    void Deliver(double now, int64_t frame) {
        _batch.clear();
        while (_next < _events.size() && _events[_next].due <= now) _batch.push_back(_events[_next++]);
        // Lifts held back in the last frame join this one whatever the playing time is, so they
        // come out even while it stands still. The list is emptied here because the loop below may
        // fill it again.
        _batch.insert(_batch.end(), _deferred.begin(), _deferred.end());
        _deferred.clear();
        if (_batch.empty()) return;
        if (_autoplay) {
            // Down goes before up for the same cell and time, because a tap has both at one
            // instant and a lift without a known finger is dropped.
            std::sort(_batch.begin(), _batch.end(), [](const auto& a, const auto& b) {
                if (a.due != b.due) return a.due < b.due;
                if (a.order != b.order) return a.order < b.order;
                return a.down && !b.down;
            });
        } else {
            // Within one frame a script's events go in file order, even if their times say
            // otherwise. With "110 down 0" above "105 up 0" and both due, the press comes first.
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
                // A lift whose cell has no finger down is dropped.
                if (it == _cellFinger.end()) continue;
                // A finger is never lifted in the frame it went down, or the tap would not be seen.
                if (it->second.second == frame) {
                    // For a tap at 1000 whose two events fall due in frame 60, the press goes out
                    // in frame 60 and the lift in frame 61.
                    _deferred.push_back(e);
                    continue;
                }
                touch.ReleaseFinger(it->second.first);
                _cellFinger.erase(it);
            } else {
                // Oldest finger first: after two presses on a lane, the first "up" lifts the first
                // of them. An "up" with no finger on the lane does nothing.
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

// Gives each timeline cell a press at its time and a lift, both carrying the cell's index. A hold
// at 1000 with duration 500 is lifted at 1500, and other cells are lifted at the time of their
// press. A negative duration counts as 0, so that a lift never comes due before its press.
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
    // Has to be called every frame, because an opening is noticed by seeing the panel active after
    // it was not. A missing panel counts as closed.
    void Watch(Node* panel, const char* control, double now, const std::function<void()>& fallback) {
        if (panel == nullptr || !panel->ActiveInHierarchy()) {
            _openedAt.reset();
            return;
        }
        if (!_openedAt) _openedAt = now;
        // The small tolerance keeps rounding in the summed frame times from delaying the press by
        // a frame.
        if (now < *_openedAt + 1.0 - 1e-9) return;
        // Restarts the wait, so a panel that stays open after the press is pressed again about a
        // second later rather than in every frame.
        _openedAt.reset();
        // The real button is clicked where possible, so its own listeners run. If it is absent or
        // not interactive, the fallback calls the controller directly and the play does not hang
        // on the panel.
        Node* node = panel->FindPath(control);
        auto* button = node != nullptr ? node->GetComponent<Button>() : nullptr;
        if (button != nullptr && button->IsInteractive()) button->Click();
        else fallback();
    }

private:
    std::optional<double> _openedAt;
};

} // namespace

// Held by pointer so that the listener and the frame handler can capture a fixed address. The
// controller is kept as a reference that may become empty, so its users check Get() first.
struct PlayDriver::State {
    ComponentRef<GameStageController> controller;
    PlayOutcome outcome;
    bool ended = false;
    int64_t endedFrame = 0;
    bool first = true;
    bool accept = false;
    bool pressesPanels = true;
    std::function<void()> eachFrame;
    std::unique_ptr<FingerScript> fingers;
    PanelPresser panelPresser, alertPresser;
    FrameLoop::Handle handle{};
    Quorlin::Platform::Event<const Korvo::Game::PlayEndingRecord&>::ListenerId endedListener = 0;
};

// The controller must be alive and its timeline already loaded, since the listener is added and
// the autoplay events are built here.
PlayDriver::PlayDriver(ComponentRef<GameStageController> controller, const PlayOptions& options,
                       const std::vector<InputEvent>& inputs, bool pressesPanels, std::function<void()> eachFrame)
    : _state(std::make_unique<State>()) {
    State* s = _state.get();
    s->controller = controller;
    s->pressesPanels = pressesPanels;
    s->eachFrame = std::move(eachFrame);
    s->accept = options.revive == PlayOptions::Revive::Accept;
    s->endedListener = controller->PlayEnded.AddListener([s](const Korvo::Game::PlayEndingRecord& record) {
        GameStageController* c = s->controller.Get();
        s->outcome.ending = record.type;
        // The cells are rebuilt from the timeline, so a second ending would replace the first
        // one's grades rather than add to them.
        s->outcome.cells.clear();
        if (c != nullptr) {
            for (const auto& model : c->CurrentDataProvider().TimelineModels) {
                CellOutcome cell;
                cell.nodeId = model->Model.nodeID;
                cell.head = GradeName(model->HeadHitResult().innerHitResult);
                cell.result = GradeName(model->HitResult().innerHitResult);
                // Only holds have checkpoints, and only those with a valid result are counted.
                // Other cells stay at 0.
                if (auto* hold = dynamic_cast<const Korvo::Game::HoldBeatmapCellModel*>(model.get()))
                    for (const auto& cp : hold->holdCheckPointHitResults())
                        if (cp.IsValidResult()) ++cell.checkpoints;
                s->outcome.cells.push_back(cell);
            }
        }
        s->ended = true;
        s->endedFrame = Time::FrameCount();
    });

    std::vector<ScheduledEvent> script;
    const bool autoplay = options.input == PlayOptions::Input::Autoplay;
    if (autoplay) {
        script = AutoplayEvents(controller->CurrentDataProvider());
    } else {
        // The line index becomes the order key. The cell is -1 because scripted lifts are matched
        // by lane.
        for (size_t i = 0; i < inputs.size(); ++i)
            script.push_back({inputs[i].ms, static_cast<int64_t>(i), inputs[i].down, inputs[i].lane, -1});
    }
    s->fingers = std::make_unique<FingerScript>(std::move(script), autoplay);

    // After the timer ticks and the dispatcher (so a countdown that ends this frame has started
    // the music), before the Input phase delivers this frame's fingers.
    s->handle = FrameLoop::Instance().Add(FramePhase::Dispatch, [s] {
        GameStageController* c = s->controller.Get();
        if (c == nullptr) return;
        // The play starts in the first frame, not in the constructor, so the caller can finish its
        // set-up before anything runs.
        if (s->first) {
            s->first = false;
            c->Play();
        }
        const double now = Time::FrameTime();
        const bool accept = s->accept;
        if (s->pressesPanels) {
            // Each panel has its own presser, so the wait on one does not shorten the wait on the
            // other. Accepting continues and then takes the ad, while declining closes whichever
            // panel is open.
            s->panelPresser.Watch(c->ReviveCountdownContainer(), accept ? "ContinueButton" : "CloseButton", now,
                                  [c, accept] {
                                      if (accept) c->ReviveCountdownContainerContinueButtonClicked();
                                      else c->ReviveCountdownContainerCloseButtonClicked();
                                  });
            s->alertPresser.Watch(c->ReviveAlertContainer(), accept ? "AdButton" : "CloseButton", now, [c, accept] {
                if (accept) c->ReviveAlertContinueButtonClicked();
                else c->ReviveAlertCloseButtonClicked();
            });
        }
        s->fingers->Deliver(PlayRoomCenter::Instance().PlayingTime(), Time::FrameCount());
        if (s->eachFrame) s->eachFrame();
    });
}

PlayDriver::~PlayDriver() {
    // Removed first, as this handler also holds a pointer to the state that is freed after this
    // body.
    FrameLoop::Instance().Remove(_state->handle);
    // The listener points at this driver's state: a controller that outlives the driver must
    // not call it.
    if (GameStageController* c = _state->controller.Get()) c->PlayEnded.RemoveListener(_state->endedListener);
}

bool PlayDriver::Ended() const { return _state->ended; }

int64_t PlayDriver::EndedFrame() const { return _state->endedFrame; }

// A controller that is gone counts as finished, otherwise a runner waiting for this would never
// stop. An ending alone is not enough, because the controller still needs frames to leave the
// room.
bool PlayDriver::Finished() const {
    GameStageController* c = _state->controller.Get();
    return c == nullptr || (_state->ended && c->HasLeftRoom());
}

// The reference lives as long as the driver. Only the ending and the cells are filled here, and
// the other fields keep their defaults.
const PlayOutcome& PlayDriver::Outcome() const { return _state->outcome; }

} // namespace Quorlin::Play

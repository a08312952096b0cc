/*
 * Drives the game frame by frame from a parsed script and reports what happens on the way. The
 * constructor builds the headless flow and hooks the runner into scene changes, start-up steps and
 * the tracker's sinks; Run launches the game and hands the actions to Act in order. Actions and
 * waits advance the game through Frame, which looks at transfers, the time bound and the stop
 * signal first. Fail throws from whatever depth it is called at, and Run turns that into a message
 * and a result. The hooks point at the runner, so the destructor has to undo them.
 */
#include "app/flow/ScriptRunner.h"

#include "app/play/TransferWait.h"

#include <chrono>
#include <cmath>
#include <ostream>

#include <nlohmann/json.hpp>

#include "app/flow/GameFlow.h"
#include "app/flow/HeadlessFlow.h"
#include "app/flow/ScreenCapture.h"
#include "app/flow/ScriptScroll.h"
#include "app/flow/ScriptTextInput.h"
#include "app/flow/StartupSequence.h"
#include "app/play/QuitSignal.h"
#include "content/hub/SceneHelper.h"
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/KeyInput.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TouchInput.h"
#include "platform/net/HttpClient.h"
#include "services/AttributionSdk.h"
#include "services/LogManager.h"
#include "services/Tracker.h"

namespace Quorlin::App {

namespace P = Quorlin::Platform;
using Korvo::Game::SceneHelper;
using K = ScriptAction::Kind;

namespace {
// A transfer that has not answered in this long (real time) is left to its own time-out; the
// frame goes on.
// A drag is spread over this many frames.
constexpr int kDragFrames = 10;

// Gathered from the whole script up front, as touches are bound to playing time: their place among
// the other actions does not matter, and Act passes over them.
std::vector<Quorlin::Play::InputEvent> TouchesOf(const Script& script) {
    std::vector<Quorlin::Play::InputEvent> inputs;
    for (const auto& a : script.actions)
        if (a.kind == K::Down || a.kind == K::Up) inputs.push_back({a.x, a.kind == K::Down, a.lane});
    return inputs;
}

P::Key KeyNamed(const std::string& name) {
    for (const auto key : {P::Key::Enter, P::Key::Space, P::Key::Escape, P::Key::Tab, P::Key::Up, P::Key::Down})
        if (name == P::KeyName(key)) return key;
    // A fallback for names outside the list; a script that went through ScriptParser has none.
    return P::Key::Escape;
}
} // namespace

P::Node* FindNodeByPath(const std::string& path) {
    const size_t slash = path.find('/');
    const std::string root = path.substr(0, slash);
    // For "Canvas/Panel/Ok" the root is "Canvas" and the rest "Panel/Ok"; without a slash the rest
    // is empty and the root itself is the answer.
    const std::string rest = slash == std::string::npos ? std::string() : path.substr(slash + 1);
    auto& scenes = P::SceneManager::Instance();
    // Newest first within a scene is not needed: root names are unique in the game's layouts,
    // and dialogs live under the active scene's Canvas.
    for (P::Scene* scene : scenes.LoadedScenes()) {
        for (size_t i = 0; i < scene->RootCount(); ++i) {
            P::Node* r = scene->RootAt(i);
            if (r->IsDestroyPending() || r->Name() != root) continue;
            P::Node* n = rest.empty() ? r : r->FindPath(rest);
            // A root that matches but lacks the path below does not end the search; later roots
            // and scenes get their turn. Nodes waiting for destruction count as absent.
            if (n != nullptr && !n->IsDestroyPending()) return n;
        }
    }
    return nullptr;
}

ScriptRunner::ScriptRunner(Script script, const Quorlin::Play::PlayOptions& options,
                           const std::filesystem::path& assetsDir, std::ostream& out, std::ostream& err,
                           int64_t wallClockStartMs)
    : _script(std::move(script)), _options(options), _out(out), _err(err) {
    auto touches = TouchesOf(_script);
    // Autoplay stays as chosen; another input mode is replaced by File before the flow is built
    // with the script's touches.
    if (_options.input != Quorlin::Play::PlayOptions::Input::Autoplay)
        _options.input = Quorlin::Play::PlayOptions::Input::File;
    _flow = std::make_unique<HeadlessFlow>(_options, assetsDir, std::move(touches), wallClockStartMs);
    // The change is only queued here, and Frame reports it once the frame is over. The returned
    // handle is kept for the removal in the destructor.
    _sceneHandler = P::SceneManager::Instance().AddActiveSceneChangedHandler(
        [this](const std::string&, const std::string& next) { _sceneChanges.push_back(next); });
    StartupSequence::SetStepObserver([this](const std::string& step) { Report("startup", step); });
    using Korvo::Game::Tracker;
    // The run's own sinks report every event and pass it on where the game sends it.
    Tracker::SetEventLogSink([this](const Korvo::Game::LogEvent& e) {
        Report("event", e.event, "label", e.label);
        Korvo::Game::LogManager::OnEvent(e);
    });
    Tracker::SetAttributionSink([this](const std::string& event, const Tracker::AFValues& values) {
        Report("af", event);
        Korvo::Game::AttributionSdk::TrackEvent(event, values);
    });
}

ScriptRunner::~ScriptRunner() {
    P::SceneManager::Instance().RemoveActiveSceneChangedHandler(_sceneHandler);
    StartupSequence::SetStepObserver({});
    // The flow goes before the sinks are replaced, so an event sent during its tear-down is still
    // reported; Report then finds _flow null and gives the time as 0.
    _flow.reset();
    // The sinks must not outlive this runner: events after it go where the game sends them.
    using Korvo::Game::Tracker;
    Tracker::SetEventLogSink([](const Korvo::Game::LogEvent& e) { Korvo::Game::LogManager::OnEvent(e); });
    Tracker::SetAttributionSink([](const std::string& event, const Tracker::AFValues& values) {
        Korvo::Game::AttributionSdk::TrackEvent(event, values);
    });
}

void ScriptRunner::Report(const std::string& kind, const std::string& value, const std::string& extraKey,
                          const std::string& extraValue) {
    const double t = _flow ? _flow->Backend().VirtualSeconds() : 0.0;
    if (_options.json) {
        nlohmann::ordered_json j;
        j[kind] = value;
        if (!extraKey.empty()) {
            // Written as a JSON number, which needs a value std::stoi accepts; Frame passes the
            // output of std::to_string.
            if (extraKey == "count")
                j[extraKey] = std::stoi(extraValue);
            else
                j[extraKey] = extraValue;
        }
        // Rounded to milliseconds: 12.34567 is written as 12.346.
        j["t"] = std::round(t * 1000.0) / 1000.0;
        _out << j.dump() << "\n";
    } else {
        _out << kind << " " << value;
        if (!extraKey.empty()) _out << " " << extraKey << "=" << extraValue;
        _out << " at " << t << " s\n";
    }
    _out.flush();
}

std::string ScriptRunner::ActiveSceneName() const {
    auto* scene = P::SceneManager::Instance().ActiveScene();
    return scene != nullptr ? scene->Name() : std::string();
}

void ScriptRunner::Fail(const std::string& what) {
    throw Failure{what};
}

void ScriptRunner::Frame() {
    Quorlin::Play::WaitForTransfers();
    // Tested before each frame, so it also cuts short a wait that would last longer: `wait 3600`
    // fails here once the clock has passed 1800 s.
    if (_flow->Backend().VirtualSeconds() > kMaxRunSeconds)
        Fail("the run reached its bound of " + std::to_string(static_cast<int>(kMaxRunSeconds)) + " virtual seconds");
    if (Quorlin::Play::QuitSignal::Raised()) Fail("stopped by a signal");
    _flow->Backend().RunFrame();
    // Reported after the frame: the scene counts are updated by then, whoever's handler ran first.
    auto changes = std::move(_sceneChanges);
    _sceneChanges.clear();
    for (const auto& scene : changes)
        Report("scene", scene, "count", std::to_string(SceneHelper::GetSceneShownCount(scene)));
}

bool ScriptRunner::RunUntil(const std::function<bool()>& done, double seconds) {
    const double end = _flow->Backend().VirtualSeconds() + seconds;
    // The condition comes before the clock: if it holds already no frame runs, and if it turns
    // true in the last frame the wait still succeeds.
    while (!done()) {
        if (_flow->Backend().VirtualSeconds() >= end) return false;
        Frame();
    }
    return true;
}

int ScriptRunner::Run() {
    try {
        GameFlow::Launch();
        for (const ScriptAction& a : _script.actions) {
            // Kept for the failure message, since Fail is also called from places that do not know
            // the action.
            _line = a.line;
            if (a.kind == K::Quit) break;
            Act(a);
        }
        return 0;
    } catch (const Failure& f) {
        if (_options.json) {
            nlohmann::ordered_json j;
            j["failed"] = f.what;
            j["line"] = _line;
            _out << j.dump() << "\n";
        }
        _err << "quorlin: script line " << _line << ": " << f.what << "\n";
        return 1;
    }
}

void ScriptRunner::Act(const ScriptAction& a) {
    // Never returns null, as Fail throws. The node may be inactive, so the actions that need an
    // active one test that themselves.
    auto node = [&](const char* what) -> P::Node* {
        P::Node* n = FindNodeByPath(a.target);
        if (n == nullptr)
            Fail(std::string(what) + ": no node at " + a.target + " (in scene " + ActiveSceneName() + ")");
        return n;
    };
    switch (a.kind) {
    case K::WaitScene:
        if (!RunUntil([&] { return SceneHelper::IsInScene(a.target); }, a.seconds))
            Fail("waited " + std::to_string(a.seconds) + " s for scene " + a.target + "; in scene " +
                 ActiveSceneName());
        // One more frame: the scene's components have started (their texts are filled in).
        Frame();
        break;
    case K::WaitNode:
        if (!RunUntil(
                [&] {
                    // Looked up afresh after every frame: the node may not exist yet, or may be
                    // replaced while the wait lasts, so no pointer is kept.
                    P::Node* n = FindNodeByPath(a.target);
                    return n != nullptr && n->ActiveInHierarchy();
                },
                a.seconds))
            Fail("waited " + std::to_string(a.seconds) + " s for node " + a.target + "; in scene " + ActiveSceneName());
        break;
    case K::WaitSeconds:
        // The condition never holds, so running out of time is the normal end and the false result
        // is ignored; `wait 0` runs no frame.
        RunUntil([] { return false; }, a.seconds);
        break;
    case K::Click: {
        P::Node* n = node("click");
        auto* button = n->GetComponent<P::Button>();
        if (button == nullptr) Fail("click: no button at " + a.target);
        if (!n->ActiveInHierarchy() || !button->Enabled()) Fail("click: the button at " + a.target + " is not active");
        if (!button->IsInteractive()) Fail("click: the button at " + a.target + " is not interactable");
        button->Click();
        Frame();
        break;
    }
    case K::Type: {
        std::string why;
        if (!ScriptTextInput::Type(a.text, why)) Fail("type: " + why);
        Frame();
        break;
    }
    case K::Key:
        P::KeyInput::Instance().Press(KeyNamed(a.target));
        Frame();
        break;
    case K::Drag: {
        P::Node* n = node("drag");
        if (!n->ActiveInHierarchy()) Fail("drag: the node at " + a.target + " is not active");
        // Copied before the finger goes down: if the node follows the finger, the targets below
        // still count from where it started.
        const P::Vec3 at = n->WorldPosition();
        auto& touch = P::TouchInput::Instance();
        const int finger = touch.PressFinger({at.x, at.y});
        Frame();
        // Even steps, one a frame: with DX 100 the finger is at +30 after the third and at the
        // full 100 after the tenth.
        for (int i = 1; i <= kDragFrames; ++i) {
            const float f = static_cast<float>(i) / kDragFrames;
            touch.MoveFinger(finger, {at.x + static_cast<float>(a.x) * f, at.y + static_cast<float>(a.y) * f});
            Frame();
        }
        touch.ReleaseFinger(finger);
        Frame();
        break;
    }
    case K::Scroll: {
        P::Node* n = node("scroll");
        std::string why;
        if (!ScriptScroll::Scroll(*n, a.target, a.x, why)) Fail("scroll: " + why);
        Frame();
        break;
    }
    case K::Pause:
    case K::Resume:
        P::Engine::Instance().SendApplicationPause(a.kind == K::Pause);
        Frame();
        break;
    case K::ExpectText: {
        P::Node* n = node("expect text");
        auto* text = n->GetComponent<P::Text>();
        if (text == nullptr) Fail("expect text: no text at " + a.target);
        // Compared whole, so case and spaces count. The expect actions run no frame of their own
        // and judge the state the last one left.
        if (text->String() != a.text)
            Fail("expect text: " + a.target + " reads \"" + text->String() + "\", not \"" + a.text + "\"");
        break;
    }
    case K::ExpectSprite: {
        P::Node* n = node("expect sprite");
        auto* image = n->GetComponent<P::Image>();
        if (image == nullptr) Fail("expect sprite: no image at " + a.target);
        // An image without a sprite can be expected as well, with `expect sprite PATH (none)`.
        const std::string shown = image->GetSprite() ? image->GetSprite()->Name() : std::string("(none)");
        if (shown != a.text) Fail("expect sprite: " + a.target + " shows " + shown + ", not " + a.text);
        break;
    }
    case K::ExpectHidden:
        // The node has to exist: a wrong path fails as a missing node instead of passing as
        // hidden.
        if (node("expect hidden")->ActiveInHierarchy()) Fail("expect hidden: the node at " + a.target + " is shown");
        break;
    case K::ExpectScene:
        if (!SceneHelper::IsInScene(a.target))
            Fail("expect scene: in scene " + ActiveSceneName() + ", not " + a.target);
        break;
    case K::Screenshot: {
        std::string why;
        if (!ScreenCapture::Save(a.target, why)) Fail("screenshot: " + why);
        break;
    }
    // Nothing is left to do: Run stops at Quit before calling Act, and the touches went to the
    // flow in the constructor.
    case K::Quit:
    case K::Down:
    case K::Up:
        break;
    }
}

} // namespace Quorlin::App

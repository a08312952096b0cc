/*
 * Queues scene loads and carries them out one at a time from Process, which runs once per frame.
 * An operation gets its layout either at once in LoadScene or later in Process, then waits for
 * permission to activate, and Switch builds the new scene before the old one is given up. Nodes
 * meant to outlive a switch sit in a second scene that Switch does not touch. Operations report
 * their end through Finish, scene changes go to the registered handlers.
 */
#include "platform/engine/SceneManager.h"

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Layout.h"

namespace Quorlin::Platform {

void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> cb) {
    if (!cb) return;
    if (_done) cb(*this);
    else _completed.push_back(std::move(cb));
}

void AsyncOperation::Finish() {
    _done = true;
    // The list is moved out and _done set first, so a callback that calls OnCompleted on this
    // operation has its new callback run at once and does not disturb the loop.
    auto cbs = std::move(_completed);
    _completed.clear();
    for (auto& cb : cbs) cb(*this);
}

SceneManager& SceneManager::Instance() {
    static SceneManager manager;
    return manager;
}

SceneManager::SceneManager() {
    _active = std::make_unique<Scene>("Untitled", _nextSceneHandle++);
    _kept = std::make_unique<Scene>("DontDestroyOnLoad", _nextSceneHandle++);
}

Scene* SceneManager::ActiveScene() { return _active.get(); }
Scene* SceneManager::DontDestroyScene() { return _kept.get(); }

std::vector<Scene*> SceneManager::LoadedScenes() { return {_active.get(), _kept.get()}; }

Scene* SceneManager::GetSceneByName(std::string_view name) {
    for (Scene* s : LoadedScenes())
        if (s->Name() == name) return s;
    return nullptr;
}

void SceneManager::DontDestroyOnLoad(Node* node) {
    if (!node) return;
    Node* root = node->Root();
    Scene* from = root->GetScene();
    if (!from || from == _kept.get()) return;
    // Scenes own only roots, so the whole tree above and below the node moves, and TakeRoot keeps
    // it alive between the two lists.
    if (auto owned = from->TakeRoot(root)) _kept->AddRoot(std::move(owned));
}

int SceneManager::AddActiveSceneChangedHandler(SceneChangedHandler handler) {
    const int id = _nextHandler++;
    _handlers.emplace_back(id, std::move(handler));
    return id;
}

void SceneManager::RemoveActiveSceneChangedHandler(int id) {
    std::erase_if(_handlers, [id](const auto& h) { return h.first == id; });
}

namespace {
std::string SceneFile(std::string_view name) { return "Scenes/" + std::string(name); }
} // namespace

bool SceneManager::LoadScene(std::string_view name) {
    auto op = std::make_shared<AsyncOperation>();
    op->_scene = name;
    try {
        // With the layout already present, Process skips its read step; a failed read never
        // reaches the queue.
        op->_layout = LayoutLoader::ReadFile(SceneFile(name));
    } catch (const std::exception& e) {
        Log::Error("SceneManager >> cannot load scene " + std::string(name) + ": " + e.what());
        return false;
    }
    op->_progress = 0.9f;
    _queue.push_back(std::move(op));
    return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    auto op = std::make_shared<AsyncOperation>();
    op->_scene = name;
    _queue.push_back(op);
    return op;
}

void SceneManager::Process() {
    // One step per frame for the operation at the head of the queue: read, then (once allowed)
    // switch. A finished or failed operation lets the next one start in the same frame.
    while (!_queue.empty()) {
        auto op = _queue.front();
        if (!op->_layout) {
            try {
                op->_layout = LayoutLoader::ReadFile(SceneFile(op->_scene));
                op->_progress = 0.9f;
            } catch (const std::exception& e) {
                op->_error = e.what();
                Log::Error("SceneManager >> cannot load scene " + op->_scene + ": " + op->_error);
                _queue.erase(_queue.begin());
                // A failed load also finishes, so waiting callbacks run and can read Error().
                op->Finish();
                continue;
            }
        }
        if (!op->_allowActivation) return; // held back at 0.9
        // Removed before the switch, because hooks and handlers run during it and may change the
        // queue. The local op keeps the operation alive.
        _queue.erase(_queue.begin());
        try {
            Switch(op->_scene, *op->_layout);
        } catch (const std::exception& e) {
            op->_error = e.what();
            Log::Error("SceneManager >> cannot load scene " + op->_scene + ": " + op->_error);
        }
        op->_layout.reset();
        if (op->_error.empty()) op->_progress = 1.0f;
        op->Finish();
        return; // one switch per frame
    }
}

void SceneManager::Switch(std::string_view name, const LayoutDocument& layout) {
    auto next = std::make_unique<Scene>(name, _nextSceneHandle++);
    {
        Engine::LifecycleBatch batch;
        // If this throws, _active is still the old scene; only the handle number is used up.
        LayoutLoader::BuildScene(layout, *next); // throws before anything is replaced
        const std::string previous = _active->Name();
        std::unique_ptr<Scene> old = std::move(_active);
        _active = std::move(next);
        old->DestroyAll();
        old.reset();
        // Awake / OnEnable of the new scene run when the batch closes, after the old scene is gone.
        (void)previous;
        _lastPrevious = previous;
    }
    // Iterates over a copy so that a handler may add or remove handlers while being called.
    auto handlers = _handlers;
    for (auto& h : handlers) h.second(_lastPrevious, _active->Name());
}

void SceneManager::Reset() {
    _queue.clear();
    _handlers.clear();
    _active->DestroyAll();
    _kept->DestroyAll();
    // The active scene becomes a new object with a new handle, while the kept-nodes scene is only
    // emptied. Handler ids keep counting, so an id from before the reset cannot remove a later
    // handler.
    _active = std::make_unique<Scene>("Untitled", _nextSceneHandle++);
}

} // namespace Quorlin::Platform

/*
 * Drives the node tree each frame and holds the queues that put off destruction and lifecycle
 * hooks. Attach registers input delivery, UpdatePhase, which lists the active components and runs
 * Start, Update and the tweens, and LatePhase, which processes scenes and drains the destroy
 * queues. Walks in progress form a linked chain, so a component that dies during one is nulled out
 * of its list. Components added while a LifecycleBatch is open get their hooks when the outermost
 * batch ends.
 */
#include "platform/engine/Engine.h"

#include <algorithm>

#include "platform/engine/Layout.h"
#include "platform/engine/PointerDispatcher.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/KeyInput.h"
#include "platform/engine/TouchInput.h"
#include "platform/engine/Tween.h"

namespace Quorlin::Platform {

Engine& Engine::Instance() {
    static Engine engine;
    return engine;
}

Engine::Engine() {
#ifdef QUORLIN_DEFAULT_ASSETS_DIR
    _assetsRoot = QUORLIN_DEFAULT_ASSETS_DIR;
#else
    _assetsRoot = "assets";
#endif
}

void Engine::Attach() {
    // Held handles mean the work is already registered; adding it again would run each phase twice
    // per frame.
    if (!_handles.empty()) return;
    auto& loop = FrameLoop::Instance();
    _handles.push_back(loop.Add(FramePhase::Input, [] {
        TouchInput::Instance().Deliver();
        KeyInput::Instance().Deliver();
    }));
    _handles.push_back(loop.Add(FramePhase::Update, [this] { UpdatePhase(); }));
    _handles.push_back(loop.Add(FramePhase::Late, [this] { LatePhase(); }));
    PointerDispatcher::Instance().Attach();
}

void Engine::Detach() {
    for (auto h : _handles) FrameLoop::Instance().Remove(h);
    _handles.clear();
    PointerDispatcher::Instance().Detach();
}

void Engine::Reset() {
    Detach();
    TweenManager::Instance().KillAll();
    SceneManager::Instance().Reset();
    // Emptied after the scene teardown, so destroys queued by its hooks are dropped too.
    _destroyNodes.clear();
    _destroyComponents.clear();
    _batched.clear();
    _batchDepth = 0;
    _quitSent = false;
    TouchInput::Instance().Reset();
    KeyInput::Instance().Reset();
    SpriteCache::Instance().Clear();
    LayoutLoader::ClearCache();
}

void Engine::ForEachComponent(const std::function<void(Component*)>& fn, bool includeInactive) {
    // Weak references are collected before any call, since fn may destroy components or change the
    // tree being walked.
    std::vector<ComponentRef<Component>> all;
    for (Scene* s : SceneManager::Instance().LoadedScenes()) {
        for (size_t i = 0; i < s->RootCount(); ++i) {
            for (Component* c : s->RootAt(i)->GetComponentsInChildren<Component>(includeInactive)) all.emplace_back(c);
        }
    }
    for (auto& ref : all) {
        if (Component* c = ref.Get()) {
            if (!c->_destroyed) fn(c);
        }
    }
}

void Engine::SendApplicationPause(bool paused) {
    ForEachComponent([paused](Component* c) {
        if (c->_awoken) c->OnApplicationPause(paused);
    });
}

void Engine::SendApplicationQuit() {
    if (_quitSent) return;
    // Set before sending, so a hook that asks to quit again does not start a second round.
    _quitSent = true;
    ForEachComponent([](Component* c) {
        if (c->_awoken) c->OnApplicationQuit();
    });
}

void Engine::Shutdown() {
    SendApplicationQuit();
    // Destroys asked for in this frame first, so their OnDestroy runs in the order they were
    // asked for, then the scenes themselves.
    FlushDestroyQueue();
    Reset();
}

Engine::Walk* Engine::s_walks = nullptr;

std::array<Scene*, 2> Engine::LoadedScenesInOrder() {
    auto& scenes = SceneManager::Instance();
    return {scenes.ActiveScene(), scenes.DontDestroyScene()};
}

void Engine::ComponentGone(Component* c) {
    // Entries are nulled rather than erased, which keeps the indexes of the running loops valid,
    // in outer walks as well.
    for (Walk* w = s_walks; w != nullptr; w = w->outer)
        std::replace(w->list.begin(), w->list.end(), c, static_cast<Component*>(nullptr));
}

void Engine::UpdatePhase() {
    // The frame's walk reuses its storage; an Update that runs a frame of its own (a test driving
    // the engine from inside a component) gets a walk of its own.
    Walk nested;
    Walk& walk = _frameWalkBusy ? nested : _frameWalk;
    const bool outermost = !_frameWalkBusy;
    _frameWalkBusy = true;
    walk.list.clear();
    for (Scene* s : LoadedScenesInOrder()) {
        if (s == nullptr) continue;
        for (size_t i = 0; i < s->RootCount(); ++i)
            s->RootAt(i)->ForEachComponentInChildren(false, _walkStack, [&](Component* c) { walk.list.push_back(c); });
    }
    walk.outer = s_walks;
    s_walks = &walk;
    struct Unlink {
        Walk& walk;
        bool outermost;
        bool& busy;
        // Done in a destructor so that an exception from a hook also restores the chain and the
        // busy flag.
        ~Unlink() {
            s_walks = walk.outer;
            if (outermost) busy = false;
        }
    } unlink{walk, outermost, _frameWalkBusy};
    // Start for every component that has not had it yet, then one Update each, so a Start may
    // rely on the Start of components later in the tree having run before any Update.
    for (size_t i = 0; i < walk.list.size(); ++i) {
        Component* c = walk.list[i];
        if (c && !c->_started && c->IsActiveAndEnabled()) {
            // Marked first, so a nested frame run from inside Start does not call Start again.
            c->_started = true;
            c->Start();
        }
    }
    for (size_t i = 0; i < walk.list.size(); ++i) {
        Component* c = walk.list[i];
        // A component enabled during this loop without having started waits for the next frame,
        // where it gets Start first.
        if (c && c->_started && c->IsActiveAndEnabled()) c->Update();
    }
    TweenManager::Instance().Update();
}

void Engine::LatePhase() {
    // Scenes go first, so destroys queued while processing them are flushed in the same frame.
    SceneManager::Instance().Process();
    FlushDestroyQueue();
}

void Engine::FlushDestroyQueue() {
    // Destroy hooks may queue more; drain until quiet.
    while (!_destroyNodes.empty() || !_destroyComponents.empty()) {
        // Taken into a local list because the hooks below may queue more; those wait for the next
        // pass of the outer loop.
        auto comps = std::move(_destroyComponents);
        _destroyComponents.clear();
        for (auto& ref : comps) {
            Component* c = ref.Get();
            if (!c || c->_destroyed) continue;
            Node* n = c->_node;
            if (c->_live) {
                // Cleared before the hook, so a SetEnabled(false) inside OnDisable does not
                // deliver it twice.
                c->_live = false;
                c->OnDisable();
            }
            // Set between the two hooks: from here on Refresh does nothing and
            // IsActiveAndEnabled() is false, also inside OnDestroy.
            c->_destroyed = true;
            if (c->_awoken) c->OnDestroy();
            auto& list = n->_components;
            for (auto it = list.begin(); it != list.end(); ++it) {
                if (it->get() == c) {
                    list.erase(it);
                    break;
                }
            }
        }
        auto nodes = std::move(_destroyNodes);
        _destroyNodes.clear();
        for (auto& ref : nodes) {
            // A node already gone, for instance destroyed along with a parent queued earlier,
            // resolves to null and is skipped.
            if (Node* n = ref.Get()) Node::DestroyImmediate(n);
        }
    }
}

void Engine::QueueDestroy(Node* node) { _destroyNodes.emplace_back(node); }
void Engine::QueueDestroy(Component* component) { _destroyComponents.emplace_back(component); }

void Engine::ComponentAdded(Component* c) {
    if (_batchDepth > 0) {
        c->_pendingBatch = true;
        _batched.emplace_back(c);
        return;
    }
    c->_node->ComponentAdded(c);
}

Engine::LifecycleBatch::LifecycleBatch() { ++Engine::Instance()._batchDepth; }

Engine::LifecycleBatch::~LifecycleBatch() {
    Engine& e = Engine::Instance();
    // An inner batch only lowers the depth, from 2 to 1 say, and leaves delivery to the outer one.
    if (--e._batchDepth > 0) return;
    auto batched = std::move(e._batched);
    e._batched.clear();
    for (auto& ref : batched) {
        // Every flag is cleared before the first hook runs, so an Awake that enables another
        // component of the batch is not ignored by Refresh.
        if (Component* c = ref.Get()) c->_pendingBatch = false;
    }
    for (auto& ref : batched) {
        // Resolved again because an earlier Awake may have destroyed this component.
        if (Component* c = ref.Get()) {
            if (c->_node) c->_node->ComponentAdded(c);
        }
    }
}

} // namespace Quorlin::Platform

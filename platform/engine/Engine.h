#pragma once
// The engine-wide object: it hooks the per-frame work of the node tree into FrameLoop (input
// delivery in Input; component Start/Update, animators and tweens in Update; scene activation
// and deferred destruction in Late) and carries the application-wide notifications.
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/FrameLoop.h"
#include "platform/engine/Node.h"

namespace Quorlin::Platform {

class Engine {
public:
    static Engine& Instance();

    // Registers the frame work with FrameLoop::Instance() (idempotent).
    void Attach();
    void Detach();
    bool Attached() const { return !_handles.empty(); }
    // Destroys every scene and node, kills every tween, forgets fingers and cached sprites and
    // detaches: the state of a fresh process (tests).
    void Reset();

    // Where scene layouts, prefabs, animations and sprites are read from.
    void SetAssetsRoot(std::filesystem::path root) { _assetsRoot = std::move(root); }
    const std::filesystem::path& AssetsRoot() const { return _assetsRoot; }

    // Delivered to every live (awoken, not destroyed) component of every loaded scene.
    // OnApplicationQuit goes out once per run (a window close and the shutdown after it both
    // ask for it); Reset() starts a new run.
    void SendApplicationPause(bool paused);
    void SendApplicationQuit();

    // The end of the run, called by the app before the services and the platform go: every
    // component gets OnApplicationQuit (if it has not yet), then every scene, the kept nodes
    // included, is destroyed with OnDisable / OnDestroy, pending destroys are flushed, tweens
    // killed and the frame work detached. Nothing of the node tree is left for static
    // destructors, which run after the services the components use are gone.
    void Shutdown();

    // Every live component in hierarchy order (scenes in load order, roots, depth first).
    void ForEachComponent(const std::function<void(Component*)>& fn, bool includeInactive = true);

    // While a layout is being built, components are only collected; Awake and OnEnable are
    // delivered when the outermost batch ends, after every field has been loaded.
    class LifecycleBatch {
    public:
        LifecycleBatch();
        ~LifecycleBatch();
        LifecycleBatch(const LifecycleBatch&) = delete;
        LifecycleBatch& operator=(const LifecycleBatch&) = delete;
    };

    // The loaded scenes as SceneManager::LoadedScenes() lists them (load order, the kept-nodes
    // scene last), without building a list: for the walks of every frame. Entries may be null.
    static std::array<Scene*, 2> LoadedScenesInOrder();

    // The per-frame steps, public so a backend without FrameLoop could drive them.
    void UpdatePhase();
    void LatePhase();
    void FlushDestroyQueue();

private:
    friend class Node;
    Engine();
    void QueueDestroy(Node* node);
    void QueueDestroy(Component* component);
    void ComponentAdded(Component* c);
    friend class Component;
    // A component going away clears itself from the walks in progress.
    static void ComponentGone(Component* c);
    // The components of one frame's walk, in hierarchy order. The storage is kept from frame to
    // frame; a destroyed component's entry is cleared (ComponentGone) so the walk skips it.
    struct Walk {
        std::vector<Component*> list;
        Walk* outer = nullptr;
    };
    static Walk* s_walks;

    std::vector<FrameLoop::Handle> _handles;
    std::filesystem::path _assetsRoot;
    std::vector<NodeRef> _destroyNodes;
    std::vector<ComponentRef<Component>> _destroyComponents;
    int _batchDepth = 0;
    std::vector<ComponentRef<Component>> _batched;
    bool _quitSent = false;
    Walk _frameWalk;
    bool _frameWalkBusy = false;
    std::vector<const Node*> _walkStack;
};

} // namespace Quorlin::Platform

#pragma once
// Base of everything that lives on a node and takes part in the frame: the engine calls the
// virtual hooks below. Order for one component: Awake when it is created (or, on a node that
// is inactive, when the node first becomes active), OnEnable each time it becomes active and
// enabled, Start once before its first Update, Update once per frame while active and enabled,
// OnDisable when it stops being so, OnDestroy when it goes away (only if it was awoken).
#include <memory>
#include <string>

namespace Quorlin::Platform {

class Node;
class LayoutFields;

class Component {
public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Node* GetNode() const { return _node; }

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled and on a node that is active in the hierarchy.
    bool IsActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    // Fields from a scene or prefab layout (see docs/engine.md). Called after the whole layout
    // is built (so references to other nodes resolve) and before Awake. Throws LayoutError for
    // a field of the wrong type.
    virtual void Load(const LayoutFields& fields) { (void)fields; }

    // Liveness token for weak references (ComponentRef).
    const std::shared_ptr<const bool>& Token() const { return _token; }

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationQuit() {}

private:
    friend class Node;
    friend class Engine;

    // Brings the component in line with its node's state (Awake / OnEnable / OnDisable).
    void Refresh(bool nodeActive);

    Node* _node = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _live = false;     // OnEnable delivered and not yet matched by OnDisable
    bool _started = false;
    bool _destroyed = false;
    bool _pendingBatch = false; // made by a layout still being built: no hooks yet
    std::shared_ptr<const bool> _token = std::make_shared<const bool>(true);
};

// Weak reference to a component: Get() is null once the component has been destroyed.
template <class T>
class ComponentRef {
public:
    ComponentRef() = default;
    ComponentRef(T* c) : _ptr(c) {
        if (c) _token = static_cast<const Component*>(c)->Token();
    }
    T* Get() const { return _token.expired() ? nullptr : _ptr; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { *this = ComponentRef(); }

private:
    T* _ptr = nullptr;
    std::weak_ptr<const bool> _token;
};

} // namespace Quorlin::Platform

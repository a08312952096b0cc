#pragma once
// The node tree. A node has a name, an ordered list of named children that it owns, the
// components it owns, an active flag, a local transform (position, scale, z rotation) and a
// UI rectangle (size, anchors, pivot) from which its place on the screen is computed.
//
// Root nodes are owned by their scene. Create nodes with Node::Create; destroy them with
// Node::Destroy (deferred to the end of the frame) or Node::DestroyImmediate.
//
// SetParent keeps the local values: a node moved under a new parent keeps its local position,
// scale and rotation, i.e. it sits at the same offset in its new parent. UI code re-parents
// views and then places them, so keeping world values would only be undone.
//
// Placement on the screen: the parent's rectangle (for a root, the screen, origin at the
// lower-left corner) is divided by anchorMin/anchorMax into the anchor box; the node's size is
// the anchor box's size plus `size`; the node's pivot sits at the anchor box's reference point
// (the box corner interpolated by the pivot) plus the local position; rotation and scale turn
// around the pivot.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/EngineMath.h"

namespace Quorlin::Platform {

class Scene;

class Node {
public:
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // A new active node under `parent`, or a root of the active scene when parent is null.
    static Node* Create(std::string_view name, Node* parent = nullptr);
    // Destroyed at the end of the current frame (the Late phase); safe to call from any hook.
    static void Destroy(Node* node);
    // Destroyed now. Never call it on a node whose component is running a hook.
    static void DestroyImmediate(Node* node);

    const std::string& Name() const { return _name; }
    void SetName(std::string_view name) { _name = name; }

    // Hierarchy.
    Node* Parent() const { return _parent; }
    void SetParent(Node* parent);
    size_t ChildCount() const { return _children.size(); }
    Node* ChildAt(size_t i) const { return i < _children.size() ? _children[i].get() : nullptr; }
    size_t SiblingIndex() const;
    void SetSiblingIndex(size_t index);
    // First direct child with this name, else null.
    Node* Find(std::string_view name) const;
    // "A/B/C": each step a direct child; empty steps are ignored. Null if a step is missing.
    Node* FindPath(std::string_view path) const;
    Node* Root();
    // The scene the node's root belongs to.
    Scene* GetScene();
    // Path from the root, "Canvas/Stage/Time".
    std::string Path() const;

    // Activity.
    bool ActiveSelf() const { return _active; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);
    bool IsDestroyPending() const { return _destroyPending; }

    // Components (owned, in the order added).
    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    template <class T>
    T* GetComponent() const;
    // Depth-first, this node first; only nodes active in the hierarchy unless includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // The same walk (this node first, depth first, children in order) calling fn(Component*) for
    // every component that is not destroyed. `stack` is scratch space kept by the caller, so a
    // walk every frame allocates nothing; walks may nest on one stack.
    template <class F>
    void ForEachComponentInChildren(bool includeInactive, std::vector<const Node*>& stack, F&& fn) const;
    size_t ComponentCount() const { return _components.size(); }
    Component* ComponentAt(size_t i) const { return i < _components.size() ? _components[i].get() : nullptr; }
    // Takes ownership of a component made elsewhere (the layout loader).
    Component* AddComponentOwned(std::unique_ptr<Component> component);
    // Removed at the end of the frame (OnDisable / OnDestroy delivered then).
    static void DestroyComponent(Component* component);

    // Local transform.
    Vec3 LocalPosition() const { return _position; }
    void SetLocalPosition(Vec3 p) { _position = p; }
    Vec3 LocalScale() const { return _scale; }
    void SetLocalScale(Vec3 s) { _scale = s; }
    float LocalRotation() const { return _rotation; }
    void SetLocalRotation(float zDegrees) { _rotation = zDegrees; }

    // UI rectangle.
    Vec2 Size() const { return _size; }
    void SetSize(Vec2 s) { _size = s; }
    Vec2 AnchorMin() const { return _anchorMin; }
    Vec2 AnchorMax() const { return _anchorMax; }
    void SetAnchors(Vec2 min, Vec2 max) {
        _anchorMin = min;
        _anchorMax = max;
    }
    Vec2 Pivot() const { return _pivot; }
    void SetPivot(Vec2 p) { _pivot = p; }

    // Computed rectangle size (anchor box plus size).
    Vec2 RectSize() const;
    // The rectangle in the node's own space (origin at the pivot).
    Rect LocalRect() const;
    // Node space -> screen pixels.
    Affine2D WorldMatrix() const;
    // Screen position of the pivot (z is the sum of local z values).
    Vec3 WorldPosition() const;
    // Moves the node so that its pivot lands on this screen position.
    void SetWorldPosition(Vec3 p);
    // Screen point -> node space; false when the node is collapsed (zero scale).
    bool ScreenToLocal(Vec2 screen, Vec2& local) const;
    bool ContainsScreenPoint(Vec2 screen) const;
    // The local position for which the pivot sits exactly at `point` of the parent's space.
    Vec2 LocalPositionFor(Vec2 parentPoint) const;

    const std::shared_ptr<const bool>& Token() const { return _token; }

private:
    friend class Scene;
    friend class Engine;
    friend class SceneManager;
    friend class NodeFactory;
    explicit Node(std::string_view name) : _name(name) {}
    static std::unique_ptr<Node> MakeDetached(std::string_view name);

    // Delivers activation changes to the components of the subtree.
    void PropagateActive(bool nowActive);
    void ComponentAdded(Component* c);
    std::unique_ptr<Node> Detach();
    void AttachTo(Node* parent, std::unique_ptr<Node> self);
    Rect ParentRect() const;
    Affine2D LocalMatrix() const;

    std::string _name;
    bool _active = true;
    bool _destroyPending = false;
    bool _destroying = false;
    Node* _parent = nullptr;
    Scene* _scene = nullptr; // for roots
    std::vector<std::unique_ptr<Node>> _children;
    std::vector<std::unique_ptr<Component>> _components;
    Vec3 _position{};
    Vec3 _scale = Vec3::One();
    float _rotation = 0;
    Vec2 _size{};
    Vec2 _anchorMin{0.5f, 0.5f};
    Vec2 _anchorMax{0.5f, 0.5f};
    Vec2 _pivot{0.5f, 0.5f};
    std::shared_ptr<const bool> _token = std::make_shared<const bool>(true);
};

// Builds detached trees for the layout loader.
class NodeFactory {
public:
    static std::unique_ptr<Node> Make(std::string_view name) { return Node::MakeDetached(name); }
    static void Adopt(Node& parent, std::unique_ptr<Node> child) {
        child->_parent = &parent;
        parent._children.push_back(std::move(child));
    }
    static void AddRoot(Scene& scene, std::unique_ptr<Node> root);
};

// Weak reference to a node: Get() is null once the node has been destroyed.
class NodeRef {
public:
    NodeRef() = default;
    NodeRef(Node* n) : _ptr(n) {
        if (n) _token = n->Token();
    }
    Node* Get() const { return _token.expired() ? nullptr : _ptr; }
    Node* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    friend bool operator==(const NodeRef& a, const NodeRef& b) { return a.Get() == b.Get(); }

private:
    Node* _ptr = nullptr;
    std::weak_ptr<const bool> _token;
};

template <class T, class... Args>
T* Node::AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AddComponentOwned(std::move(c));
    return raw;
}

template <class T>
T* Node::GetComponent() const {
    for (const auto& c : _components) {
        if (c->_destroyed) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
}

template <class T>
T* Node::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (const auto& child : _children) {
        if (!includeInactive && !child->_active) continue;
        if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
T* Node::GetComponentInParent() const {
    for (const Node* n = this; n; n = n->_parent) {
        if (auto* t = n->GetComponent<T>()) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> Node::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !ActiveInHierarchy()) return out;
    std::vector<const Node*> stack{this};
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        for (const auto& c : n->_components) {
            if (c->_destroyed) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
        for (auto it = n->_children.rbegin(); it != n->_children.rend(); ++it) {
            if (includeInactive || (*it)->_active) stack.push_back(it->get());
        }
    }
    return out;
}

template <class F>
void Node::ForEachComponentInChildren(bool includeInactive, std::vector<const Node*>& stack, F&& fn) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    const size_t base = stack.size();
    stack.push_back(this);
    while (stack.size() > base) {
        const Node* n = stack.back();
        stack.pop_back();
        for (const auto& c : n->_components) {
            if (!c->_destroyed) fn(c.get());
        }
        for (auto it = n->_children.rbegin(); it != n->_children.rend(); ++it) {
            if (includeInactive || (*it)->_active) stack.push_back(it->get());
        }
    }
}

template <class T>
T* Component::GetComponent() const {
    return _node ? _node->GetComponent<T>() : nullptr;
}

} // namespace Quorlin::Platform

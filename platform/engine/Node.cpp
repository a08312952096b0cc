/*
 * Keeps the node tree: ownership, lookup, activity, teardown and anchor-based geometry. A node is
 * owned by its parent's child list or by a scene's root list, and Detach hands that ownership out
 * so that reparenting and destruction can use it. SetActive and SetParent compare the effective
 * activity before and after their change and call PropagateActive only when it flipped. Sizes come
 * down from the screen through ParentRect, while matrices are composed from a node up to its root.
 */
#include "platform/engine/Node.h"

#include <algorithm>
#include <array>
#include <type_traits>

#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TouchInput.h"

namespace Quorlin::Platform {

Node::~Node() = default;

std::unique_ptr<Node> Node::MakeDetached(std::string_view name) {
    return std::unique_ptr<Node>(new Node(name)); // private constructor: make_unique cannot reach it
}

// The returned pointer does not own the node: the parent's list, where it goes last, or the active
// scene does.
Node* Node::Create(std::string_view name, Node* parent) {
    auto node = MakeDetached(name);
    Node* raw = node.get();
    if (parent) {
        parent->_children.push_back(std::move(node));
        raw->_parent = parent;
    } else {
        SceneManager::Instance().ActiveScene()->AddRoot(std::move(node));
    }
    return raw;
}

void Node::Destroy(Node* node) {
    // The pending flag makes a second call harmless, so a node is queued only once.
    if (!node || node->_destroyPending) return;
    node->_destroyPending = true;
    Engine::Instance().QueueDestroy(node);
}

void Node::DestroyImmediate(Node* node) {
    // Set before any hook runs, the flag turns a nested call for the same node from OnDisable or
    // OnDestroy into a no-op.
    if (!node || node->_destroying) return;
    node->_destroying = true;
    // OnDisable for every live component of the subtree first (it is still whole and active).
    {
        std::vector<ComponentRef<Component>> live;
        for (Component* c : node->GetComponentsInChildren<Component>(true))
            if (c->_live) live.emplace_back(c);
        for (auto& ref : live) {
            // An earlier OnDisable may have destroyed this component or already disabled it, so
            // both are checked again.
            if (Component* c = ref.Get(); c && c->_live) {
                c->_live = false;
                c->OnDisable();
            }
        }
    }
    // OnDestroy for the whole subtree, parents before children, while the tree is still whole.
    std::vector<Node*> order{node};
    // The list grows while it is walked, which gives breadth-first order; an index is used because
    // push_back may move the storage.
    for (size_t i = 0; i < order.size(); ++i) {
        order[i]->_destroying = true;
        for (auto& c : order[i]->_children) order.push_back(c.get());
    }
    for (Node* n : order) {
        for (size_t i = 0; i < n->_components.size(); ++i) {
            Component* c = n->_components[i].get();
            if (c->_destroyed) continue;
            c->_destroyed = true;
            // A component that was never awoken gets no OnDestroy, though it still counts as
            // destroyed.
            if (c->_awoken) c->OnDestroy();
        }
    }
    // The tree gives up ownership only after the hooks, so they could still reach parents and
    // siblings; the reset then frees the whole subtree.
    std::unique_ptr<Node> owned = node->Detach();
    owned.reset();
}

void Node::DestroyComponent(Component* component) {
    if (!component || component->_destroyed) return;
    Engine::Instance().QueueDestroy(component);
}

// The caller becomes the owner and must attach the result again or let it die. Null means that no
// list held the node.
std::unique_ptr<Node> Node::Detach() {
    if (_parent) {
        auto& siblings = _parent->_children;
        auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& p) { return p.get() == this; });
        if (it == siblings.end()) return nullptr;
        std::unique_ptr<Node> self = std::move(*it);
        siblings.erase(it);
        _parent = nullptr;
        return self;
    }
    if (_scene) {
        auto self = _scene->TakeRoot(this);
        _scene = nullptr;
        return self;
    }
    return nullptr;
}

void Node::AttachTo(Node* parent, std::unique_ptr<Node> self) {
    if (parent) {
        _parent = parent;
        parent->_children.push_back(std::move(self));
    } else {
        SceneManager::Instance().ActiveScene()->AddRoot(std::move(self));
    }
}

void Node::SetParent(Node* parent) {
    if (parent == _parent && (parent || _scene)) return;
    // Walking up from the new parent also catches the node being its own parent.
    for (Node* p = parent; p; p = p->_parent) {
        if (p == this) return; // would make a cycle
    }
    const bool wasActive = ActiveInHierarchy();
    // Read before Detach, which cuts the link to the root that holds the scene. A child turned
    // into a root thus stays in its scene instead of going to the active one.
    Scene* keepScene = parent ? nullptr : GetScene();
    std::unique_ptr<Node> self = Detach();
    if (!self) return;
    if (parent) {
        AttachTo(parent, std::move(self));
    } else if (keepScene) {
        keepScene->AddRoot(std::move(self));
    } else {
        AttachTo(nullptr, std::move(self));
    }
    const bool nowActive = ActiveInHierarchy();
    if (wasActive != nowActive) PropagateActive(nowActive);
}

size_t Node::SiblingIndex() const {
    if (_parent) {
        for (size_t i = 0; i < _parent->_children.size(); ++i)
            if (_parent->_children[i].get() == this) return i;
    } else if (_scene) {
        for (size_t i = 0; i < _scene->_roots.size(); ++i)
            if (_scene->_roots[i].get() == this) return i;
    }
    return 0;
}

void Node::SetSiblingIndex(size_t index) {
    auto move = [&](std::vector<std::unique_ptr<Node>>& list) {
        auto it = std::find_if(list.begin(), list.end(), [this](const auto& p) { return p.get() == this; });
        if (it == list.end()) return;
        auto self = std::move(*it);
        list.erase(it);
        // The index counts positions after removal: moving A in [A, B, C] to 2 leaves [B, C] and
        // gives [B, C, A]. Larger values mean last.
        index = std::min(index, list.size());
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
    };
    if (_parent) move(_parent->_children);
    else if (_scene) move(_scene->_roots);
}

// Looks at direct children only; the first match in sibling order wins, and nodes being destroyed
// are passed over.
Node* Node::Find(std::string_view name) const {
    for (const auto& c : _children) {
        if (c->_name == name && !c->_destroying) return c.get();
    }
    return nullptr;
}

Node* Node::FindPath(std::string_view path) const {
    const Node* cur = this;
    while (!path.empty() && cur) {
        const size_t slash = path.find('/');
        std::string_view step = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty steps are skipped, so "A//B" and "/A/B" both work like "A/B". An empty path gives
        // this node itself.
        if (step.empty()) continue;
        cur = cur->Find(step);
    }
    return const_cast<Node*>(cur);
}

Node* Node::Root() {
    Node* n = this;
    while (n->_parent) n = n->_parent;
    return n;
}

Scene* Node::GetScene() { return Root()->_scene; }

std::string Node::Path() const {
    std::string path = _name;
    for (const Node* p = _parent; p; p = p->_parent) path = p->_name + "/" + path;
    return path;
}

bool Node::ActiveInHierarchy() const {
    for (const Node* n = this; n; n = n->_parent) {
        if (!n->_active) return false;
    }
    return true;
}

void Node::SetActive(bool active) {
    if (_active == active) return;
    const bool was = ActiveInHierarchy();
    _active = active;
    const bool now = ActiveInHierarchy();
    // Under an inactive ancestor both values are false, so only the flag is stored and nothing is
    // propagated.
    if (was != now && !_destroying) PropagateActive(now);
}

void Node::PropagateActive(bool nowActive) {
    // Hooks may change the tree; hold the subtree weakly while walking it. Small nodes (the
    // common case, and pooled views switched every frame) keep the weak copies on the stack.
    constexpr size_t kInline = 8;
    auto walk = [](const auto& owned, auto visit) {
        using Ref = std::conditional_t<std::is_same_v<std::decay_t<decltype(*owned[0])>, Node>, NodeRef,
                                       ComponentRef<Component>>;
        if (owned.size() <= kInline) {
            std::array<Ref, kInline> refs;
            for (size_t i = 0; i < owned.size(); ++i) refs[i] = Ref(owned[i].get());
            for (size_t i = 0; i < owned.size(); ++i) visit(refs[i]);
        } else {
            std::vector<Ref> refs;
            refs.reserve(owned.size());
            for (auto& o : owned) refs.emplace_back(o.get());
            for (auto& ref : refs) visit(ref);
        }
    };
    walk(_components, [&](const ComponentRef<Component>& ref) {
        if (Component* c = ref.Get()) {
            // A hook that ran earlier may have flipped the state again; the outdated value is then
            // not passed on.
            if (c->_node == this && ActiveInHierarchy() == nowActive) c->Refresh(nowActive);
        }
    });
    walk(_children, [&](const NodeRef& ref) {
        Node* ch = ref.Get();
        // A child switched off by its own flag stays inactive either way, so its subtree is
        // skipped.
        if (ch && ch->_parent == this && ch->_active) ch->PropagateActive(nowActive);
    });
}

Component* Node::AddComponentOwned(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->_node = this;
    // The component has its node and its place in the list before the engine hears of it.
    _components.push_back(std::move(component));
    Engine::Instance().ComponentAdded(raw);
    return raw;
}

void Node::ComponentAdded(Component* c) { c->Refresh(ActiveInHierarchy()); }

Rect Node::ParentRect() const {
    // A root node is laid out against the screen, with the origin at its corner.
    if (_parent) return _parent->LocalRect();
    const Vec2 screen = TouchInput::Instance().ScreenSize();
    return {0, 0, screen.x, screen.y};
}

// The size is the share of the parent between the anchors plus _size: parent width 200, anchors
// 0.25 and 0.75 and _size 10 give 110. With equal anchors it is just _size.
Vec2 Node::RectSize() const {
    const Rect p = ParentRect();
    return {p.width * (_anchorMax.x - _anchorMin.x) + _size.x, p.height * (_anchorMax.y - _anchorMin.y) + _size.y};
}

Rect Node::LocalRect() const {
    const Vec2 s = RectSize();
    // The pivot is the origin of local space: a 100 by 40 node with pivot 0.5 spans -50 to 50 and
    // -20 to 20.
    return {-_pivot.x * s.x, -_pivot.y * s.y, s.x, s.y};
}

// Turns a point in the parent's space into a _position, which is measured from the pivot's place
// within the anchor box. With parent x from -100 to 100, anchors 0 and 1 and pivot 0, the
// reference is -100, so point 30 becomes 130.
Vec2 Node::LocalPositionFor(Vec2 parentPoint) const {
    const Rect p = ParentRect();
    const Vec2 boxMin{p.x + p.width * _anchorMin.x, p.y + p.height * _anchorMin.y};
    const Vec2 boxSize{p.width * (_anchorMax.x - _anchorMin.x), p.height * (_anchorMax.y - _anchorMin.y)};
    const Vec2 ref{boxMin.x + boxSize.x * _pivot.x, boxMin.y + boxSize.y * _pivot.y};
    return parentPoint - ref;
}

Affine2D Node::LocalMatrix() const {
    // For the origin LocalPositionFor returns minus the reference point, hence the sign change.
    const Vec2 ref = LocalPositionFor({0, 0}) * -1.0f; // reference point in the parent's space
    return Affine2D::Translate({ref.x + _position.x, ref.y + _position.y}) *
           Affine2D::RotateScale(_rotation, {_scale.x, _scale.y});
}

Affine2D Node::WorldMatrix() const {
    Affine2D m = LocalMatrix();
    // Each ancestor multiplies from the left, so the node's own transform is applied to a point
    // first.
    for (const Node* p = _parent; p; p = p->_parent) m = p->LocalMatrix() * m;
    return m;
}

Vec3 Node::WorldPosition() const {
    const Vec2 p = WorldMatrix().Apply({0, 0});
    float z = 0;
    // Depth is a plain sum along the chain; rotation and scale do not affect it.
    for (const Node* n = this; n; n = n->_parent) z += n->_position.z;
    return {p.x, p.y, z};
}

void Node::SetWorldPosition(Vec3 p) {
    Affine2D parentToWorld;
    for (const Node* n = _parent; n; n = n->_parent) parentToWorld = n->LocalMatrix() * parentToWorld;
    Affine2D inv;
    // Without an inverse, as when an ancestor is scaled to zero, the position stays as it was.
    if (!parentToWorld.Inverse(inv)) return;
    const Vec2 inParent = inv.Apply({p.x, p.y});
    const Vec2 local = LocalPositionFor(inParent);
    float parentZ = 0;
    for (const Node* n = _parent; n; n = n->_parent) parentZ += n->_position.z;
    _position = {local.x, local.y, p.z - parentZ};
}

bool Node::ScreenToLocal(Vec2 screen, Vec2& local) const {
    Affine2D inv;
    // World space is used as screen space here. When there is no inverse, local is not assigned,
    // so callers must check the result first.
    if (!WorldMatrix().Inverse(inv)) return false;
    local = inv.Apply(screen);
    return true;
}

bool Node::ContainsScreenPoint(Vec2 screen) const {
    Vec2 local;
    return ScreenToLocal(screen, local) && LocalRect().Contains(local);
}

} // namespace Quorlin::Platform

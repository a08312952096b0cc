/*
 * Keeps a scene's root nodes in an ordered list that owns them. Roots enter through AddRoot, leave
 * alive through TakeRoot and are destroyed by DestroyAll, which the destructor also runs. FindPath
 * resolves the first step here and hands the rest to the matching root.
 */
#include "platform/engine/Scene.h"

#include <algorithm>

namespace Quorlin::Platform {

Scene::~Scene() { DestroyAll(); }

Node* Scene::FindPath(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (const auto& r : _roots) {
        if (r->Name() == first && !r->_destroying) {
            return slash == std::string_view::npos ? r.get() : r->FindPath(path.substr(slash + 1));
        }
    }
    return nullptr;
}

void Scene::DestroyAll() {
    // Roots may be added by OnDestroy hooks; keep going until the scene is empty.
    while (!_roots.empty()) {
        // Works from the back, so the last root goes first.
        Node* last = _roots.back().get();
        Node::DestroyImmediate(last);
        if (!_roots.empty() && _roots.back().get() == last) _roots.pop_back(); // already destroying
    }
}

std::unique_ptr<Node> Scene::TakeRoot(Node* node) {
    auto it = std::find_if(_roots.begin(), _roots.end(), [node](const auto& p) { return p.get() == node; });
    // Null means the node is not a root of this scene; nothing changes then.
    if (it == _roots.end()) return nullptr;
    auto self = std::move(*it);
    _roots.erase(it);
    return self;
}

void NodeFactory::AddRoot(Scene& scene, std::unique_ptr<Node> root) { scene.AddRoot(std::move(root)); }

void Scene::AddRoot(std::unique_ptr<Node> node, size_t index) {
    node->_scene = this;
    node->_parent = nullptr;
    // The default index SIZE_MAX is cut down to the list size, which appends.
    index = std::min(index, _roots.size());
    _roots.insert(_roots.begin() + static_cast<std::ptrdiff_t>(index), std::move(node));
}

} // namespace Quorlin::Platform

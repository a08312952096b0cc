#pragma once
// One loaded scene: a name and the root nodes it owns, in order.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Node.h"

namespace Quorlin::Platform {

class Scene {
public:
    explicit Scene(std::string_view name, int handle) : _name(name), _handle(handle) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return _name; }
    // Distinguishes two loads of the same scene.
    int Handle() const { return _handle; }

    size_t RootCount() const { return _roots.size(); }
    Node* RootAt(size_t i) const { return i < _roots.size() ? _roots[i].get() : nullptr; }
    // "Canvas/Stage": the first step names a root node.
    Node* FindPath(std::string_view path) const;

    // Destroys every root now (OnDisable / OnDestroy delivered).
    void DestroyAll();

private:
    friend class Node;
    friend class SceneManager;
    friend class NodeFactory;
    std::unique_ptr<Node> TakeRoot(Node* node);
    void AddRoot(std::unique_ptr<Node> node, size_t index = SIZE_MAX);

    std::string _name;
    int _handle;
    std::vector<std::unique_ptr<Node>> _roots;
};

} // namespace Quorlin::Platform

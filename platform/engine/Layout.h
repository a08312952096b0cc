#pragma once
// Scene and prefab layouts: JSON documents that describe a node tree with its components
// (format in docs/engine.md). Components are made from type names through ComponentRegistry
// and read their fields from LayoutFields. A malformed layout fails as a whole with a
// LayoutError; nothing of it is left in the tree.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/EngineMath.h"
#include "platform/engine/Node.h"
#include "platform/engine/Sprite.h"

namespace Quorlin::Platform {

class Scene;

class LayoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    template <class T>
    static void Register(std::string_view typeName) {
        Instance()._factories[std::string(typeName)] = [] { return std::make_unique<T>(); };
    }
    static bool IsRegistered(std::string_view typeName);
    // Null for an unknown type.
    static std::unique_ptr<Component> Create(std::string_view typeName);

private:
    ComponentRegistry();
    static ComponentRegistry& Instance();
    std::map<std::string, Factory, std::less<>> _factories;
};

// One component's fields while a layout is built. Getters return the fallback when the key is
// absent (or null) and throw LayoutError when it holds a value of another type.
class LayoutFields {
public:
    using Resolver = std::function<Node*(std::string_view path)>;
    LayoutFields(const nlohmann::json& json, Resolver resolver) : _json(json), _resolve(std::move(resolver)) {}

    bool Has(std::string_view key) const;
    const nlohmann::json& Json() const { return _json; }

    bool Bool(std::string_view key, bool fallback) const;
    int Int(std::string_view key, int fallback) const;
    float Float(std::string_view key, float fallback) const;
    std::string String(std::string_view key, std::string fallback = {}) const;
    Vec2 Vector2(std::string_view key, Vec2 fallback) const;
    Vec3 Vector3(std::string_view key, Vec3 fallback) const;
    Color ColorValue(std::string_view key, Color fallback) const;
    std::vector<Vec2> Points(std::string_view key) const;
    std::vector<float> Floats(std::string_view key) const;
    // A sprite: a name, or a generator object (see docs/engine.md). Null when absent.
    std::shared_ptr<const Sprite> SpriteValue(std::string_view key) const;
    std::vector<std::shared_ptr<const Sprite>> Sprites(std::string_view key) const;
    // A reference {"$node": "path"}; a missing target is a layout error.
    Node* NodeValue(std::string_view key) const;
    std::vector<Node*> Nodes(std::string_view key) const;
    template <class T>
    T* ComponentValue(std::string_view key) const {
        Node* n = NodeValue(key);
        if (!n) return nullptr;
        T* c = n->GetComponent<T>();
        if (!c) throw LayoutError("field '" + std::string(key) + "': node " + n->Path() + " lacks the component");
        return c;
    }
    template <class T>
    std::vector<T*> Components(std::string_view key) const {
        std::vector<T*> out;
        for (Node* n : Nodes(key)) {
            T* c = n->GetComponent<T>();
            if (!c) throw LayoutError("field '" + std::string(key) + "': node " + n->Path() + " lacks the component");
            out.push_back(c);
        }
        return out;
    }

    static Color ParseColor(const nlohmann::json& j, std::string_view what);
    static std::shared_ptr<const Sprite> ParseSprite(const nlohmann::json& j, std::string_view what);

private:
    const nlohmann::json* Get(std::string_view key) const;
    Node* ResolveRef(const nlohmann::json& j, std::string_view key) const;
    const nlohmann::json& _json;
    Resolver _resolve;
};

// A parsed layout file.
struct LayoutDocument {
    std::string name;
    nlohmann::json json;
};

class LayoutLoader {
public:
    // Limits that keep a hostile file from exhausting memory or the stack.
    static constexpr size_t kMaxFileBytes = 8u << 20;
    static constexpr int kMaxDepth = 64;
    static constexpr size_t kMaxNodes = 50000;
    static constexpr int kMaxPrefabNesting = 8;

    // Reads <assets>/<relative>.json. Throws LayoutError.
    static std::shared_ptr<const LayoutDocument> ReadFile(std::string_view relativeName);
    // Parses text (for tests and generated layouts). Throws LayoutError.
    static std::shared_ptr<const LayoutDocument> Parse(std::string_view name, std::string_view text);

    // Builds a scene document's root nodes into `scene`. Awake/OnEnable are delivered by the
    // caller's LifecycleBatch. Throws LayoutError; then nothing was added.
    static void BuildScene(const LayoutDocument& doc, Scene& scene);
    // Builds a prefab document (one node) under `parent` (or as a root of the active scene).
    static Node* BuildPrefab(const LayoutDocument& doc, Node* parent);

    // Prefab documents are read once and kept.
    static std::shared_ptr<const LayoutDocument> Prefab(std::string_view name);
    static void ClearCache();
};

// A new copy of the prefab <assets>/<name>.json ("Prefabs/PlayRoom/SingleHitCell") under
// parent, or as a root of the active scene. Null (with an error in the log) when the prefab is
// missing or malformed.
Node* Instantiate(std::string_view prefabName, Node* parent = nullptr);

} // namespace Quorlin::Platform

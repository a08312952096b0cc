/*
 * Builds node trees with components from JSON scenes and prefabs. Parse checks size and nesting,
 * BuildNode makes nodes and attaches components while queuing their fields, and RunLoads then
 * hands the fields over once the whole tree stands, so a reference may point to a node defined
 * later. One BuildContext carries the node count, the queue and the prefab documents through a
 * build, because the queue points into their JSON. Bad input raises LayoutError; Instantiate
 * catches failures, logs them and returns null.
 */
#include "platform/engine/Layout.h"

#include <fstream>
#include <sstream>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/engine/Animator.h"
#include "platform/engine/AssetPath.h"
#include "platform/engine/Button.h"
#include "platform/engine/CanvasGroup.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/LayoutGroup.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"

namespace Quorlin::Platform {

using nlohmann::json;

// ---- registry ----

ComponentRegistry::ComponentRegistry() {
    // The keys are the "type" strings of a layout's components; a type without a factory makes
    // BuildNode throw.
    _factories["Image"] = [] { return std::make_unique<Image>(); };
    _factories["Text"] = [] { return std::make_unique<Text>(); };
    _factories["PolygonGraphic"] = [] { return std::make_unique<PolygonGraphic>(); };
    _factories["Button"] = [] { return std::make_unique<Button>(); };
    _factories["Slider"] = [] { return std::make_unique<Slider>(); };
    _factories["LayoutGroup"] = [] { return std::make_unique<LayoutGroup>(); };
    _factories["CanvasGroup"] = [] { return std::make_unique<CanvasGroup>(); };
    _factories["Animator"] = [] { return std::make_unique<Animator>(); };
}

ComponentRegistry& ComponentRegistry::Instance() {
    static ComponentRegistry registry;
    return registry;
}

bool ComponentRegistry::IsRegistered(std::string_view typeName) {
    return Instance()._factories.find(typeName) != Instance()._factories.end();
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view typeName) {
    auto& f = Instance()._factories;
    auto it = f.find(typeName);
    return it == f.end() ? nullptr : it->second();
}

// ---- fields ----

namespace {
std::string Quote(std::string_view key) { return "field '" + std::string(key) + "'"; }

float Number(const json& j, std::string_view what) {
    if (!j.is_number()) throw LayoutError(std::string(what) + " must be a number");
    const double d = j.get<double>();
    if (!std::isfinite(d)) throw LayoutError(std::string(what) + " must be finite");
    return static_cast<float>(d);
}

// Both bounds are inclusive: a colour passes 3 and 4, a Vec2 passes 2 and 2.
std::vector<float> NumberArray(const json& j, std::string_view what, size_t minCount, size_t maxCount) {
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount)
        throw LayoutError(std::string(what) + " must be an array of " + std::to_string(minCount) + ".." +
                          std::to_string(maxCount) + " numbers");
    std::vector<float> out;
    for (const auto& v : j) out.push_back(Number(v, what));
    return out;
}

Vec2 ParseVec2(const json& j, std::string_view what) {
    auto v = NumberArray(j, what, 2, 2);
    return {v[0], v[1]};
}

// [10, 20] gives z = 0, not the z of the caller's fallback.
Vec3 ParseVec3(const json& j, std::string_view what) {
    auto v = NumberArray(j, what, 2, 3);
    return {v[0], v[1], v.size() > 2 ? v[2] : 0.0f};
}
} // namespace

// A null value counts as absent, so {"size": null} yields the fallback just as a missing key does.
// The pointer leads into the document's JSON and is valid as long as that is.
const json* LayoutFields::Get(std::string_view key) const {
    if (!_json.is_object()) return nullptr;
    auto it = _json.find(key);
    if (it == _json.end() || it->is_null()) return nullptr;
    return &*it;
}

bool LayoutFields::Has(std::string_view key) const { return Get(key) != nullptr; }

bool LayoutFields::Bool(std::string_view key, bool fallback) const {
    const json* j = Get(key);
    if (!j) return fallback;
    if (!j->is_boolean()) throw LayoutError(Quote(key) + " must be true or false");
    return j->get<bool>();
}

int LayoutFields::Int(std::string_view key, int fallback) const {
    const json* j = Get(key);
    if (!j) return fallback;
    // A number written as 3.0 is stored as a float by the parser and refused here.
    if (!j->is_number_integer()) throw LayoutError(Quote(key) + " must be an integer");
    // Read as 64 bits first, so 3000000000 is refused as out of range rather than narrowed.
    const auto v = j->get<int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) throw LayoutError(Quote(key) + " is out of range");
    return static_cast<int>(v);
}

float LayoutFields::Float(std::string_view key, float fallback) const {
    const json* j = Get(key);
    return j ? Number(*j, Quote(key)) : fallback;
}

std::string LayoutFields::String(std::string_view key, std::string fallback) const {
    const json* j = Get(key);
    if (!j) return fallback;
    if (!j->is_string()) throw LayoutError(Quote(key) + " must be a string");
    return j->get<std::string>();
}

Vec2 LayoutFields::Vector2(std::string_view key, Vec2 fallback) const {
    const json* j = Get(key);
    return j ? ParseVec2(*j, Quote(key)) : fallback;
}

Vec3 LayoutFields::Vector3(std::string_view key, Vec3 fallback) const {
    const json* j = Get(key);
    return j ? ParseVec3(*j, Quote(key)) : fallback;
}

Color LayoutFields::ParseColor(const json& j, std::string_view what) {
    if (j.is_string()) {
        // "#RRGGBB" or "#RRGGBBAA"
        const std::string s = j.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') throw LayoutError(std::string(what) + ": bad colour " + s);
        unsigned v[4] = {0, 0, 0, 255};
        // "#FF8000" has 7 characters, so i runs 0 to 2 and v becomes 255, 128, 0 with alpha left
        // at 255: about {1, 0.5, 0, 1}. Nine characters add a fourth pass that sets alpha.
        for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            const std::string byte = s.substr(1 + i * 2, 2);
            // stoul alone would accept a sign or a space, as in "+F".
            if (byte.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                throw LayoutError(std::string(what) + ": bad colour " + s);
            v[i] = static_cast<unsigned>(std::stoul(byte, nullptr, 16));
        }
        return {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
    }
    auto v = NumberArray(j, what, 3, 4);
    return {v[0], v[1], v[2], v.size() > 3 ? v[3] : 1.0f};
}

Color LayoutFields::ColorValue(std::string_view key, Color fallback) const {
    const json* j = Get(key);
    return j ? ParseColor(*j, Quote(key)) : fallback;
}

std::vector<Vec2> LayoutFields::Points(std::string_view key) const {
    std::vector<Vec2> out;
    const json* j = Get(key);
    if (!j) return out;
    if (!j->is_array()) throw LayoutError(Quote(key) + " must be an array of points");
    for (const auto& p : *j) out.push_back(ParseVec2(p, Quote(key)));
    return out;
}

std::vector<float> LayoutFields::Floats(std::string_view key) const {
    const json* j = Get(key);
    if (!j) return {};
    return NumberArray(*j, Quote(key), 0, 1u << 16);
}

// A string names a sprite and goes through the cache; an object describes a generated picture,
// made here and registered under its name. An empty string means no sprite, and a faulty object
// throws.
std::shared_ptr<const Sprite> LayoutFields::ParseSprite(const json& j, std::string_view what) {
    if (j.is_string()) {
        const std::string name = j.get<std::string>();
        if (name.empty()) return nullptr;
        if (!IsSafeAssetName(name)) throw LayoutError(std::string(what) + ": unsafe sprite name " + name);
        return SpriteCache::Instance().Get(name); // a missing file is drawn as plain colour
    }
    if (!j.is_object()) throw LayoutError(std::string(what) + " must be a sprite name or generator");
    const json kind = j.value("generate", json());
    if (!kind.is_string()) throw LayoutError(std::string(what) + ": generator needs \"generate\"");
    const Vec2 size = j.contains("size") ? ParseVec2(j["size"], what) : Vec2{64, 64};
    if (size.x < 1 || size.y < 1 || size.x > SpriteCache::kMaxSide || size.y > SpriteCache::kMaxSide)
        throw LayoutError(std::string(what) + ": generator size out of range");
    const Color color = j.contains("color") ? ParseColor(j["color"], what) : Color{};
    const float radius = j.contains("radius") ? Number(j["radius"], what) : 0.0f;
    // The name of an unnamed generator is its own JSON text. The library keeps object keys sorted,
    // so the same fields written in another order give the same name and share a picture.
    const std::string name = j.value("name", std::string()).empty() ? "generated:" + j.dump() : j["name"].get<std::string>();
    // An unnamed generator is the same picture whenever it is asked for: reuse it. A named one
    // is made anew (a layout may redefine the name); either way no image file is looked for.
    if (auto cached = SpriteCache::Instance().Find(name); cached && name.rfind("generated:", 0) == 0) return cached;
    const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    std::shared_ptr<const Sprite> s;
    const std::string k = kind.get<std::string>();
    if (k == "solid") s = Sprite::Solid(name, w, h, color);
    else if (k == "roundedRect") s = Sprite::RoundedRect(name, w, h, radius, color);
    else if (k == "circle") s = Sprite::Circle(name, w, color);
    else throw LayoutError(std::string(what) + ": unknown generator " + k);
    SpriteCache::Instance().Register(s);
    return s;
}

std::shared_ptr<const Sprite> LayoutFields::SpriteValue(std::string_view key) const {
    const json* j = Get(key);
    return j ? ParseSprite(*j, Quote(key)) : nullptr;
}

std::vector<std::shared_ptr<const Sprite>> LayoutFields::Sprites(std::string_view key) const {
    std::vector<std::shared_ptr<const Sprite>> out;
    const json* j = Get(key);
    if (!j) return out;
    if (!j->is_array()) throw LayoutError(Quote(key) + " must be an array of sprites");
    // A null entry keeps its place as an empty slot, so later sprites keep their index.
    for (const auto& s : *j) out.push_back(s.is_null() ? nullptr : ParseSprite(s, Quote(key)));
    return out;
}

// Returns a node or throws, so a null from NodeValue means the field was absent. It needs the
// finished tree, since the resolvers look nodes up at the time of the call.
Node* LayoutFields::ResolveRef(const json& j, std::string_view key) const {
    if (!j.is_object() || !j.contains("$node") || !j["$node"].is_string())
        throw LayoutError(Quote(key) + " must be a reference {\"$node\": \"path\"}");
    const std::string path = j["$node"].get<std::string>();
    Node* n = _resolve ? _resolve(path) : nullptr;
    if (!n) throw LayoutError(Quote(key) + ": no node at " + path);
    return n;
}

Node* LayoutFields::NodeValue(std::string_view key) const {
    const json* j = Get(key);
    return j ? ResolveRef(*j, key) : nullptr;
}

std::vector<Node*> LayoutFields::Nodes(std::string_view key) const {
    std::vector<Node*> out;
    const json* j = Get(key);
    if (!j) return out;
    if (!j->is_array()) throw LayoutError(Quote(key) + " must be an array of references");
    for (const auto& r : *j) out.push_back(ResolveRef(r, key));
    return out;
}

// ---- loader ----

namespace {

// Holds raw pointers: the component belongs to its node and the fields lie in a document, so both
// must outlive RunLoads. The resolver is stored per entry because a prefab's references and those
// of the layout around it start from different roots.
struct PendingLoad {
    Component* component;
    const json* fields;
    LayoutFields::Resolver resolver;
};

// One per build and shared by its nested prefabs, so the node limit covers the total and not each
// document.
struct BuildContext {
    size_t nodes = 0;
    int prefabNesting = 0;
    std::vector<PendingLoad> loads;
    std::vector<std::shared_ptr<const LayoutDocument>> documents; // keep referenced JSON alive
};

// The fallback of each field is the node's present value. This lets a prefab instance override
// single fields: with a prefab size of [100, 40], an instance that gives just a position keeps
// that size.
void ApplyNodeFields(Node& n, const json& j) {
    LayoutFields f(j, nullptr);
    if (f.Has("name")) n.SetName(f.String("name"));
    n.SetActive(f.Bool("active", n.ActiveSelf()));
    n.SetLocalPosition(f.Vector3("position", n.LocalPosition()));
    n.SetLocalScale(f.Vector3("scale", n.LocalScale()));
    n.SetLocalRotation(f.Float("rotation", n.LocalRotation()));
    n.SetSize(f.Vector2("size", n.Size()));
    n.SetAnchors(f.Vector2("anchorMin", n.AnchorMin()), f.Vector2("anchorMax", n.AnchorMax()));
    n.SetPivot(f.Vector2("pivot", n.Pivot()));
}

Node* ResolveUnder(Node* root, std::string_view path) {
    if (path.empty() || path == ".") return root;
    return root->FindPath(path);
}

std::unique_ptr<Node> BuildNode(const json& j, int depth, BuildContext& ctx, const LayoutFields::Resolver& resolver);

// The prefab's root takes the place of the node that names it, hence the same depth. A prefab
// containing itself would recurse without end; the nesting count stops it.
std::unique_ptr<Node> BuildFromPrefab(const std::string& name, int depth, BuildContext& ctx) {
    if (ctx.prefabNesting >= LayoutLoader::kMaxPrefabNesting)
        throw LayoutError("prefabs nested too deeply at " + name + " (a prefab that contains itself?)");
    auto doc = LayoutLoader::Prefab(name);
    // Keeps the JSON alive for the queued loads even if the prefab cache is cleared meanwhile.
    ctx.documents.push_back(doc);
    // The resolver must exist before the root does, so it shares a slot that is filled after
    // BuildNode returns. References then search from the prefab's own root and not the surrounding
    // layout.
    auto holder = std::make_shared<Node*>(nullptr);
    LayoutFields::Resolver r = [holder](std::string_view p) { return *holder ? ResolveUnder(*holder, p) : nullptr; };
    ++ctx.prefabNesting;
    auto node = BuildNode(doc->json, depth, ctx, r);
    --ctx.prefabNesting;
    *holder = node.get();
    return node;
}

// Creates the node, or the whole prefab it names, then applies fields, components and children in
// that order. For a prefab instance these come on top of what the prefab brought: the prefab's
// components are queued first, and its children are adopted before the instance's.
std::unique_ptr<Node> BuildNode(const json& j, int depth, BuildContext& ctx, const LayoutFields::Resolver& resolver) {
    if (depth > LayoutLoader::kMaxDepth) throw LayoutError("layout nested deeper than " + std::to_string(LayoutLoader::kMaxDepth));
    // A prefab instance counts twice, once for the naming node and once for the prefab's root.
    if (++ctx.nodes > LayoutLoader::kMaxNodes) throw LayoutError("layout has too many nodes");
    if (!j.is_object()) throw LayoutError("a node must be an object");

    std::unique_ptr<Node> node;
    if (auto p = j.find("prefab"); p != j.end()) {
        if (!p->is_string() || !IsSafeAssetName(p->get<std::string>())) throw LayoutError("bad prefab name");
        node = BuildFromPrefab(p->get<std::string>(), depth, ctx);
    } else {
        auto name = j.find("name");
        if (name == j.end() || !name->is_string()) throw LayoutError("a node needs a string \"name\"");
        node = NodeFactory::Make(name->get<std::string>());
    }
    ApplyNodeFields(*node, j);

    if (auto comps = j.find("components"); comps != j.end()) {
        if (!comps->is_array()) throw LayoutError(node->Name() + ": \"components\" must be an array");
        for (const auto& c : *comps) {
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                throw LayoutError(node->Name() + ": a component needs a string \"type\"");
            const std::string type = c["type"].get<std::string>();
            auto comp = ComponentRegistry::Create(type);
            if (!comp) throw LayoutError(node->Name() + ": unknown component type " + type);
            Component* raw = node->AddComponentOwned(std::move(comp));
            ctx.loads.push_back({raw, &c, resolver});
        }
    }
    if (auto children = j.find("children"); children != j.end()) {
        if (!children->is_array()) throw LayoutError(node->Name() + ": \"children\" must be an array");
        for (const auto& c : *children) {
            auto child = BuildNode(c, depth + 1, ctx, resolver);
            NodeFactory::Adopt(*node, std::move(child));
        }
    }
    return node;
}

// Runs in queue order: a node's components as written, then its children's; what a prefab queued
// comes before the components its instance adds. A LayoutError passes unchanged; other standard
// exceptions, such as the JSON library's type errors, are wrapped with the node's path.
void RunLoads(BuildContext& ctx) {
    for (auto& l : ctx.loads) {
        LayoutFields f(*l.fields, l.resolver);
        try {
            l.component->Load(f);
        } catch (const LayoutError&) {
            throw;
        } catch (const std::exception& e) {
            throw LayoutError(l.component->GetNode()->Path() + ": " + e.what());
        }
    }
}

std::unordered_map<std::string, std::shared_ptr<const LayoutDocument>>& PrefabCache() {
    static std::unordered_map<std::string, std::shared_ptr<const LayoutDocument>> cache;
    return cache;
}

} // namespace

std::shared_ptr<const LayoutDocument> LayoutLoader::Parse(std::string_view name, std::string_view text) {
    if (text.size() > kMaxFileBytes) throw LayoutError(std::string(name) + ": layout file too large");
    auto doc = std::make_shared<LayoutDocument>();
    doc->name = name;
    // The parser recurses per nesting level; refuse absurd nesting before parsing.
    int level = 0, maxLevel = 0;
    // Brackets inside strings must not count, and an escaped quote must not end a string: {"a":
    // "[["} has level 1.
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '{' || c == '[') maxLevel = std::max(maxLevel, ++level);
        else if (c == '}' || c == ']') --level;
    }
    // A node level costs two JSON levels, its object and its "children" array, so trees of
    // kMaxDepth fit with room for field values.
    if (maxLevel > kMaxDepth * 4 + 16) throw LayoutError(std::string(name) + ": layout nested too deeply");
    doc->json = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc->json.is_discarded()) throw LayoutError(std::string(name) + ": not valid JSON");
    if (!doc->json.is_object()) throw LayoutError(std::string(name) + ": a layout must be a JSON object");
    return doc;
}

std::shared_ptr<const LayoutDocument> LayoutLoader::ReadFile(std::string_view relativeName) {
    if (!IsSafeAssetName(relativeName)) throw LayoutError("refused layout name " + std::string(relativeName));
    const auto path = Engine::Instance().AssetsRoot() / (std::string(relativeName) + ".json");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw LayoutError("no layout " + std::string(relativeName));
    std::string text;
    char buf[65536];
    // The last read is short and fails, yet its bytes count: 70000 bytes arrive as 65536 and then
    // 4464. The size is tested per block, so an oversized file is dropped early.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, static_cast<size_t>(in.gcount()));
        if (text.size() > kMaxFileBytes) throw LayoutError(std::string(relativeName) + ": layout file too large");
    }
    return Parse(relativeName, text);
}

// Builds and loads all roots before adding the first to the scene, so a layout that throws on the
// way adds none of them. Until then the roots live in a shared vector that the resolver searches.
void LayoutLoader::BuildScene(const LayoutDocument& doc, Scene& scene) {
    const auto& nodes = doc.json.find("nodes");
    if (nodes == doc.json.end() || !nodes->is_array()) throw LayoutError(doc.name + ": a scene needs a \"nodes\" array");
    BuildContext ctx;
    auto roots = std::make_shared<std::vector<std::unique_ptr<Node>>>();
    LayoutFields::Resolver r = [roots](std::string_view path) -> Node* {
        while (!path.empty() && path.front() == '/') path.remove_prefix(1);
        // "/Canvas/Panel/Title" loses its leading slash, picks the root named Canvas and asks it
        // for "Panel/Title". With two roots of one name the first is used.
        const size_t slash = path.find('/');
        const std::string_view first = path.substr(0, slash);
        for (auto& n : *roots) {
            if (n->Name() == first) return slash == std::string_view::npos ? n.get() : n->FindPath(path.substr(slash + 1));
        }
        return nullptr;
    };
    for (const auto& n : *nodes) roots->push_back(BuildNode(n, 0, ctx, r));
    RunLoads(ctx);
    for (auto& n : *roots) NodeFactory::AddRoot(scene, std::move(n));
    // The entries are null after the moves; with the vector empty, a copy of the resolver finds
    // nothing instead of following them.
    roots->clear();
}

// Loads run while the tree is still detached, so a throw there means nothing gets attached. The
// parent or the active scene then takes ownership, and the returned pointer, taken before the
// move, owns nothing.
Node* LayoutLoader::BuildPrefab(const LayoutDocument& doc, Node* parent) {
    BuildContext ctx;
    auto holder = std::make_shared<Node*>(nullptr);
    LayoutFields::Resolver r = [holder](std::string_view p) { return *holder ? ResolveUnder(*holder, p) : nullptr; };
    auto node = BuildNode(doc.json, 0, ctx, r);
    *holder = node.get();
    RunLoads(ctx);
    Node* raw = node.get();
    if (parent) NodeFactory::Adopt(*parent, std::move(node));
    else NodeFactory::AddRoot(*SceneManager::Instance().ActiveScene(), std::move(node));
    return raw;
}

// A document is stored after a successful read, so a failed name is read again next time. Entries
// stay until ClearCache, so changes to the file are not seen before then.
std::shared_ptr<const LayoutDocument> LayoutLoader::Prefab(std::string_view name) {
    auto& cache = PrefabCache();
    if (auto it = cache.find(std::string(name)); it != cache.end()) return it->second;
    auto doc = ReadFile(name);
    cache[std::string(name)] = doc;
    return doc;
}

// Builds under way hold their own shared pointers and are not affected.
void LayoutLoader::ClearCache() { PrefabCache().clear(); }

// Null means failure, with the reason in the log; callers must check for it. Reading and building
// both happen inside the try, so a std::exception from either ends here.
Node* Instantiate(std::string_view prefabName, Node* parent) {
    NodeRef parentRef(parent);
    try {
        auto doc = LayoutLoader::Prefab(prefabName);
        Engine::LifecycleBatch batch;
        return LayoutLoader::BuildPrefab(*doc, parentRef.Get());
    } catch (const std::exception& e) {
        Log::Error("Instantiate >> " + std::string(prefabName) + ": " + e.what());
        return nullptr;
    }
}

} // namespace Quorlin::Platform

#pragma once
// Scenes by name, single mode: loading one replaces every loaded scene except the scene of
// nodes kept across loads (DontDestroyOnLoad). A scene is the layout file
// <assets>/Scenes/<Name>.json (format in docs/engine.md).
//
// LoadScene parses at once and reports a missing or malformed layout by returning false; the
// switch itself happens in the Late phase of the frame, so a component may load a scene from
// its own Update without being destroyed under its feet.
//
// LoadSceneAsync returns an operation whose progress reaches 0.9 once the layout is read; it
// stays there while AllowSceneActivation is false, and the switch happens in the first Late
// phase after it is allowed (progress 1, done, completion callbacks). Loads run one after
// another in the order they were asked for.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"

namespace Quorlin::Platform {

struct LayoutDocument;

class AsyncOperation {
public:
    float Progress() const { return _progress; }
    bool IsDone() const { return _done; }
    bool AllowSceneActivation() const { return _allowActivation; }
    void SetAllowSceneActivation(bool allow) { _allowActivation = allow; }
    // Empty unless the load failed (the operation is then done and the old scene stays).
    const std::string& Error() const { return _error; }
    const std::string& SceneName() const { return _scene; }
    // Called once when the operation is done (at once if it already is).
    void OnCompleted(std::function<void(AsyncOperation&)> cb);

private:
    friend class SceneManager;
    void Finish();
    std::string _scene;
    float _progress = 0;
    bool _done = false;
    bool _allowActivation = true;
    std::string _error;
    std::shared_ptr<const LayoutDocument> _layout;
    std::vector<std::function<void(AsyncOperation&)>> _completed;
};

class SceneManager {
public:
    using SceneChangedHandler = std::function<void(const std::string& previous, const std::string& next)>;

    static SceneManager& Instance();

    bool LoadScene(std::string_view name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);

    // The scene new root nodes go to. Before any load, an empty scene named "Untitled".
    Scene* ActiveScene();
    // Nodes kept across scene changes.
    Scene* DontDestroyScene();
    // Loaded scenes in load order, the kept-nodes scene last.
    std::vector<Scene*> LoadedScenes();
    Scene* GetSceneByName(std::string_view name);

    // Moves the node's root into the kept-nodes scene.
    void DontDestroyOnLoad(Node* node);

    int AddActiveSceneChangedHandler(SceneChangedHandler handler);
    void RemoveActiveSceneChangedHandler(int id);

    // Every component of type T in the loaded scenes (inactive ones too), hierarchy order.
    template <class T>
    std::vector<T*> FindObjectsOfType();
    template <class T>
    T* FindObjectOfType() {
        auto all = FindObjectsOfType<T>();
        return all.empty() ? nullptr : all.front();
    }

    // Late phase: advances loads and switches scenes.
    void Process();
    void Reset();

private:
    SceneManager();
    void Switch(std::string_view name, const LayoutDocument& layout);
    std::unique_ptr<Scene> _active;
    std::unique_ptr<Scene> _kept;
    std::vector<std::shared_ptr<AsyncOperation>> _queue;
    std::vector<std::pair<int, SceneChangedHandler>> _handlers;
    int _nextHandler = 1;
    int _nextSceneHandle = 1;
    std::string _lastPrevious;
};

template <class T>
std::vector<T*> SceneManager::FindObjectsOfType() {
    std::vector<T*> out;
    for (Scene* s : LoadedScenes()) {
        for (size_t i = 0; i < s->RootCount(); ++i) {
            Node* root = s->RootAt(i);
            if (root->IsDestroyPending()) continue;
            for (T* t : root->GetComponentsInChildren<T>(true)) out.push_back(t);
        }
    }
    return out;
}

} // namespace Quorlin::Platform

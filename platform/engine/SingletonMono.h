#pragma once
// A scene component with one instance. Instance(), under a lock: the cached instance if it is
// still alive; else the one found in the loaded scenes (the first in hierarchy order; when
// there are several, the debug warning "[Singleton] <type> should never be more than 1 in
// scene!"); else a new node "(singleton) <type>" carrying a new component, kept across scene
// changes.
#include <mutex>
#include <string>

#include "platform/core/Log.h"
#include "platform/engine/Component.h"
#include "platform/engine/Node.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TypeName.h"

namespace Quorlin::Platform {

template <class T>
class SingletonMono : public Quorlin::Platform::Component {
public:
    static T* Instance() {
        namespace P = Quorlin::Platform;
        std::lock_guard<std::mutex> lock(Mutex());
        if (T* cached = Cached().Get()) return cached;
        auto found = P::SceneManager::Instance().FindObjectsOfType<T>();
        if (!found.empty()) {
            if (found.size() > 1)
                P::Log::Debug("[Singleton] " + P::TypeName<T>() + " should never be more than 1 in scene!");
            Cached() = found.front();
            return found.front();
        }
        P::Node* node = P::Node::Create("(singleton) " + P::TypeName<T>());
        T* created = node->AddComponent<T>();
        P::SceneManager::Instance().DontDestroyOnLoad(node);
        Cached() = created;
        return created;
    }

private:
    static std::mutex& Mutex() {
        static std::mutex m;
        return m;
    }
    static Quorlin::Platform::ComponentRef<T>& Cached() {
        static Quorlin::Platform::ComponentRef<T> ref;
        return ref;
    }
};

} // namespace Quorlin::Platform

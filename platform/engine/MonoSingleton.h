#pragma once
// A scene component with one instance, without a lock (main thread only). Instance(): the
// cached component if still alive; else one found in the loaded scenes; else a new child node
// named after the type under the root node "Singletion" (made if missing) in the active
// scene. Initial() runs once for each instance when Instance() first hands it out.
#include "platform/engine/Component.h"
#include "platform/engine/Node.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TypeName.h"

namespace Quorlin::Platform {

template <class T>
class MonoSingleton : public Quorlin::Platform::Component {
public:
    static T* Instance() {
        namespace P = Quorlin::Platform;
        if (T* cached = Cached().Get()) return cached;
        T* instance = P::SceneManager::Instance().FindObjectOfType<T>();
        if (!instance) {
            P::Node* root = nullptr;
            for (P::Scene* s : P::SceneManager::Instance().LoadedScenes()) {
                if ((root = s->FindPath("Singletion")) != nullptr) break;
            }
            if (!root) root = P::Node::Create("Singletion");
            instance = P::Node::Create(P::TypeName<T>(), root)->template AddComponent<T>();
        }
        Cached() = instance;
        static_cast<MonoSingleton*>(instance)->Initial();
        return instance;
    }

protected:
    virtual void Initial() {}

private:
    static Quorlin::Platform::ComponentRef<T>& Cached() {
        static Quorlin::Platform::ComponentRef<T> ref;
        return ref;
    }
};

} // namespace Quorlin::Platform

#pragma once
// A singleton whose instance exists from the moment the class is first used: Instance() makes it
// (thread-safe, exactly once) and calls Initial() on it once, right after construction. Initial()
// is empty; a derived class overrides it for set-up that needs the finished object. The instance
// lives until the process exits.
//
//   class Registry : public Quorlin::Platform::NormalSingleton<Registry> {
//   public:
//       void Initial() override { ... }
//   };
namespace Quorlin::Platform {

template <typename T>
class NormalSingleton {
public:
    static T& Instance() {
        static T& instance = Create();
        return instance;
    }

    virtual void Initial() {}

protected:
    NormalSingleton() = default;
    virtual ~NormalSingleton() = default;

public:
    NormalSingleton(const NormalSingleton&) = delete;
    NormalSingleton& operator=(const NormalSingleton&) = delete;

private:
    static T& Create() {
        static T object;
        object.Initial();
        return object;
    }
};

} // namespace Quorlin::Platform

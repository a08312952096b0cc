#pragma once
// Tweens of UI nodes, driven by the frame clock (Time::FrameTime, seconds). A tween starts at
// the frame time at which it is made (plus its delay), takes its start value when it first
// runs, and reaches its end value at the first frame at or after start + duration. Tweens are
// advanced in the Update phase after the components' Update.
//
// The default ease is OutQuad (UI motion that settles); pass Ease::Linear where a constant
// speed matters. Loops: n > 1 plays n times, -1 forever; Restart jumps back to the start
// value, Yoyo plays every other loop backwards. Callbacks inside a sequence run when the
// sequence passes their time going forwards.
//
// Tweens are owned by TweenManager. The reference returned by a maker is valid for chaining
// during the current call; keep a TweenHandle to reach the tween later. A tween whose target
// node or component has been destroyed is killed without touching it.
//
// Reuse: a tween with SetAutoKill(false) stays with the manager when it completes or is killed,
// and Restart() plays it again from the current frame (start values taken afresh, loops and
// callbacks reset). UI that animates the same thing over and over (a judgement popping up)
// builds its tween once and restarts it, so the frames allocate nothing. Such a tween is
// dropped when its target goes away or with SetAutoKill(true) once it is no longer active.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/EngineMath.h"
#include "platform/engine/Node.h"

namespace Quorlin::Platform {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InBack, OutBack, InOutBack,
    OutBounce,
};
// Eased progress for t in [0, 1].
float EaseValue(Ease ease, float t);

enum class LoopType { Restart, Yoyo };

class Tween;
class TweenHandle {
public:
    TweenHandle() = default;
    Tween* Get() const { return _token.expired() ? nullptr : _ptr; }
    bool IsActive() const;
    void Kill(bool complete = false) const;

private:
    friend class Tween;
    Tween* _ptr = nullptr;
    std::weak_ptr<const bool> _token;
};

class Tween {
public:
    virtual ~Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    Tween& SetEase(Ease e) { _ease = e; return *this; }
    Tween& SetDelay(float seconds) { _delay = seconds > 0 ? seconds : 0; return *this; }
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& OnComplete(std::function<void()> cb) { _onComplete = std::move(cb); return *this; }
    // What KillTweens(target) matches. Makers set it to the node or component they animate.
    Tween& SetTarget(const void* target) { _target = target; return *this; }
    // The node the tween animates (KillTweens(node) also stops tweens of its components).
    Tween& SetTargetNode(Node* node) { _targetNode = node; return *this; }
    // Relative: the end value is start + the given value.
    Tween& SetRelative(bool relative = true) { _relative = relative; return *this; }
    // False: kept (stopped) after it completes or is killed, ready for Restart().
    Tween& SetAutoKill(bool autoKill) { _autoKill = autoKill; return *this; }
    bool AutoKill() const { return _autoKill; }
    // Plays again from the current frame time, from fresh start values. Only for a tween of its
    // own (not one inside a sequence) that is still held by the manager.
    void Restart();

    // Stops the tween; with complete, first jumps to the end and runs the completion callback.
    void Kill(bool complete = false);
    bool IsActive() const { return !_killed && !_complete; }
    bool IsComplete() const { return _complete; }
    float Duration() const { return _duration; }
    const void* Target() const { return _target; }
    TweenHandle Handle();

protected:
    explicit Tween(float duration) : _duration(duration > 0 ? duration : 0) {}
    friend class Sequence;
    friend class TweenManager;

    // Called once, when the tween first runs: take the start value.
    virtual void Begin() {}
    // Shows the tween at `position` seconds into one loop (0..duration).
    virtual void Render(float position);
    // Apply the eased progress (property tweens).
    virtual void Apply(float eased) { (void)eased; }
    // False when the animated object is gone.
    virtual bool TargetAlive() const { return true; }
    virtual bool MatchesTarget(const void* target) const;
    virtual void ResetForLoop() {}
    // Back to the state of a tween never run (Restart).
    virtual void Rewind();
    // One full pass: delay + duration times the loops (an endless tween counts once).
    double TotalDuration() const;
    // Moves to `elapsed` seconds after its start; returns true once complete.
    bool Seek(double elapsed);
    void RenderLoop(int loop, float position);

    float _duration;
    float _delay = 0;
    int _loops = 1;
    LoopType _loopType = LoopType::Restart;
    Ease _ease = Ease::OutQuad;
    bool _relative = false;
    bool _autoKill = true;
    std::function<void()> _onComplete;
    const void* _target = nullptr;
    NodeRef _targetNode;
    bool _started = false;
    bool _complete = false;
    bool _killed = false;
    bool _inSequence = false;
    int _currentLoop = 0;
    double _startTime = 0;
    std::shared_ptr<const bool> _token = std::make_shared<const bool>(true);
};

// A tween of one value between a getter and a setter: a float (alphas, fills, rotations) or a
// Vec3 (positions, scales, sizes). Every property tween is built on it.
template <typename T>
class ValueTween : public Tween {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(T)>;
    ValueTween(Getter get, Setter set, T to, float duration, std::function<bool()> alive)
        : Tween(duration), _get(std::move(get)), _set(std::move(set)), _to(to), _by(to), _alive(std::move(alive)) {}

protected:
    void Begin() override {
        _from = _get();
        _to = _relative ? _by + _from : _by;
    }
    void Apply(float eased) override {
        if (TargetAlive()) _set(_from + (_to - _from) * eased);
    }
    bool TargetAlive() const override { return !_alive || _alive(); }

private:
    Getter _get;
    Setter _set;
    T _from{};
    T _to;
    T _by; // the end value as given (relative: the change)
    std::function<bool()> _alive;
};

using FloatTween = ValueTween<float>;
using VectorTween = ValueTween<Vec3>;

class Sequence : public Tween {
public:
    Sequence() : Tween(0) { _ease = Ease::Linear; }
    // Takes the tween out of the manager into the sequence, after everything so far.
    Sequence& Append(Tween& t);
    // Alongside the last appended item (same start).
    Sequence& Join(Tween& t);
    Sequence& Insert(float at, Tween& t);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> cb);
    Sequence& InsertCallback(float at, std::function<void()> cb);

protected:
    void Render(float position) override;
    bool TargetAlive() const override;
    bool MatchesTarget(const void* target) const override;
    void ResetForLoop() override;
    void Rewind() override;

private:
    struct Item {
        float at;
        std::unique_ptr<Tween> tween; // null for a callback
        std::function<void()> callback;
        bool fired = false;
    };
    void Add(float at, Tween& t);
    std::vector<Item> _items;
    float _lastStart = 0;
    float _lastPos = -1;
};

class TweenManager {
public:
    static TweenManager& Instance();

    template <class T, class... Args>
    T& Make(Args&&... args) {
        auto t = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *t;
        t->_startTime = Now();
        _tweens.push_back(std::move(t));
        return ref;
    }
    // Kills every tween whose target is `target` or whose animated node is `target`, and
    // every sequence containing one.
    int Kill(const void* target, bool complete = false);
    void KillAll();
    size_t ActiveCount() const;
    void Update();

private:
    friend class Sequence;
    friend class Tween;
    static double Now();
    std::unique_ptr<Tween> Take(Tween& t);
    std::vector<std::unique_ptr<Tween>> _tweens;
};

class Image;
class Text;
class CanvasGroup;

// Makers. Each returns a tween already playing from this frame.
namespace Tweens {
Tween& Move(Node* node, Vec3 to, float duration);
Tween& MoveX(Node* node, float x, float duration);
Tween& MoveY(Node* node, float y, float duration);
Tween& Scale(Node* node, Vec3 to, float duration);
Tween& Scale(Node* node, float to, float duration);
Tween& Rotate(Node* node, float zDegrees, float duration);
Tween& Size(Node* node, Vec2 to, float duration);
Tween& Fade(Image* image, float alpha, float duration);
Tween& Fade(Text* text, float alpha, float duration);
Tween& Fade(CanvasGroup* group, float alpha, float duration);
Tween& FillAmount(Image* image, float to, float duration);
Tween& To(FloatTween::Getter get, FloatTween::Setter set, float to, float duration);
Sequence& MakeSequence();
} // namespace Tweens

// Stops all tweens of a node or component (see TweenManager::Kill). Returns how many.
int KillTweens(const void* target, bool complete = false);

} // namespace Quorlin::Platform

/*
 * Animates values over time. The makers in Tweens create tweens owned by the TweenManager, whose
 * Update passes each active one its elapsed time through Seek. Seek takes off the delay, finds the
 * loop and renders a position, which Render eases and hands to Apply. A Sequence is itself a
 * tween: it takes its children out of the manager and seeks them from its own Render, so a child
 * must not be driven on its own.
 */
#include "platform/engine/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"
#include "platform/engine/CanvasGroup.h"
#include "platform/engine/Graphic.h"

namespace Quorlin::Platform {

// Maps progress 0..1 to an eased fraction. The input is clamped, but the result of the Back curves
// leaves 0..1 on purpose: InBack at 0.5 gives about -0.088, a short pull backwards before the
// move.
float EaseValue(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    constexpr float kPi = 3.14159265358979f;
    constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1.0f;
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0f - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1.0f) / 2;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1.0f - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1.0f - std::pow(1.0f - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1.0f - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InBack: return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack: return 1.0f + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
    case Ease::InOutBack:
        return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                        : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    case Ease::OutBounce: {
        constexpr float n1 = 7.5625f, d1 = 2.75f;
        // Four parabolas that meet at 1 where the bounces touch. Each later piece moves t to its
        // own lowest point and lifts the result: at t = 1 the last one has t = 0.04545, and 7.5625
        // * t * t = 0.015625 plus 0.984375 gives 1.
        if (t < 1 / d1) return n1 * t * t;
        if (t < 2 / d1) { t -= 1.5f / d1; return n1 * t * t + 0.75f; }
        if (t < 2.5f / d1) { t -= 2.25f / d1; return n1 * t * t + 0.9375f; }
        t -= 2.625f / d1;
        return n1 * t * t + 0.984375f;
    }
    }
    return t;
}

// ---- handle ----

bool TweenHandle::IsActive() const {
    Tween* t = Get();
    return t && t->IsActive();
}

void TweenHandle::Kill(bool complete) const {
    if (Tween* t = Get()) t->Kill(complete);
}

// ---- tween ----

Tween& Tween::SetLoops(int loops, LoopType type) {
    // Any negative count means endless and is stored as -1, while 0 becomes a single loop.
    _loops = loops < 0 ? -1 : std::max(1, loops);
    _loopType = type;
    return *this;
}

TweenHandle Tween::Handle() {
    TweenHandle h;
    h._ptr = this;
    h._token = _token;
    return h;
}

// A null target matches nothing, so tweens without a target are not caught by it. A tween on a
// component also matches the node recorded with it.
bool Tween::MatchesTarget(const void* target) const {
    if (!target) return false;
    return _target == target || (_targetNode.Get() && _targetNode.Get() == target);
}

// An endless tween counts as one loop. Delay 0.5, duration 1 and 3 loops give 3.5.
double Tween::TotalDuration() const { return _delay + static_cast<double>(_duration) * (_loops > 0 ? _loops : 1); }

void Tween::Render(float position) {
    // A zero duration counts as finished, which also avoids the division by zero.
    const float t = _duration > 0 ? std::clamp(position / _duration, 0.0f, 1.0f) : 1.0f;
    Apply(EaseValue(_ease, t));
}

void Tween::RenderLoop(int loop, float position) {
    // With Yoyo the odd loops run backwards: for duration 1, position 0.25 of loop 1 renders 0.75.
    const bool reversed = _loopType == LoopType::Yoyo && (loop % 2) == 1;
    Render(reversed ? _duration - position : position);
}

// Moves the tween to a time counted from its start, delay included, and returns whether it is
// complete. With duration 1 and 2 loops, 1.3 first renders the end of loop 0 and then 0.3 of loop
// 1, while 2.0 completes it. A killed tween stays as it is.
bool Tween::Seek(double elapsed) {
    if (_complete || _killed) return _complete;
    elapsed -= _delay;
    if (elapsed < 0) return false;
    // Begin waits until the delay has passed and runs once until Rewind clears the flag.
    if (!_started) {
        _started = true;
        Begin();
    }
    const double d = _duration;
    const bool finite = _loops > 0;
    int loop = d > 0 ? static_cast<int>(std::floor(elapsed / d)) : 0;
    const bool done = d <= 0 || (finite && elapsed >= d * _loops);
    // At the exact end the division gives one loop too many, so the last loop is set here. A tween
    // without duration is done at once, even when endless.
    if (done) loop = finite ? _loops - 1 : 0;
    if (loop > _currentLoop) {
        RenderLoop(_currentLoop, _duration); // finish the loop being left
        if (_loopType == LoopType::Restart) ResetForLoop();
        _currentLoop = loop;
    }
    if (done) {
        // Ends on the last loop's final position, which for Yoyo with 2 loops is the starting
        // value again.
        RenderLoop(loop, _duration);
        // Set before the callback, so a Seek made from inside it returns at once.
        _complete = true;
        if (_onComplete) {
            auto cb = _onComplete; // the callback may kill or replace this tween
            cb();
        }
        return true;
    }
    RenderLoop(loop, static_cast<float>(elapsed - loop * d));
    return false;
}

// With complete, jumps to the end and calls the completion callback. Without it, the value stays
// where it was and no callback runs.
void Tween::Kill(bool complete) {
    if (!IsActive()) return;
    if (complete) {
        if (!_started) {
            _started = true;
            // A tween killed during its delay has not begun yet, so this has to happen before its
            // end can be rendered.
            Begin();
        }
        // An endless tween has no last loop, so it finishes the current one.
        if (TargetAlive()) RenderLoop(_loops > 0 ? _loops - 1 : _currentLoop, _duration);
        _complete = true;
        if (_onComplete) {
            auto cb = _onComplete;
            cb();
        }
        return;
    }
    _killed = true;
}

// Resets the progress only and does not write the starting value back. That waits for the next
// Seek past the delay.
void Tween::Rewind() {
    _started = false;
    _complete = false;
    _killed = false;
    _currentLoop = 0;
}

void Tween::Restart() {
    // A child's time comes from its sequence, so it cannot restart alone.
    if (_inSequence) return;
    Rewind();
    _startTime = TweenManager::Now();
}

// ---- property tweens ----

// ---- sequence ----

void Sequence::Add(float at, Tween& t) {
    // Ownership moves from the manager to the sequence, which stops Update from driving the child
    // directly.
    auto owned = TweenManager::Instance().Take(t);
    if (!owned) return; // already in a sequence or unknown
    owned->_inSequence = true;
    Item item{std::max(0.0f, at), std::move(owned), nullptr};
    // An endless child adds just one loop to the length, as TotalDuration counts it.
    _duration = std::max(_duration, static_cast<float>(item.at + item.tween->TotalDuration()));
    // Keep items ordered by start (stable), so passing over several in one frame runs them in order.
    auto pos = std::upper_bound(_items.begin(), _items.end(), item.at, [](float a, const Item& i) { return a < i.at; });
    _items.insert(pos, std::move(item));
}

// Starts at the current end and remembers that start for Join. After appending A (1 s) and B (2
// s), B starts at 1 and the length is 3, so a joined C also starts at 1.
Sequence& Sequence::Append(Tween& t) {
    _lastStart = _duration;
    Add(_lastStart, t);
    return *this;
}

Sequence& Sequence::Join(Tween& t) {
    Add(_lastStart, t);
    return *this;
}

Sequence& Sequence::Insert(float at, Tween& t) {
    Add(at, t);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    _duration += std::max(0.0f, seconds);
    // A Join that follows starts after the pause, not beside the last tween.
    _lastStart = _duration;
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    seconds = std::max(0.0f, seconds);
    // Shifting all items by the same amount keeps them sorted.
    for (auto& i : _items) i.at += seconds;
    _duration += seconds;
    _lastStart += seconds;
    return *this;
}

// Leaves _lastStart alone, so a Join after it still lines up with the last appended tween.
Sequence& Sequence::AppendCallback(std::function<void()> cb) { return InsertCallback(_duration, std::move(cb)); }

Sequence& Sequence::InsertCallback(float at, std::function<void()> cb) {
    Item item{std::max(0.0f, at), nullptr, std::move(cb)};
    _duration = std::max(_duration, item.at);
    auto pos = std::upper_bound(_items.begin(), _items.end(), item.at, [](float a, const Item& i) { return a < i.at; });
    _items.insert(pos, std::move(item));
    return *this;
}

// Plays the items up to a position. A position below the last one, as in a reversed Yoyo loop,
// takes the backward path, where callbacks are not run.
void Sequence::Render(float position) {
    const bool forward = position >= _lastPos;
    _lastPos = position;
    if (forward) {
        // _killed is checked at each step because a callback may kill this sequence, and the
        // remaining items must then not run.
        for (size_t i = 0; i < _items.size() && !_killed; ++i) {
            Item& item = _items[i];
            // Items are sorted by start, so none after this one is due either.
            if (position < item.at) break;
            if (item.tween) {
                item.tween->Seek(position - item.at);
            } else if (!item.fired) {
                item.fired = true;
                // Copied because the callback may add items, which can move the vector's storage
                // while it runs.
                auto cb = item.callback;
                if (cb) cb();
            }
        }
        return;
    }
    // Runs from last to first, so where two children drive the same value, the one that starts
    // earlier writes last and wins.
    for (size_t i = _items.size(); i-- > 0;) {
        Item& item = _items[i];
        if (!item.tween || !item.tween->_started) continue;
        Tween& t = *item.tween;
        // Cleared so that a later forward pass can seek this child again instead of stopping at
        // its completed state.
        t._complete = false;
        t._currentLoop = 0;
        // Clamping holds a child at its start once the position is before it: an item at 1 with
        // duration 2 and no delay gets 1.5 at position 2.5 and 0 at position 0.4.
        t.RenderLoop(0, std::clamp(position - item.at - t._delay, 0.0f, t._duration));
    }
}

// One child with a lost target makes the whole sequence count as dead, and Update then kills it.
// An empty sequence counts as alive.
bool Sequence::TargetAlive() const {
    for (const auto& i : _items)
        if (i.tween && !i.tween->TargetAlive()) return false;
    return true;
}

// Matching through a child means that killing by that child's target stops the whole sequence.
bool Sequence::MatchesTarget(const void* target) const {
    if (Tween::MatchesTarget(target)) return true;
    for (const auto& i : _items)
        if (i.tween && i.tween->MatchesTarget(target)) return true;
    return false;
}

void Sequence::Rewind() {
    Tween::Rewind();
    // Below any valid position, so the next render counts as forward even at 0.
    _lastPos = -1;
    for (auto& i : _items) {
        i.fired = false;
        if (i.tween) i.tween->Rewind();
    }
}

// Makes the children playable for the next loop. Unlike Rewind it leaves _started set, so Begin is
// not run again for children that have already begun.
void Sequence::ResetForLoop() {
    _lastPos = -1;
    for (auto& i : _items) {
        i.fired = false;
        if (i.tween) {
            i.tween->_complete = false;
            i.tween->_currentLoop = 0;
            i.tween->ResetForLoop();
        }
    }
}

// ---- manager ----

TweenManager& TweenManager::Instance() {
    static TweenManager m;
    return m;
}

double TweenManager::Now() { return Time::FrameTime(); }

std::unique_ptr<Tween> TweenManager::Take(Tween& t) {
    for (auto& p : _tweens) {
        if (p.get() == &t) return std::move(p); // leaves a null slot, swept after the update
    }
    return nullptr;
}

int TweenManager::Kill(const void* target, bool complete) {
    int n = 0;
    // Goes by index and reads the size each time, because completion callbacks may create tweens
    // and make the vector grow.
    for (size_t i = 0; i < _tweens.size(); ++i) {
        Tween* t = _tweens[i].get();
        if (t && t->IsActive() && t->MatchesTarget(target)) {
            t->Kill(complete);
            ++n;
        }
    }
    return n;
}

// Drops the tweens at once, without rendering their ends or calling completion callbacks.
void TweenManager::KillAll() { _tweens.clear(); }

// A sequence counts as one, since its children are no longer in this list.
size_t TweenManager::ActiveCount() const {
    return static_cast<size_t>(std::count_if(_tweens.begin(), _tweens.end(), [](const auto& t) { return t && t->IsActive(); }));
}

void TweenManager::Update() {
    const double now = Now();
    const size_t n = _tweens.size(); // tweens made by callbacks start with the next update
    // The second size check ends the loop if a callback has emptied the list.
    for (size_t i = 0; i < n && i < _tweens.size(); ++i) {
        Tween* t = _tweens[i].get();
        if (!t || !t->IsActive()) continue;
        // Checked before seeking, so a tween whose target is gone stops without a completion
        // callback.
        if (!t->TargetAlive()) {
            t->_killed = true;
            continue;
        }
        t->Seek(now - t->_startTime);
    }
    // A tween kept for reuse stays while its target lives.
    std::erase_if(_tweens, [](const auto& t) {
        // Drops the empty slots left by Take, and finished or killed tweens unless they are kept
        // for reuse.
        return !t || (!t->IsActive() && (t->_autoKill || !t->TargetAlive()));
    });
}

// ---- makers ----

namespace Tweens {

namespace {
// Holds a reference that is asked anew at each call instead of a raw pointer, so the tween notices
// when the node is gone.
std::function<bool()> AliveNode(Node* node) {
    NodeRef ref(node);
    return [ref] { return ref.Get() != nullptr; };
}

template <class C>
std::function<bool()> AliveComponent(C* c) {
    ComponentRef<C> ref(c);
    return [ref] { return ref.Get() != nullptr; };
}

// Shared by the tweens of a whole vector. Getter and setter look the node up each time; without it
// the getter gives zero and the setter does nothing.
Tween& NodeVector(Node* node, Vec3 to, float duration, Vec3 (Node::*get)() const, void (Node::*set)(Vec3)) {
    NodeRef ref(node);
    auto& t = TweenManager::Instance().Make<VectorTween>(
        [ref, get]() { Node* n = ref.Get(); return n ? (n->*get)() : Vec3{}; },
        [ref, set](Vec3 v) { if (Node* n = ref.Get()) (n->*set)(v); }, to, duration, AliveNode(node));
    t.SetTarget(node).SetTargetNode(node);
    return t;
}

Tween& NodeFloat(Node* node, float to, float duration, std::function<float(Node&)> get,
                 std::function<void(Node&, float)> set) {
    NodeRef ref(node);
    auto& t = TweenManager::Instance().Make<FloatTween>(
        [ref, get]() { Node* n = ref.Get(); return n ? get(*n) : 0.0f; },
        [ref, set](float v) { if (Node* n = ref.Get()) set(*n, v); }, to, duration, AliveNode(node));
    t.SetTarget(node).SetTargetNode(node);
    return t;
}

template <class C>
Tween& ComponentFloat(C* c, float to, float duration, float (C::*get)() const, void (C::*set)(float)) {
    ComponentRef<C> ref(c);
    auto& t = TweenManager::Instance().Make<FloatTween>(
        [ref, get]() { C* x = ref.Get(); return x ? (x->*get)() : 0.0f; },
        [ref, set](float v) { if (C* x = ref.Get()) (x->*set)(v); }, to, duration, AliveComponent(c));
    // The component is the target and its node is recorded as well, so KillTweens finds the tween
    // by either.
    t.SetTarget(c).SetTargetNode(c ? c->GetNode() : nullptr);
    return t;
}
} // namespace

Tween& Move(Node* node, Vec3 to, float duration) {
    return NodeVector(node, to, duration, &Node::LocalPosition, &Node::SetLocalPosition);
}

Tween& MoveX(Node* node, float x, float duration) {
    return NodeFloat(node, x, duration, [](Node& n) { return n.LocalPosition().x; },
                     [](Node& n, float v) { auto p = n.LocalPosition(); p.x = v; n.SetLocalPosition(p); });
}

Tween& MoveY(Node* node, float y, float duration) {
    return NodeFloat(node, y, duration, [](Node& n) { return n.LocalPosition().y; },
                     [](Node& n, float v) { auto p = n.LocalPosition(); p.y = v; n.SetLocalPosition(p); });
}

Tween& Scale(Node* node, Vec3 to, float duration) {
    return NodeVector(node, to, duration, &Node::LocalScale, &Node::SetLocalScale);
}

Tween& Scale(Node* node, float to, float duration) { return Scale(node, Vec3{to, to, to}, duration); }

Tween& Rotate(Node* node, float zDegrees, float duration) {
    return NodeFloat(node, zDegrees, duration, [](Node& n) { return n.LocalRotation(); },
                     [](Node& n, float v) { n.SetLocalRotation(v); });
}

Tween& Size(Node* node, Vec2 to, float duration) {
    NodeRef ref(node);
    // The size travels in the x and y of a Vec3, with z held at 0, so that VectorTween can be
    // used.
    auto& t = TweenManager::Instance().Make<VectorTween>(
        [ref]() { Node* n = ref.Get(); return n ? Vec3{n->Size().x, n->Size().y, 0} : Vec3{}; },
        [ref](Vec3 v) { if (Node* n = ref.Get()) n->SetSize({v.x, v.y}); }, Vec3{to.x, to.y, 0}, duration,
        AliveNode(node));
    t.SetTarget(node).SetTargetNode(node);
    return t;
}

Tween& Fade(Image* image, float alpha, float duration) {
    return ComponentFloat<Graphic>(image, alpha, duration, &Graphic::Alpha, &Graphic::SetAlpha);
}

Tween& Fade(Text* text, float alpha, float duration) {
    return ComponentFloat<Graphic>(text, alpha, duration, &Graphic::Alpha, &Graphic::SetAlpha);
}

Tween& Fade(CanvasGroup* group, float alpha, float duration) {
    return ComponentFloat<CanvasGroup>(group, alpha, duration, &CanvasGroup::Alpha, &CanvasGroup::SetAlpha);
}

Tween& FillAmount(Image* image, float to, float duration) {
    return ComponentFloat<Image>(image, to, duration, &Image::FillAmount, &Image::SetFillAmount);
}

// Passes no liveness check and sets no target. Whatever get and set refer to must outlive the
// tween, and KillTweens finds it only after a target has been set on it.
Tween& To(FloatTween::Getter get, FloatTween::Setter set, float to, float duration) {
    return TweenManager::Instance().Make<FloatTween>(std::move(get), std::move(set), to, duration, nullptr);
}

Sequence& MakeSequence() { return TweenManager::Instance().Make<Sequence>(); }

} // namespace Tweens

// Returns how many active tweens matched. A sequence counts as one.
int KillTweens(const void* target, bool complete) { return TweenManager::Instance().Kill(target, complete); }

} // namespace Quorlin::Platform

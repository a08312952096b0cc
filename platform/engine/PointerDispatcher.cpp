/*
 * Turns finger events from TouchInput into calls on Selectable controls. Down resolves the control
 * once and stores it in _captured by finger id; Move and Up look it up there, so a control keeps
 * its finger even when the finger slides off it. Attach must run before events arrive, and Detach
 * drops captures without delivering a PointerUp.
 */
#include "platform/engine/PointerDispatcher.h"

#include <algorithm>

#include "platform/engine/CanvasGroup.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"

namespace Quorlin::Platform {

PointerDispatcher& PointerDispatcher::Instance() {
    static PointerDispatcher d;
    return d;
}

void PointerDispatcher::Attach() {
    // A non-zero _down marks the dispatcher as attached, so a second Attach cannot register the
    // handlers twice.
    if (_down) return;
    auto& in = TouchInput::Instance();
    _down = in.AddFingerDownHandler([this](const Finger& f) { Down(f); });
    _move = in.AddFingerMoveHandler([this](const Finger& f) { Move(f); });
    _up = in.AddFingerUpHandler([this](const Finger& f) { Up(f); });
}

void PointerDispatcher::Detach() {
    auto& in = TouchInput::Instance();
    for (auto id : {_down, _move, _up})
        if (id) in.RemoveHandler(id);
    _down = _move = _up = 0;
    _captured.clear();
}

Graphic* PointerDispatcher::Raycast(Vec2 screen) {
    // Kept between calls: a finger down costs no allocation.
    static std::vector<const Node*> stack;
    Graphic* top = nullptr;
    for (Scene* s : Engine::LoadedScenesInOrder()) {
        if (s == nullptr) continue;
        for (size_t i = 0; i < s->RootCount(); ++i) {
            s->RootAt(i)->ForEachComponentInChildren(false, stack, [&](Component* c) {
                auto* g = dynamic_cast<Graphic*>(c);
                if (g == nullptr || !g->RaycastTarget() || !g->IsActiveAndEnabled()) return;
                if (!CanvasGroup::RaycastsAllowed(g->GetNode())) return;
                // No early exit on a hit: parents are visited before children and siblings in
                // order, so the last hit is the topmost. If a panel and then its child both
                // contain the point, the child wins.
                if (g->HitTest(screen)) top = g;
            });
        }
    }
    return top;
}

Selectable* PointerDispatcher::SelectableAt(Vec2 screen) {
    Graphic* g = Raycast(screen);
    if (!g) return nullptr;
    for (Node* n = g->GetNode(); n; n = n->Parent()) {
        // A disabled Selectable is passed over and the search goes on upwards, whereas a miss on
        // the shape below ends it with null.
        if (auto* s = n->GetComponent<Selectable>(); s && s->Enabled()) {
            // A control whose own shape is another graphic only takes touches on that shape.
            Graphic* shape = s->TargetGraphic();
            if (shape && shape != g && !shape->HitTest(screen)) return nullptr;
            return s;
        }
    }
    return nullptr;
}

void PointerDispatcher::Down(const Finger& f) {
    Selectable* s = SelectableAt(f.screenPosition);
    // A non-interactive control still blocks what lies beneath it; with nothing captured, this
    // finger's later moves and lift are ignored.
    if (!s || !s->IsInteractive()) return;
    auto it = FindCaptured(f.id);
    if (it != _captured.end()) it->second = s;
    else _captured.emplace_back(f.id, s);
    s->PointerDown(f.id, f.screenPosition);
}

std::vector<std::pair<int, ComponentRef<Selectable>>>::iterator PointerDispatcher::FindCaptured(int finger) {
    return std::find_if(_captured.begin(), _captured.end(), [finger](const auto& e) { return e.first == finger; });
}

void PointerDispatcher::Move(const Finger& f) {
    auto it = FindCaptured(f.id);
    if (it == _captured.end()) return;
    if (Selectable* s = it->second.Get()) s->PointerMove(f.id, f.screenPosition);
}

void PointerDispatcher::Up(const Finger& f) {
    auto it = FindCaptured(f.id);
    if (it == _captured.end()) return;
    // Copied and erased before PointerUp, since the control's reaction may change _captured and
    // invalidate the iterator.
    ComponentRef<Selectable> ref = it->second;
    _captured.erase(it);
    if (Selectable* s = ref.Get()) s->PointerUp(f.id, f.screenPosition, SelectableAt(f.screenPosition) == s);
}

} // namespace Quorlin::Platform

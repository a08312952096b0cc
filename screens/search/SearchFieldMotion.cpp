/*
 * Animates a search bar between its shut and open states by tweening the scale, position and size
 * of its nodes. SetParts has to run first, since the motions work on the nodes and the two places
 * it stores. Open and Close each stop the running tweens and set the flags, then start two motions
 * side by side: SwapButtons for the buttons and Slide for the field, whose end marks the bar
 * settled and runs the caller's callback.
 */
#include "screens/search/SearchFieldMotion.h"

#include "platform/engine/Tween.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;

void SearchFieldMotion::SetParts(Parts parts, Place shown, Place hidden) {
    _parts = std::move(parts);
    _shown = shown;
    _hidden = hidden;
}

void SearchFieldMotion::Stop() {
    for (P::Node* n : {_parts.searchButton.Get(), _parts.closeButton.Get(), _parts.field.Get()})
        if (n) P::KillTweens(n);
}

void SearchFieldMotion::Shut() {
    Stop();
    _open = false;
    _settled = true;
    if (P::Node* b = _parts.searchButton.Get()) {
        b->SetLocalScale({1, 1, 1});
        b->SetActive(true);
    }
    if (P::Node* c = _parts.closeButton.Get()) c->SetActive(false);
    if (P::Node* f = _parts.field.Get()) {
        f->SetLocalPosition({_hidden.x, f->LocalPosition().y, 0});
        f->SetSize({_hidden.widthOffset, kFieldHeight});
        f->SetActive(false);
    }
}

void SearchFieldMotion::SwapButtons(P::Node* from, P::Node* to) {
    if (!from || !to) return;
    from->SetLocalScale({1, 1, 1});
    from->SetActive(true);
    to->SetActive(false);
    P::NodeRef fromRef(from), toRef(to);
    // Shrinking, swapping and growing run in turn and take 0.113 + 0.113 = 0.226 seconds. That is
    // just under the field's 0.24, so the buttons are done by the time the slide reports its end.
    auto& shrink = P::Tweens::Scale(from, kShrunkScale, kButtonSeconds).SetEase(P::Ease::InQuad);
    auto& sequence = P::Tweens::MakeSequence();
    sequence.Append(shrink);
    sequence.AppendCallback([fromRef, toRef] {
        if (P::Node* f = fromRef.Get()) f->SetActive(false);
        if (P::Node* t = toRef.Get()) {
            t->SetLocalScale({kShrunkScale, kShrunkScale, 1});
            t->SetActive(true);
        }
    });
    auto& grow = P::Tweens::Scale(to, 1.0f, kButtonSeconds).SetEase(P::Ease::InQuad);
    sequence.Append(grow);
}

void SearchFieldMotion::Slide(Place from, Place to, std::function<void()> done) {
    P::Node* field = _parts.field.Get();
    // Without a field there is nothing to wait for, so `done` runs before Slide returns; whatever
    // it reads must be ready before the call.
    if (!field) {
        if (done) done();
        return;
    }
    field->SetActive(true);
    field->SetLocalPosition({from.x, field->LocalPosition().y, 0});
    field->SetSize({from.widthOffset, kFieldHeight});
    P::Tweens::MoveX(field, to.x, kFieldSeconds).SetEase(P::Ease::InOutQuad);
    // Both tweens last equally long, so the completion of this one stands for the whole slide.
    P::Tweens::Size(field, {to.widthOffset, kFieldHeight}, kFieldSeconds)
        .SetEase(P::Ease::InOutQuad)
        .OnComplete(std::move(done));
}

void SearchFieldMotion::Open(std::function<void()> opened) {
    Stop();
    _open = true;
    _settled = false;
    SwapButtons(_parts.searchButton.Get(), _parts.closeButton.Get());
    Slide(_hidden, _shown, [this, opened = std::move(opened)] {
        _settled = true;
        if (opened) opened();
    });
}

void SearchFieldMotion::Close(std::function<void()> closed) {
    Stop();
    _open = false;
    _settled = false;
    SwapButtons(_parts.closeButton.Get(), _parts.searchButton.Get());
    P::NodeRef field = _parts.field;
    Slide(_shown, _hidden, [this, field, closed = std::move(closed)] {
        _settled = true;
        if (P::Node* f = field.Get()) f->SetActive(false);
        if (closed) closed();
    });
}

} // namespace Korvo::Game

/*
 * Each state's DidEnter switches the lane's shared nodes on or off to produce one look. Because
 * the states work on the same nodes, a state sets the track and glow itself instead of relying on
 * what the previous one left. The flash is the exception: the held-hold state starts it, and the
 * valid and invalid touch states put it out when they follow that state.
 */
#include "playroom/view/lanes/KeyState.h"

#include "platform/engine/Animator.h"

namespace Korvo::Game::StateMachines {

using Quorlin::Platform::Node;

KeyState::KeyState(Node* keyNode, Node* trackNode, Node* fingerEffectNode, Node* flashRotationNode)
    : _keyNode(keyNode), _trackNode(trackNode), _fingerEffectNode(fingerEffectNode),
      _flashRotationNode(flashRotationNode) {}

bool KeyState::IsValidNextState(std::type_index) const {
    return true;
}

void KeyState::DidEnter(KeyState*) {}

void KeyState::Show(Node* node) {
    if (node && !node->ActiveSelf()) node->SetActive(true);
}

void KeyState::Hide(Node* node) {
    if (node && node->ActiveSelf()) node->SetActive(false);
}

void KeyState::HideFlashIfLeavingLineHit(const KeyState* previous) const {
    // The cast of a null pointer gives null, so a first entry with no previous state returns here
    // too.
    if (!dynamic_cast<const TouchingLineHitKeyState*>(previous)) return;
    Hide(FlashRotationEffectNode());
}

void IdleKeyState::DidEnter(KeyState*) {
    Hide(TrackNode());
    Hide(FingerEffectNode());
}

void TouchingValidKeyState::DidEnter(KeyState* previous) {
    Show(TrackNode());
    Show(FingerEffectNode());
    HideFlashIfLeavingLineHit(previous);
}

bool TouchingLineHitKeyState::IsValidNextState(std::type_index stateClass) const {
    // Entering this same state again is allowed, which is what happens while a hold goes on.
    return stateClass != std::type_index(typeid(TouchingSingleHitKeyState));
}

void TouchingLineHitKeyState::DidEnter(KeyState* previous) {
    Show(TrackNode());
    Hide(FingerEffectNode());
    // Still holding: the flash is already running and must not be started over.
    if (dynamic_cast<const TouchingLineHitKeyState*>(previous)) return;
    Node* flash = FlashRotationEffectNode();
    Show(flash);
    if (flash) {
        if (auto* animator = flash->GetComponent<Quorlin::Platform::Animator>()) animator->SetEnabled(true);
    }
}

// No flash check is needed for a held hold, since TouchingLineHitKeyState refuses this state as
// its successor.
void TouchingSingleHitKeyState::DidEnter(KeyState*) {
    Show(TrackNode());
    Hide(FingerEffectNode());
}

void TouchingInvalidKeyState::DidEnter(KeyState* previous) {
    Show(TrackNode());
    Hide(FingerEffectNode());
    HideFlashIfLeavingLineHit(previous);
}

} // namespace Korvo::Game::StateMachines

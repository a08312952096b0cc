#pragma once
// What one lane shows at the bottom of the stage: lit track, finger glow and the rotating flash
// of a held hold. The states only show what hit detection left in the lane's touch record; they
// hold no game logic of their own.
//
// Each state refers to the lane's nodes weakly: a state never keeps a node alive, and once a node
// is gone its accessor answers null and the state leaves it alone.
#include <typeindex>

#include "platform/engine/Node.h"

namespace Korvo::Game::StateMachines {

class KeyState {
public:
    KeyState(Quorlin::Platform::Node* keyNode, Quorlin::Platform::Node* trackNode,
             Quorlin::Platform::Node* fingerEffectNode, Quorlin::Platform::Node* flashRotationNode);
    virtual ~KeyState() = default;
    KeyState(const KeyState&) = delete;
    KeyState& operator=(const KeyState&) = delete;

    Quorlin::Platform::Node* KeyNode() const { return _keyNode.Get(); }
    Quorlin::Platform::Node* TrackNode() const { return _trackNode.Get(); }
    Quorlin::Platform::Node* FingerEffectNode() const { return _fingerEffectNode.Get(); }
    Quorlin::Platform::Node* FlashRotationEffectNode() const { return _flashRotationNode.Get(); }

    // A state may refuse to be left for a state of class `stateClass`.
    virtual bool IsValidNextState(std::type_index stateClass) const;
    // Runs before the machine makes this state current; `previous` is the state being left (null
    // on the first entry, this state itself on a re-entry).
    virtual void DidEnter(KeyState* previous);

protected:
    // Active flags are only written when they differ, so re-entering a state never restarts
    // anything that starts on activation.
    static void Show(Quorlin::Platform::Node* node);
    static void Hide(Quorlin::Platform::Node* node);
    // Leaving a held hold: the flash goes off, but only when it is actually shown.
    void HideFlashIfLeavingLineHit(const KeyState* previous) const;

private:
    Quorlin::Platform::NodeRef _keyNode; // the lane's key; no state changes it
    Quorlin::Platform::NodeRef _trackNode;
    Quorlin::Platform::NodeRef _fingerEffectNode;
    Quorlin::Platform::NodeRef _flashRotationNode;
};

// No finger on the lane: track and glow off. The flash is left as it is; only the valid and
// invalid touch states put it out.
class IdleKeyState : public KeyState {
public:
    using KeyState::KeyState;
    void DidEnter(KeyState* previous) override;
};

// A finger is down and has struck nothing yet: track lit, glow shown.
class TouchingValidKeyState : public KeyState {
public:
    using KeyState::KeyState;
    void DidEnter(KeyState* previous) override;
};

// A hold is being held: track lit, no glow, the flash plays. Refuses the struck-tap look, which
// must never replace the flash of a hold still held.
class TouchingLineHitKeyState : public KeyState {
public:
    using KeyState::KeyState;
    bool IsValidNextState(std::type_index stateClass) const override;
    void DidEnter(KeyState* previous) override;
};

// The frame a tap is struck: track lit, no glow.
class TouchingSingleHitKeyState : public KeyState {
public:
    using KeyState::KeyState;
    void DidEnter(KeyState* previous) override;
};

// A touch that can strike nothing more (struck a tap, expired, or came late): track lit, no glow.
class TouchingInvalidKeyState : public KeyState {
public:
    using KeyState::KeyState;
    void DidEnter(KeyState* previous) override;
};

} // namespace Korvo::Game::StateMachines

#pragma once
// The HUD components and lane effect animators the play room controller feeds, found once when
// the room is set up. Every handle is weak: a node the layout lacks (or that has gone) is simply
// not fed.
#include <array>

#include "platform/engine/Animator.h"
#include "platform/engine/Component.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/Node.h"

namespace Korvo::Game {

namespace PlayRoom {
class HitErrorBar;
class PlayRoomHealth;
class PlayRoomResultNodes;
class PlayRoomStartPanel;
class PlayRoomTime;
} // namespace PlayRoom

struct PlayRoomHudLinks {
    static constexpr int kLanes = 4;
    template <class T> using Ref = Quorlin::Platform::ComponentRef<T>;

    Ref<PlayRoom::PlayRoomTime> progress;         // "Stage/Time"
    Ref<PlayRoom::PlayRoomHealth> health;         // "Stage/BasicBgUI/Health"
    Ref<PlayRoom::PlayRoomResultNodes> results;   // "Stage/ResultNodes"
    Ref<Quorlin::Platform::Text> score;           // "Stage/BasicBgUI/Score/ScoreNumLabel"
    Ref<PlayRoom::PlayRoomStartPanel> startPanel; // "StartPanel"
    Ref<PlayRoom::HitErrorBar> hitError;          // "Stage/HitErrorBar", only when switched on
    // Per lane, under "Stage/BasicBgUI": "SpreadEffect"n, "HitEffect"n, "FlashRotationEffect"n.
    std::array<Ref<Quorlin::Platform::Animator>, kLanes> spreadEffects, hitEffects;
    std::array<Quorlin::Platform::NodeRef, kLanes> flashEffects;

    // `root` is the play room's root node.
    void Find(Quorlin::Platform::Node* root);
};

} // namespace Korvo::Game

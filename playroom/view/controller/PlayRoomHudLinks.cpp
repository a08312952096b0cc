/*
 * Resolves the play room's HUD by node path, starting from the root node, and stores what it finds
 * in the weak handles of PlayRoomHudLinks. Find overwrites every handle, so a second call rebinds
 * them all to the new root. A null root is allowed and leaves each handle empty.
 */
#include "playroom/view/controller/PlayRoomHudLinks.h"

#include <string>

#include "playroom/view/hud/HitErrorBar.h"
#include "playroom/view/hud/PlayRoomHealth.h"
#include "playroom/view/hud/PlayRoomResultNodes.h"
#include "playroom/view/hud/PlayRoomStartPanel.h"
#include "playroom/view/hud/PlayRoomTime.h"

namespace Korvo::Game {

using Quorlin::Platform::Node;

namespace {
// Gives null for a missing root, node or component alike, so one lookup that fails does not stop
// the others.
template <class T> T* ComponentAt(Node* root, const char* path) {
    Node* node = root != nullptr ? root->FindPath(path) : nullptr;
    return node != nullptr ? node->GetComponent<T>() : nullptr;
}
} // namespace

void PlayRoomHudLinks::Find(Node* root) {
    progress = ComponentAt<PlayRoom::PlayRoomTime>(root, "Stage/Time");
    health = ComponentAt<PlayRoom::PlayRoomHealth>(root, "Stage/BasicBgUI/Health");
    results = ComponentAt<PlayRoom::PlayRoomResultNodes>(root, "Stage/ResultNodes");
    score = ComponentAt<Quorlin::Platform::Text>(root, "Stage/BasicBgUI/Score/ScoreNumLabel");
    startPanel = ComponentAt<PlayRoom::PlayRoomStartPanel>(root, "StartPanel");
    hitError = ComponentAt<PlayRoom::HitErrorBar>(root, "Stage/HitErrorBar");
    Node* bg = root != nullptr ? root->FindPath("Stage/BasicBgUI") : nullptr;
    // Lanes count from 0 in the arrays but from 1 in the node names: lane 0 takes "SpreadEffect1",
    // lane 3 "SpreadEffect4".
    for (int lane = 0; lane < kLanes; ++lane) {
        const std::string n = std::to_string(lane + 1);
        auto animator = [&](const std::string& name) -> Quorlin::Platform::Animator* {
            Node* node = bg != nullptr ? bg->Find(name) : nullptr;
            return node != nullptr ? node->GetComponent<Quorlin::Platform::Animator>() : nullptr;
        };
        spreadEffects[lane] = animator("SpreadEffect" + n);
        hitEffects[lane] = animator("HitEffect" + n);
        flashEffects[lane] = bg != nullptr ? bg->Find("FlashRotationEffect" + n) : nullptr;
    }
}

} // namespace Korvo::Game

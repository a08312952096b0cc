#pragma once
// The lane nodes of the play room ("Stage"/"BasicBgUI" with KeyBoard, StageTrack/Track, Drum,
// FlashRotationEffect, HitEffect and SpreadEffect per lane), built in code on the engine's
// virtual 60 fps clock, with track, glow and flash starting hidden as the layout has them.
#include <string>

#include "platform/engine/Animator.h"
#include "platform/engine/Node.h"
#include "tests/platform/engine/EngineTestSupport.h"

namespace Korvo::Game::Testing {

using Quorlin::Platform::Animator;
using Quorlin::Platform::AnimatorController;
using Quorlin::Platform::Node;

// "Idle" until "Play"/"PlayExplosion"/"PlayDualPressure" (a looping "Playing"), back on "Stop".
inline std::shared_ptr<const AnimatorController> EffectController() {
    return AnimatorController::Parse(nlohmann::json::parse(R"({
        "defaultState": "Idle",
        "states": [ {"name": "Idle"},
                    {"name": "Playing", "clip": {"duration": 1, "loop": true, "tracks": []}} ],
        "transitions": [ {"from": "*", "trigger": "Play", "to": "Playing"},
                         {"from": "*", "trigger": "PlayExplosion", "to": "Playing"},
                         {"from": "*", "trigger": "PlayDualPressure", "to": "Playing"},
                         {"from": "*", "trigger": "Stop", "to": "Idle"} ] })"));
}

class LaneNodesTest : public Quorlin::Platform::Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Node* stage = Node::Create("Stage");
        bg = Node::Create("BasicBgUI", stage);
        Node* stageTrack = Node::Create("StageTrack", bg);
        for (int n = 1; n <= 4; ++n) {
            const std::string s = std::to_string(n);
            Node::Create("KeyBoard" + s, bg);
            Node::Create("Track" + s, stageTrack)->SetActive(false);
            Node::Create("Drum" + s, bg)->SetActive(false);
            Node* flash = Node::Create("FlashRotationEffect" + s, bg);
            flash->AddComponent<Animator>()->SetController(EffectController());
            flash->SetActive(false);
            for (const char* effect : {"HitEffect", "SpreadEffect"}) {
                Node::Create(effect + s, bg)->AddComponent<Animator>()->SetController(EffectController());
            }
        }
    }
    Node* Lane(const char* prefix, int lane) const {
        const std::string name = prefix + std::to_string(lane + 1);
        return std::string(prefix) == "Track" ? bg->FindPath("StageTrack/" + name) : bg->Find(name);
    }
    bool Shown(const char* prefix, int lane) const { return Lane(prefix, lane)->ActiveSelf(); }
    Animator* AnimatorOf(const char* prefix, int lane) const { return Lane(prefix, lane)->GetComponent<Animator>(); }

    Node* bg = nullptr;
};

} // namespace Korvo::Game::Testing

#pragma once
// Animation players driven by named triggers ("Play", "Stop", ...). A controller (data, see
// docs/engine.md) has states, each optionally playing a clip, and transitions "on trigger T
// from state A (or any state) go to state B". A trigger takes effect at once: the matching
// transition enters its state and the clip's first keys are applied in the same call; a
// trigger that matches no transition from the current state is dropped. Clips run on the
// frame clock; at their end they loop, or hand over to the state's `next`, or hold their last
// keys.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Node.h"

namespace Quorlin::Platform {

enum class AnimProperty { Active, Position, Scale, Rotation, Alpha, Sprite };

struct AnimationKey {
    float time = 0;
    std::vector<float> values; // active: 1 value (0/1); position/scale: 3; rotation/alpha: 1
    std::string sprite;
};

struct AnimationTrack {
    std::string path; // node under the animator's node, "" for the node itself
    AnimProperty property = AnimProperty::Active;
    std::vector<AnimationKey> keys; // ascending time
};

struct AnimationClip {
    float duration = 0;
    bool loop = false;
    std::vector<AnimationTrack> tracks;
};

struct AnimatorState {
    std::string name;
    bool hasClip = false;
    AnimationClip clip;
    std::string next; // state entered when a non-looping clip ends ("" = stay)
};

struct AnimatorTransition {
    std::string from; // "*" = any state
    std::string trigger;
    std::string to;
};

struct AnimatorController {
    std::string defaultState;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;

    const AnimatorState* Find(const std::string& name) const;
    // Throws LayoutError on a malformed controller.
    static std::shared_ptr<const AnimatorController> Parse(const nlohmann::json& j);
};

class Animator : public Component {
public:
    void SetController(std::shared_ptr<const AnimatorController> controller);
    void SetTrigger(const std::string& trigger);
    const std::string& CurrentState() const { return _state; }
    // Seconds into the current state's clip.
    float StateTime() const;
    void Load(const LayoutFields& f) override;

protected:
    void OnEnable() override;
    void Update() override;

private:
    void Enter(const std::string& state);
    void Sample(const AnimationClip& clip, float t);
    std::shared_ptr<const AnimatorController> _controller;
    std::string _state;
    double _stateStart = 0;
    bool _entered = false;
};

} // namespace Quorlin::Platform

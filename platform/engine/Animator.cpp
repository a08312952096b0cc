/*
 * Parses animator controllers from JSON and plays them on a node tree. Parse builds a shared,
 * read-only controller and rejects references to unknown states up front. At run time Enter
 * switches the state and notes its start on the frame clock, Update turns the elapsed time into a
 * position in the clip, and Sample writes the track values to the nodes. A state is left through
 * SetTrigger or its `next`, or when SetController or OnEnable starts over.
 */
#include "platform/engine/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"
#include "platform/engine/AssetPath.h"
#include "platform/engine/CanvasGroup.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/Layout.h"

namespace Quorlin::Platform {

using nlohmann::json;

// With duplicate names the first state wins. The pointer is good only while the controller lives.
const AnimatorState* AnimatorController::Find(const std::string& name) const {
    for (const auto& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

namespace {
AnimProperty ParseProperty(const std::string& p) {
    if (p == "active") return AnimProperty::Active;
    if (p == "position") return AnimProperty::Position;
    if (p == "scale") return AnimProperty::Scale;
    if (p == "rotation") return AnimProperty::Rotation;
    if (p == "alpha") return AnimProperty::Alpha;
    if (p == "sprite") return AnimProperty::Sprite;
    throw LayoutError("unknown animated property " + p);
}

float Num(const json& v) {
    // Booleans count as 1 and 0, so an "active" key may read [0.5, true].
    if (v.is_boolean()) return v.get<bool>() ? 1.0f : 0.0f;
    if (!v.is_number() || !std::isfinite(v.get<double>())) throw LayoutError("animation key value must be a number");
    return v.get<float>();
}

AnimationClip ParseClip(const json& j) {
    if (!j.is_object()) throw LayoutError("a clip must be an object");
    AnimationClip clip;
    // A missing or negative duration becomes 0, and such a clip is at its end as soon as its state
    // is entered.
    clip.duration = std::max(0.0f, j.contains("duration") ? Num(j["duration"]) : 0.0f);
    clip.loop = j.value("loop", false);
    const json tracks = j.value("tracks", json::array());
    if (!tracks.is_array()) throw LayoutError("clip tracks must be an array");
    for (const auto& t : tracks) {
        if (!t.is_object() || !t.contains("property") || !t["property"].is_string())
            throw LayoutError("a track needs a property");
        AnimationTrack track;
        track.path = t.value("path", std::string());
        track.property = ParseProperty(t["property"].get<std::string>());
        const json keys = t.value("keys", json::array());
        if (!keys.is_array()) throw LayoutError("track keys must be an array");
        for (const auto& k : keys) {
            if (!k.is_array() || k.size() < 2) throw LayoutError("a key is [time, value...]");
            AnimationKey key;
            key.time = std::max(0.0f, Num(k[0]));
            if (track.property == AnimProperty::Sprite) {
                if (!k[1].is_string()) throw LayoutError("a sprite key is [time, \"name\"]");
                key.sprite = k[1].get<std::string>();
                if (!key.sprite.empty() && !IsSafeAssetName(key.sprite)) throw LayoutError("unsafe sprite name");
            } else if (k[1].is_array()) {
                for (const auto& v : k[1]) key.values.push_back(Num(v));
            } else {
                // [0.5, 10, 20] and [0.5, [10, 20]] mean the same key: time 0.5 with the values 10
                // and 20.
                for (size_t i = 1; i < k.size(); ++i) key.values.push_back(Num(k[i]));
            }
            // Position and scale need at least x and y. The values are then filled up to three, so
            // Sample can read indexes 0 to 2 unchecked; a missing z becomes 0, or 1 for a scale.
            const size_t need = (track.property == AnimProperty::Position || track.property == AnimProperty::Scale) ? 2 : 1;
            if (track.property != AnimProperty::Sprite && key.values.size() < need)
                throw LayoutError("animation key has too few values");
            while (key.values.size() < 3) key.values.push_back(track.property == AnimProperty::Scale ? 1.0f : 0.0f);
            track.keys.push_back(std::move(key));
        }
        // Sample relies on ascending times. The sort is stable so that two keys at one time make a
        // jump in document order: with [1, 0] and [1, 5] the track runs towards 0 and switches to
        // 5 at time 1.
        std::stable_sort(track.keys.begin(), track.keys.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
        clip.tracks.push_back(std::move(track));
    }
    return clip;
}
} // namespace

std::shared_ptr<const AnimatorController> AnimatorController::Parse(const json& j) {
    if (!j.is_object()) throw LayoutError("an animator controller must be an object");
    auto c = std::make_shared<AnimatorController>();
    const json states = j.value("states", json::array());
    if (!states.is_array()) throw LayoutError("animator states must be an array");
    for (const auto& s : states) {
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) throw LayoutError("a state needs a name");
        AnimatorState st;
        st.name = s["name"].get<std::string>();
        // A state without a clip is allowed: it animates nothing, and Update stays in it until a
        // trigger leads out, even if `next` is set.
        if (s.contains("clip") && !s["clip"].is_null()) {
            st.hasClip = true;
            st.clip = ParseClip(s["clip"]);
        }
        if (s.contains("next") && s["next"].is_string()) st.next = s["next"].get<std::string>();
        c->states.push_back(std::move(st));
    }
    const json transitions = j.value("transitions", json::array());
    if (!transitions.is_array()) throw LayoutError("animator transitions must be an array");
    for (const auto& t : transitions) {
        if (!t.is_object() || !t.contains("trigger") || !t.contains("to") || !t["trigger"].is_string() ||
            !t["to"].is_string())
            throw LayoutError("a transition needs trigger and to");
        AnimatorTransition tr{t.value("from", std::string("*")), t["trigger"].get<std::string>(), t["to"].get<std::string>()};
        // All states have been read by now, so a transition may name one from anywhere in the
        // list.
        if (!c->Find(tr.to)) throw LayoutError("transition to unknown state " + tr.to);
        c->transitions.push_back(std::move(tr));
    }
    // Checked after the loop over the states, because a state may hand over to one that is listed
    // later.
    for (const auto& s : c->states)
        if (!s.next.empty() && !c->Find(s.next)) throw LayoutError("state " + s.name + " hands over to unknown " + s.next);
    // Falls back to the first state listed. A controller without states keeps an empty name, which
    // passes the check.
    c->defaultState = j.value("defaultState", c->states.empty() ? std::string() : c->states.front().name);
    if (!c->defaultState.empty() && !c->Find(c->defaultState)) throw LayoutError("unknown default state");
    return c;
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    _controller = std::move(controller);
    // On an inactive animator this stays false and Update does nothing until OnEnable enters the
    // default state.
    _entered = false;
    if (_controller && IsActiveAndEnabled()) Enter(_controller->defaultState);
}

void Animator::OnEnable() {
    // Re-enabled animators start over from their default state.
    if (_controller) Enter(_controller->defaultState);
}

float Animator::StateTime() const { return static_cast<float>(Time::FrameTime() - _stateStart); }

void Animator::SetTrigger(const std::string& trigger) {
    if (!_controller) return;
    for (const auto& t : _controller->transitions) {
        // The first match in document order wins. "*" matches whichever state is current,
        // including the target itself, so a trigger can restart the running state.
        if (t.trigger == trigger && (t.from == "*" || t.from == _state)) {
            Enter(t.to);
            return;
        }
    }
}

void Animator::Enter(const std::string& state) {
    _state = state;
    _stateStart = Time::FrameTime();
    _entered = true;
    // Applies the pose at time 0 at once instead of leaving the old one until the next Update.
    // Callers make sure that a controller is set.
    if (const AnimatorState* s = _controller->Find(state); s && s->hasClip) Sample(s->clip, 0);
}

void Animator::Update() {
    if (!_controller || !_entered) return;
    // A chain of zero-length states is walked at most this far in one frame.
    for (int hops = 0; hops < 8; ++hops) {
        const AnimatorState* s = _controller->Find(_state);
        if (!s || !s->hasClip) return;
        const float t = StateTime();
        const AnimationClip& clip = s->clip;
        if (clip.loop && clip.duration > 0) {
            // A looping clip of 2 seconds is sampled at 1 when 5 seconds have passed. It returns
            // here, so its `next` is not followed; a loop of zero length goes on below like a
            // plain clip.
            Sample(clip, std::fmod(t, clip.duration));
            return;
        }
        if (t < clip.duration) {
            Sample(clip, t);
            return;
        }
        // The end pose is applied even when the frame lands past the end, so properties the next
        // state does not animate keep their final values.
        Sample(clip, clip.duration);
        // Without a successor the state stays current and holds its end pose.
        if (s->next.empty() || s->next == _state) return;
        // Taken before Enter, which resets the start to the frame time. A 0.5 second clip begun at
        // 10.0 and seen at 10.8 gives the next state a start of 10.5, and the next pass samples it
        // at 0.3.
        const double end = _stateStart + clip.duration;
        Enter(s->next);
        _stateStart = end; // the next state began when this clip ended, not at this frame
    }
}

void Animator::Sample(const AnimationClip& clip, float t) {
    Node* self = GetNode();
    for (const auto& track : clip.tracks) {
        if (track.keys.empty()) continue;
        // Paths are relative to the animator's own node. A path that finds no node skips its track
        // without an error.
        Node* n = track.path.empty() ? self : self->FindPath(track.path);
        if (!n) continue;
        // Keys around t; before the first key its value holds, after the last the last holds.
        size_t i = 0;
        while (i + 1 < track.keys.size() && track.keys[i + 1].time <= t) ++i;
        const AnimationKey& a = track.keys[i];
        const AnimationKey& b = i + 1 < track.keys.size() ? track.keys[i + 1] : a;
        float u = 0;
        // Keys at 1 and 3 with t = 1.5 give u = 0.25, so values 10 and 20 blend to 12.5. Before
        // the first key, after the last and between keys of equal time u stays 0, which also
        // avoids a division by zero.
        if (t > a.time && b.time > a.time) u = std::clamp((t - a.time) / (b.time - a.time), 0.0f, 1.0f);
        auto lerp = [&](size_t k) { return a.values[k] + (b.values[k] - a.values[k]) * u; };
        switch (track.property) {
        // Not blended: the value of the earlier key holds until the next key is reached, as it
        // does for sprites.
        case AnimProperty::Active: n->SetActive(a.values[0] != 0); break;
        case AnimProperty::Position: n->SetLocalPosition({lerp(0), lerp(1), lerp(2)}); break;
        case AnimProperty::Scale: n->SetLocalScale({lerp(0), lerp(1), lerp(2)}); break;
        case AnimProperty::Rotation: n->SetLocalRotation(lerp(0)); break;
        case AnimProperty::Alpha:
            // A Graphic on the node takes precedence; a CanvasGroup is used only where there is
            // none.
            if (auto* g = n->GetComponent<Graphic>()) g->SetAlpha(lerp(0));
            else if (auto* cg = n->GetComponent<CanvasGroup>()) cg->SetAlpha(lerp(0));
            break;
        case AnimProperty::Sprite:
            if (auto* img = n->GetComponent<Image>()) img->SetSprite(a.sprite);
            break;
        }
    }
}

// Stores the controller without entering a state, unlike SetController; playback begins when
// OnEnable runs. A string names a document to load, anything else is parsed as an inline
// controller.
void Animator::Load(const LayoutFields& f) {
    if (f.Has("controller")) {
        const json& c = f.Json()["controller"];
        if (c.is_string()) {
            auto doc = LayoutLoader::Prefab(c.get<std::string>()); // read once, cached like prefabs
            _controller = AnimatorController::Parse(doc->json);
        } else {
            _controller = AnimatorController::Parse(c);
        }
    }
}

} // namespace Quorlin::Platform

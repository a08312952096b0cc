/*
 * Lets the player rebind the lane keys from a row of buttons. A click on a row starts a capture in
 * KeyInput, Update passes the last key name to Answer, and Answer asks LaneKeyBinding whether to
 * refuse it, leave things as they are or store it. _capturing is the waiting lane or -1, and each
 * capture begun has to be ended so that KeyInput leaves that mode. Show redraws the rows from
 * _names, _selected and _capturing after a change.
 */
#include "screens/LaneKeyRows.h"

#include <string>

#include "content/music/SoundManager.h"
#include "platform/core/Log.h"
#include "platform/core/SettingsStore.h"
#include "platform/engine/KeyInput.h"
#include "platform/engine/Layout.h"
#include "playroom/view/lanes/LaneKeyNames.h"
#include "screens/I18N.h"
#include "screens/ToastManager.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;

void LaneKeyRows::Load(const P::LayoutFields& f) {
    // Layout fields count from 1 while lanes count from 0: lane 0 is "row1" and lane 3 is "row4".
    for (int i = 0; i < kLanes; ++i)
        rows[static_cast<size_t>(i)] = f.ComponentValue<P::Button>("row" + std::to_string(i + 1));
}

void LaneKeyRows::Awake() {
    // The window's own reading of the settings: what the rows show is what the lanes play.
    _names = LaneKeyNames::FromSettings(P::SettingsStore::Instance());
    for (int i = 0; i < kLanes; ++i) {
        P::Button* row = rows[static_cast<size_t>(i)].Get();
        if (!row) continue;
        if (P::Node* label = row->GetNode()->Find("Label"))
            if (auto* text = label->GetComponent<P::Text>())
                text->SetText(I18N::TextWithArgs("setting_lane_key", {std::to_string(i + 1)}));
        // The rows live and die with the panel's tree, so the listeners need no removal.
        row->OnClick().AddListener([this, i] { BeginCapture(i); });
    }
    Show();
}

void LaneKeyRows::Select(int lane) {
    // Any lane out of range clears the selection.
    _selected = lane >= 0 && lane < kLanes ? lane : -1;
    Show();
}

void LaneKeyRows::BeginCapture(int lane) {
    if (lane < 0 || lane >= kLanes) return;
    // A click on another row during a wait simply moves the wait to that lane.
    _selected = _capturing = lane;
    P::KeyInput::Instance().BeginCapture();
    SoundManager::Play(SoundType::Next);
    Show();
}

void LaneKeyRows::CancelCapture() {
    if (!Capturing()) return;
    EndCapture();
    SoundManager::Play(SoundType::Back);
}

void LaneKeyRows::EndCapture() {
    // Cleared before Show, so the row goes back from the waiting text to its key name.
    _capturing = -1;
    P::KeyInput::Instance().EndCapture();
    Show();
}

void LaneKeyRows::Answer(const std::string& keyName) {
    if (!Capturing() || keyName.empty()) return;
    // Has to come before Check, where Escape counts as reserved and would bring a toast instead of
    // ending the wait.
    if (keyName == "Escape") {
        CancelCapture();
        return;
    }
    // Reserved and Taken return without ending the capture; Unchanged and Bound end it.
    const LaneKeyBinding::Result r = LaneKeyBinding::Check(_names, _capturing, keyName);
    switch (r.outcome) {
    case LaneKeyBinding::Outcome::Reserved:
        // The wait goes on: the next key may be a good one.
        ToastManager::Instance()->Show(I18N::TextWithArgs("setting_key_reserved", {keyName}));
        return;
    case LaneKeyBinding::Outcome::Taken:
        ToastManager::Instance()->Show(
            I18N::TextWithArgs("setting_key_taken", {keyName, std::to_string(r.otherLane + 1)}));
        return;
    case LaneKeyBinding::Outcome::Unchanged:
        EndCapture();
        SoundManager::Play(SoundType::Next);
        return;
    case LaneKeyBinding::Outcome::Bound:
        // The lane index is needed for the name and the log line, so EndCapture, which resets it
        // to -1, comes after both. Store gets the full set with the new key already in it.
        _names[static_cast<size_t>(_capturing)] = keyName;
        LaneKeyBinding::Store(_names);
        P::Log::Tagged("LaneKeyRows", "lane " + std::to_string(_capturing + 1) + " plays with " + keyName);
        EndCapture();
        SoundManager::Play(SoundType::Next);
        return;
    }
}

void LaneKeyRows::Update() {
    // Polled while a lane is waiting; an empty name means there is no key to judge yet, and Answer
    // ignores it.
    if (Capturing()) Answer(P::KeyInput::Instance().LastKeyName());
}

void LaneKeyRows::Show() {
    for (int i = 0; i < kLanes; ++i) {
        P::Button* row = rows[static_cast<size_t>(i)].Get();
        if (!row) continue;
        // The focus mark follows the selection, which stays on the row after its capture has
        // ended.
        if (P::Node* focus = row->GetNode()->Find("Focus")) focus->SetActive(i == _selected);
        if (P::Node* value = row->GetNode()->FindPath("Key/Value"))
            if (auto* text = value->GetComponent<P::Text>())
                text->SetText(i == _capturing ? I18N::Text("setting_key_waiting") : _names[static_cast<size_t>(i)]);
    }
}

// A panel closed (or hidden) mid-wait must give the keys back to the game.
void LaneKeyRows::OnDisable() {
    if (Capturing()) EndCapture();
}

void LaneKeyRows::OnDestroy() {
    if (Capturing()) {
        // Does the work of EndCapture without Show, since the rows may already be going away with
        // the panel. After an OnDisable that ended the wait there is nothing left to do here.
        _capturing = -1;
        P::KeyInput::Instance().EndCapture();
    }
}

} // namespace Korvo::Game

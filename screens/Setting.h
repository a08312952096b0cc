#pragma once
// The settings panel ("Prefabs/SetPanel"): the app version, the switches of sound effects,
// background music and vibration, feedback by mail, the privacy policy and the terms of use.
// Escape closes it like its close button.
//
// On the desktop it also has the lane-key rows and the audio-output offset. The keyboard reaches
// them: Tab and the down arrow move to the next of the four lane rows and the offset field, the
// up arrow to the one before; Enter on a lane row waits for its new key, Enter in the field
// takes the typed value. While a lane row waits for its key, Escape stops the wait (and leaves
// the panel open); in the field it drops what was typed.
//
// The music switch here is the main list's music ("voice"); the play room's music follows its
// own switch (SettingManager::isBgmOn), which the panel does not change.
#include "content/music/SoundType.h"
#include "platform/engine/Button.h"
#include "platform/engine/Component.h"
#include "platform/engine/Graphic.h"
#include "screens/DialogKeys.h"
#include "screens/LaneKeyRows.h"
#include "screens/OffsetEntry.h"
#include "screens/OnOff.h"

namespace Korvo::Game {

class Setting : public Quorlin::Platform::Component {
public:
    static constexpr const char* kPrefab = "Prefabs/SetPanel";

    Quorlin::Platform::ComponentRef<OnOff> effectOnOff;
    Quorlin::Platform::ComponentRef<OnOff> voiceOnOff;
    Quorlin::Platform::ComponentRef<OnOff> shakeOnOff;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Button> feedbackButton;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Button> policyButton;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Button> termsButton;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Button> closeButton;
    Quorlin::Platform::ComponentRef<LaneKeyRows> laneKeys;
    Quorlin::Platform::ComponentRef<OffsetEntry> offsetEntry;

    // The keyboard's place among the lane rows (0..3) and the offset field (4); -1 for none.
    static constexpr int kOffsetFocus = LaneKeyRows::kLanes;
    int KeyboardFocus() const;
    void MoveKeyboardFocus(int by);

    // Plays Next and makes the panel under the active scene's "Canvas" (or as a root).
    static Setting* Open();

    void SetOnOffsHandler();
    void OnFeedBackClicked();
    void OnPolicyClicked();
    void OnTermsClicked();
    void Close();
    static void OnOffChangedHandler(OnOff* onOff, SettingItem item);

    void Load(const Quorlin::Platform::LayoutFields& fields) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Listen(Quorlin::Platform::Button* button, void (Setting::*action)());
    bool KeyPressed(Quorlin::Platform::Key key);

    DialogKeys _keys;
    bool _closed = false;
};

// Registers the panel and its switch with the layout loader and installs the sound player as
// the interface sounds' player (once).
void RegisterSettingComponents();

} // namespace Korvo::Game

#pragma once
// The lane-key rows of the settings panel (desktop): one row per lane showing the key that
// plays it. Choosing a row (a tap, or Enter on the selected row) waits for the next key; that
// key becomes the lane's, unless the game keeps it for itself or another lane has it, which a
// toast says. Escape stops the wait and keeps the old key. The keys are the stored settings the
// window reads ("keyboard_lane_1" .. "keyboard_lane_4"); it reads them again when the next scene
// opens, so the next play uses them.
//
// While it waits the rows hold the key capture (KeyInput::BeginCapture): no key plays a lane,
// presses a button or types, and the wait always ends when the rows go away.
#include <array>

#include "platform/engine/Button.h"
#include "platform/engine/Component.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/Node.h"
#include "screens/LaneKeyBinding.h"

namespace Korvo::Game {

class LaneKeyRows : public Quorlin::Platform::Component {
public:
    static constexpr int kLanes = LaneKeyBinding::kLanes;

    // Each row: a Button on the row, a child "Label" (Text), a child "Key/Value" (Text) and a
    // child "Focus" (shown while the row is selected).
    std::array<Quorlin::Platform::ComponentRef<Quorlin::Platform::Button>, kLanes> rows{};

    const LaneKeyBinding::Names& Names() const { return _names; }
    // -1: no row selected.
    int Selected() const { return _selected; }
    void Select(int lane);
    // Starts waiting for the key of `lane` (selecting it).
    void BeginCapture(int lane);
    void CancelCapture();
    // Ends a wait without a sound (the panel closing).
    void EndCapture();
    int CapturingLane() const { return _capturing; }
    bool Capturing() const { return _capturing >= 0; }
    // Takes `keyName` as the answer of the wait (what Update does with the key of the frame).
    void Answer(const std::string& keyName);

    void Load(const Quorlin::Platform::LayoutFields& fields) override;

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Show();

    LaneKeyBinding::Names _names;
    int _selected = -1;
    int _capturing = -1;
};

} // namespace Korvo::Game

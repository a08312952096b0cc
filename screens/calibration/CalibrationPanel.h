#pragma once
// The calibration panel ("Prefabs/Calibration"), opened from the settings panel's "Calibrate"
// button or on its own (`quorlin calibrate`). Three runs on the audio clock:
//   - the audio test plays a metronome through the mixer and asks for a press on every beat;
//     the estimate becomes the audio-output offset;
//   - the visual test lights the marker on every beat without sound; the estimate becomes the
//     input offset the judge applies to presses;
//   - the live check does both and shows every press as early or late, storing nothing.
// A press is Space, a lane key, a click or a touch that does not land on one of the panel's
// buttons or fields. Both offsets are shown in text fields and can be typed: a value beyond
// ±1000 ms is clamped, text that is not a whole number is refused with a message. Every stored
// value is saved at once. Escape closes the panel.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/audio/AudioSource.h"
#include "platform/engine/Button.h"
#include "platform/engine/Component.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/Node.h"
#include "platform/engine/TextField.h"
#include "platform/engine/TouchInput.h"
#include "screens/DialogKeys.h"
#include "screens/calibration/CalibrationSession.h"

namespace Korvo::Game {

class CalibrationPanel : public Quorlin::Platform::Component {
public:
    static constexpr const char* kPrefab = "Prefabs/Calibration";
    // The stored audio-output offset (the window's audio clock reads it).
    static constexpr const char* kAudioOffsetSetting = "audio_output_offset_ms";

    Quorlin::Platform::ComponentRef<Quorlin::Platform::Button> audioButton, visualButton, checkButton, closeButton;
    Quorlin::Platform::NodeRef audioField, inputField;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Text> message, readout, hint, count;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Image> beat;

    // Makes the panel under the active scene's "Canvas" (or as a root).
    static CalibrationPanel* Open();

    // The clock the beats and presses are measured on, in ms: the game's audio clock without the
    // output offset, unless a test sets another.
    using Clock = std::function<double()>;
    void SetClock(Clock clock) { _clock = std::move(clock); }
    double NowMs() const;

    void StartRun(Calibration::CalibrationMode mode);
    // A press at the clock's time now, or at a given time (a test's scripted press).
    void Press() { PressAt(NowMs()); }
    void PressAt(double ms);
    const Calibration::CalibrationSession& Session() const { return _session; }

    // Takes the text typed into one of the fields: stores the (clamped) value, or refuses the
    // text with a message and shows the stored value again. True when a value was stored.
    bool ApplyTyped(bool audioOffset, std::string_view text);
    static int StoredOffset(bool audioOffset);

    void Close();
    bool IsClosed() const { return _closed; }

    void Load(const Quorlin::Platform::LayoutFields& fields) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Listen(Quorlin::Platform::Button* button, std::function<void()> action);
    Quorlin::Platform::TextField* Field(bool audioOffset) const;
    void ShowStored(bool audioOffset);
    void FinishRun();
    void ScheduleClicks(double nowMs);
    void ShowBeat(double nowMs);
    bool KeyPressed(Quorlin::Platform::Key key);
    bool OnControl(Quorlin::Platform::Vec2 screen) const;
    static void SetTextOf(const Quorlin::Platform::ComponentRef<Quorlin::Platform::Text>& t, const std::string& s);

    Calibration::CalibrationSession _session;
    Clock _clock;
    DialogKeys _keys;
    Quorlin::Platform::TouchInput::HandlerId _fingerHandler = 0;
    std::array<std::unique_ptr<Quorlin::Platform::AudioSource>, 2> _clicks;
    Quorlin::Platform::AudioClipPtr _accentClip, _clickClip;
    int _nextClick = 0;
    int _shownBeat = -1;
    bool _closed = false;
};

// Registers the panel with the layout loader (once).
void RegisterCalibrationComponents();

} // namespace Korvo::Game

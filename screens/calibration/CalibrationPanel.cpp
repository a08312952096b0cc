/*
 * Drives the calibration runs and the two offset fields. A button starts a run in the session;
 * Update then schedules the clicks, shows the beat and ends the run when its time is up, while
 * keys and fingers feed presses into the session. Beats, clicks and presses are all measured on
 * the clock of NowMs, so an offset is a plain difference of two times. Finished timed runs and
 * typed text both end in the settings store, and the fields are then refreshed from it.
 */
#include "screens/calibration/CalibrationPanel.h"

#include <cmath>
#include <string>

#include "content/music/MetronomeClick.h"
#include "content/music/SoundManager.h"
#include "platform/backends/sdl/SdlAudioDevice.h"
#include "platform/core/Log.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/Time.h"
#include "platform/engine/Layout.h"
#include "platform/engine/SceneManager.h"
#include "playroom/rules/InputOffset.h"
#include "screens/I18N.h"
#include "screens/Setting.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;
using Calibration::CalibrationMode;
using Calibration::CalibrationSession;

namespace {
// A click is handed to the mixer this long before its beat, so it starts on its sample.
constexpr double kScheduleAheadMs = 250.0;
// The marker's disc lights at a beat and fades over this long.
constexpr double kFlashMs = 180.0;
// Presses after the beat start only once the lead-in has begun; before it the panel waits.
constexpr double kFirstBeatDelayMs = 800.0;

// Gives "+5" for 5, "0" for 0 and "-5" for -5, where to_string supplies the minus.
std::string Signed(int ms) {
    return (ms > 0 ? "+" : "") + std::to_string(ms);
}
} // namespace

void RegisterCalibrationComponents() {
    if (P::ComponentRegistry::IsRegistered("CalibrationPanel")) return;
    RegisterSettingComponents();
    P::ComponentRegistry::Register<CalibrationPanel>("CalibrationPanel");
}

CalibrationPanel* CalibrationPanel::Open() {
    RegisterCalibrationComponents();
    SoundManager::Play(SoundType::Next);
    P::Scene* scene = P::SceneManager::Instance().ActiveScene();
    P::Node* canvas = scene != nullptr ? scene->FindPath("Canvas") : nullptr;
    P::Node* node = P::Instantiate(kPrefab, canvas);
    if (!node) return nullptr;
    auto* panel = node->GetComponent<CalibrationPanel>();
    // A node without the panel component has nothing to run or close it, so it is removed before
    // null is returned.
    if (!panel) P::Node::DestroyImmediate(node);
    return panel;
}

void CalibrationPanel::Load(const P::LayoutFields& f) {
    audioButton = f.ComponentValue<P::Button>("audioButton");
    visualButton = f.ComponentValue<P::Button>("visualButton");
    checkButton = f.ComponentValue<P::Button>("checkButton");
    closeButton = f.ComponentValue<P::Button>("closeButton");
    audioField = f.NodeValue("audioField");
    inputField = f.NodeValue("inputField");
    message = f.ComponentValue<P::Text>("message");
    readout = f.ComponentValue<P::Text>("readout");
    hint = f.ComponentValue<P::Text>("hint");
    count = f.ComponentValue<P::Text>("count");
    beat = f.ComponentValue<P::Image>("beat");
}

double CalibrationPanel::NowMs() const {
    if (_clock) return _clock();
    // The game's audio clock without the output offset it already applies: the clicks sound
    // when this clock reaches them, and an estimate on it is the whole offset, not a correction.
    return P::Time::AudioTime() * 1000.0 + P::SdlAudioDevice::InstalledClockOffsetMs();
}

void CalibrationPanel::SetTextOf(const P::ComponentRef<P::Text>& t, const std::string& s) {
    if (auto* text = t.Get()) text->SetText(s);
}

void CalibrationPanel::Listen(P::Button* button, std::function<void()> action) {
    // The buttons live and die with the panel's node tree, so the listeners need no removal.
    if (button) button->OnClick().AddListener(std::move(action));
}

void CalibrationPanel::Awake() {
    _accentClip = MetronomeClick::Make(true);
    _clickClip = MetronomeClick::Make(false);
    for (auto& source : _clicks) {
        source = std::make_unique<P::AudioSource>();
        source->SetVolume(SoundManager::kEffectBusVolume);
    }
    for (bool audio : {true, false}) {
        P::Node* node = (audio ? audioField : inputField).Get();
        if (node == nullptr) continue;
        auto* field = node->GetComponent<P::TextField>();
        // The layout may supply a bare node, in which case the text field is added here.
        if (field == nullptr) field = node->AddComponent<P::TextField>();
        field->SetCharacterLimit(7);
        field->SetPlaceholder("0");
        // Typed text is taken when the field loses focus (a click elsewhere, Enter, Tab).
        field->onFocusChanged.AddListener([this, audio, field](bool focused) {
            // Close sets _closed before it destroys the node, so a focus loss during the teardown
            // stores nothing.
            if (!focused && !_closed) ApplyTyped(audio, field->GetText());
        });
        ShowStored(audio);
    }
    Listen(audioButton.Get(), [this] { StartRun(CalibrationMode::Audio); });
    Listen(visualButton.Get(), [this] { StartRun(CalibrationMode::Visual); });
    Listen(checkButton.Get(), [this] { StartRun(CalibrationMode::Check); });
    Listen(closeButton.Get(), [this] { Close(); });
    SetTextOf(message, I18N::Text("calibration_intro"));
    SetTextOf(readout, "");
    SetTextOf(hint, "");
    SetTextOf(count, "");
    // The marker stays dark until ShowBeat lights it for the first beat of a run.
    if (auto* disc = beat.Get()) disc->SetAlpha(0.0f);
}

void CalibrationPanel::OnEnable() {
    _keys.Open([this](P::Key key) { return KeyPressed(key); });
    _fingerHandler = P::TouchInput::Instance().AddFingerDownHandler([this](const P::Finger& finger) {
        // Touching a button or a field during a run must not count as a press, as it would add a
        // stray offset to the estimate.
        if (_session.Running() && !OnControl(finger.screenPosition)) Press();
    });
}

void CalibrationPanel::OnDisable() {
    _keys.Close();
    // Zero stands for no handler. Resetting the id lets this method run more than once, as it does
    // when Close calls it before the node's own teardown.
    if (_fingerHandler != 0) P::TouchInput::Instance().RemoveHandler(_fingerHandler);
    _fingerHandler = 0;
}

void CalibrationPanel::OnDestroy() {
    OnDisable();
    for (auto& source : _clicks)
        if (source) source->Stop();
}

bool CalibrationPanel::OnControl(P::Vec2 screen) const {
    for (const auto* ref : {&audioButton, &visualButton, &checkButton, &closeButton}) {
        P::Button* b = ref->Get();
        if (b && b->GetNode() && b->GetNode()->ContainsScreenPoint(screen)) return true;
    }
    for (const P::NodeRef* ref : {&audioField, &inputField}) {
        // The field's rounded box is its parent.
        P::Node* n = ref->Get();
        P::Node* box = n ? n->Parent() : nullptr;
        if (box && box->ContainsScreenPoint(screen)) return true;
    }
    return false;
}

bool CalibrationPanel::KeyPressed(P::Key key) {
    // Only this panel's two fields take the keys; with the focus elsewhere the switch below
    // handles them.
    if (P::TextField* focused = P::TextField::Focused();
        focused && (focused == Field(true) || focused == Field(false))) {
        // Enter takes the typed value; other keys belong to the field.
        if (key == P::Key::Enter || key == P::Key::Escape) focused->Blur();
        return true;
    }
    switch (key) {
    case P::Key::Space:
        if (_session.Running()) Press();
        return true;
    case P::Key::Escape:
        Close();
        return true;
    default:
        return true; // the panel is modal
    }
}

P::TextField* CalibrationPanel::Field(bool audioOffset) const {
    P::Node* n = (audioOffset ? audioField : inputField).Get();
    return n ? n->GetComponent<P::TextField>() : nullptr;
}

int CalibrationPanel::StoredOffset(bool audioOffset) {
    // A hand-edited settings file may hold anything.
    return ClampOffsetMs(
        P::SettingsStore::Instance().GetInt(audioOffset ? kAudioOffsetSetting : kInputOffsetSetting, 0));
}

void CalibrationPanel::ShowStored(bool audioOffset) {
    if (P::TextField* field = Field(audioOffset)) field->SetText(Signed(StoredOffset(audioOffset)));
}

bool CalibrationPanel::ApplyTyped(bool audioOffset, std::string_view text) {
    const Calibration::TypedOffset typed = Calibration::ParseTypedOffset(text);
    // Refused text has no value. The stored offset is then put back in the field, so the field
    // does not go on showing something that was not saved.
    if (!typed.valueMs) {
        SetTextOf(hint, I18N::Text("calibration_bad_number"));
        ShowStored(audioOffset);
        return false;
    }
    auto& store = P::SettingsStore::Instance();
    store.SetInt(audioOffset ? kAudioOffsetSetting : kInputOffsetSetting, *typed.valueMs);
    store.Save();
    // Typing 1500 stores 1000 and the hint names "+1000"; a value within the range clears the hint
    // left by an earlier entry.
    SetTextOf(hint, typed.clamped ? I18N::TextWithArgs("calibration_clamped", {Signed(*typed.valueMs)}) : "");
    ShowStored(audioOffset);
    return true;
}

void CalibrationPanel::StartRun(CalibrationMode mode) {
    // Starting a test while another runs ends the other without storing it.
    for (auto& source : _clicks)
        source->Stop();
    // With the clock at 10000 ms the first lead-in beat falls at 10800 and the first counted beat,
    // number 4, at 13200.
    _session.Start(mode, NowMs() + kFirstBeatDelayMs);
    // Beat numbers start again with each run, so both counters must too; -1 matches what BeatAt
    // gives before the first beat.
    _nextClick = 0;
    _shownBeat = -1;
    const char* key = mode == CalibrationMode::Audio    ? "calibration_listen"
                      : mode == CalibrationMode::Visual ? "calibration_watch"
                                                        : "calibration_checking";
    SetTextOf(message, I18N::Text(key));
    SetTextOf(readout, I18N::Text("calibration_get_ready"));
    SetTextOf(hint, "");
}

void CalibrationPanel::PressAt(double ms) {
    const std::optional<double> offset = _session.Press(ms);
    // In the timed tests the session has already kept the offset and nothing is shown; only the
    // live check reports each press.
    if (!offset || _session.Mode() != CalibrationMode::Check) return;
    // Rounding comes before the choice of text: -0.4 ms becomes 0 and reads as on time, while
    // -12.6 becomes 13 ms early.
    const int rounded = static_cast<int>(std::lround(*offset));
    if (rounded == 0)
        SetTextOf(readout, I18N::Text("calibration_on_time"));
    else
        SetTextOf(readout, I18N::TextWithArgs(rounded < 0 ? "calibration_early" : "calibration_late",
                                              {std::to_string(std::abs(rounded))}));
}

void CalibrationPanel::ScheduleClicks(double nowMs) {
    if (_session.Mode() == CalibrationMode::Visual) return;
    // A timed run has 4 + 20 beats, so its last click is number 23; -1 marks the live check, which
    // has no last click.
    const int last = _session.Mode() == CalibrationMode::Check
                         ? -1
                         : CalibrationSession::kLeadInBeats + CalibrationSession::kCountedBeats - 1;
    // A click for a beat at 10800 ms is handed over from 10550 on. This is a loop because a long
    // frame can leave several clicks due at once.
    while ((last < 0 || _nextClick <= last) && _session.BeatMs(_nextClick) - nowMs <= kScheduleAheadMs) {
        // The two sources take turns, so scheduling a click does not disturb the one before it,
        // which may still be sounding.
        auto& source = *_clicks[static_cast<size_t>(_nextClick % 2)];
        source.SetClip(CalibrationSession::IsAccent(_nextClick) ? _accentClip : _clickClip);
        // The session counts in milliseconds, the audio source in seconds.
        source.PlayScheduled(_session.BeatMs(_nextClick) / 1000.0);
        ++_nextClick;
    }
}

void CalibrationPanel::ShowBeat(double nowMs) {
    const int n = _session.BeatAt(nowMs);
    if (auto* disc = beat.Get()) {
        // The alpha falls in a straight line: 90 ms after a beat it is 0.5. Before the first beat
        // the full flash time is used, which keeps the disc dark.
        const double since = n >= 0 ? nowMs - _session.BeatMs(n) : kFlashMs;
        disc->SetAlpha(since < kFlashMs ? static_cast<float>(1.0 - since / kFlashMs) : 0.0f);
    }
    // The disc fades on every frame, but the texts below change only when a new beat begins.
    if (n == _shownBeat) return;
    _shownBeat = n;
    if (n < 0) return;
    if (n < CalibrationSession::kLeadInBeats) {
        // Counts the lead-in down 4, 3, 2, 1 for beats 0 to 3.
        SetTextOf(count, std::to_string(CalibrationSession::kLeadInBeats - n));
    } else if (_session.Mode() == CalibrationMode::Check) {
        SetTextOf(count, "");
    } else {
        // Counts the presses still to come: 20 at beat 4, down to 1 at beat 23.
        SetTextOf(count, std::to_string(CalibrationSession::kLeadInBeats + CalibrationSession::kCountedBeats - n));
        // The first counted beat removes the "get ready" text set by StartRun.
        if (n == CalibrationSession::kLeadInBeats) SetTextOf(readout, "");
    }
}

void CalibrationPanel::Update() {
    if (!_session.Running()) return;
    // One reading of the clock serves all the steps, so they agree on which beat it is.
    const double now = NowMs();
    ScheduleClicks(now);
    ShowBeat(now);
    if (_session.IsOver(now)) FinishRun();
}

void CalibrationPanel::FinishRun() {
    // The live check is never over, so a run that is not Audio here is Visual and its estimate
    // belongs to the input offset.
    const bool audio = _session.Mode() == CalibrationMode::Audio;
    const auto estimate = _session.Finish();
    SetTextOf(count, "");
    if (auto* disc = beat.Get()) disc->SetAlpha(0.0f);
    // Too few or too uneven presses leave the stored offset as it was.
    if (!estimate) {
        SetTextOf(readout, "");
        SetTextOf(message, I18N::Text("calibration_not_enough"));
        return;
    }
    auto& store = P::SettingsStore::Instance();
    store.SetInt(audio ? kAudioOffsetSetting : kInputOffsetSetting, estimate->offsetMs);
    store.Save();
    ShowStored(audio);
    P::Log::Debug(std::string("CalibrationPanel >> ") + (audio ? "audio" : "input") + " offset " +
                  std::to_string(estimate->offsetMs) + " ms from " + std::to_string(estimate->kept) + " presses");
    SetTextOf(readout, Signed(estimate->offsetMs) + " ms");
    // With 18 presses kept and 2 rejected, the message receives the offset, 18 and 20.
    SetTextOf(message,
              I18N::TextWithArgs("calibration_saved", {Signed(estimate->offsetMs), std::to_string(estimate->kept),
                                                       std::to_string(estimate->kept + estimate->rejected)}));
}

void CalibrationPanel::Close() {
    if (_closed) return;
    _closed = true;
    // The estimate is dropped on purpose: closing in the middle of a run stores nothing.
    _session.Finish();
    for (auto& source : _clicks)
        source->Stop();
    SoundManager::Play(SoundType::Back);
    // Keys and touches are released here at once, without waiting for the node to be destroyed.
    OnDisable();
    if (P::Node* node = GetNode()) P::Node::Destroy(node);
}

} // namespace Korvo::Game

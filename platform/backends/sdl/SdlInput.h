#pragma once
// Turns SDL events into the engine's fingers and the game's few key commands:
// - mouse (left button) and touch screens are fingers, at canvas coordinates (origin at the
//   lower-left corner of the letterboxed canvas); a press in a bar is ignored;
// - four keys (D, F, J, K unless the stored settings say otherwise) are four fingers held at
//   the centres of the four lane zones; the app fills in those positions, since the lane
//   geometry belongs to the game, not to the platform;
// - Return (and the keypad's Enter), Space, Escape and Tab are command keys (KeyInput): each
//   press (not its repeats) is offered to the scenes' key handlers, which decide what it means;
//   a lane key set to one of them stays a lane key;
// - focus lost or the window minimised is the app going to the background: every finger is
//   lifted and every component gets OnApplicationPause(true); focus back / restored sends
//   OnApplicationPause(false). Each change is sent once.
// - text input and editing (input methods), editing keys while a text field has focus, and the
//   mouse wheel / touchpad scroll go through SdlTextInput first;
// - every key that goes down is also noted by its SDL name (KeyInput::NoteKeyName), and while a
//   key capture is on (KeyInput::Capturing) that is all a key does.
#include <SDL.h>

#include <array>
#include <map>
#include <string>

#include "platform/backends/sdl/CanvasViewport.h"
#include "platform/backends/sdl/SdlTextInput.h"
#include "platform/engine/EngineMath.h"

namespace Quorlin::Platform {

class SettingsStore;

class SdlInput {
public:
    static constexpr int kLaneKeys = 4;
    // Stored settings holding the key names (SDL key names, "D") of the four lanes.
    static constexpr std::array<const char*, kLaneKeys> kKeySettings = {"keyboard_lane_1", "keyboard_lane_2",
                                                                       "keyboard_lane_3", "keyboard_lane_4"};
    static constexpr std::array<const char*, kLaneKeys> kDefaultKeys = {"D", "F", "J", "K"};

    SdlInput();

    // The window's size in the units of its mouse and touch events (logical pixels).
    void SetWindowSize(int width, int height);
    const CanvasViewport& Viewport() const { return _viewport; }

    // Canvas positions of the four lane keys' fingers.
    void SetLaneKeyPositions(const std::array<Vec2, kLaneKeys>& positions) { _keyPositions = positions; }
    const std::array<Vec2, kLaneKeys>& LaneKeyPositions() const { return _keyPositions; }
    void SetLaneKeys(const std::array<SDL_Keycode, kLaneKeys>& keys) { _keys = keys; }
    const std::array<SDL_Keycode, kLaneKeys>& LaneKeys() const { return _keys; }
    // Reads the key names from the settings; a missing, unknown or repeated name keeps that
    // lane's default key (with a log line), so a bad setting never leaves a lane unplayable.
    void LoadKeys(const SettingsStore& settings);

    // Handles one event; true when it was input this class consumed.
    bool HandleEvent(const SDL_Event& e);

    // Starts or stops SDL's text input as a text field gains or loses focus; once per frame.
    void SyncTextInput() { _text.Sync(_viewport); }

    // Notes a key press by its SDL name for KeyInput's capture (names that do not lead back to
    // the key are left out).
    static void NoteKeyName(SDL_Keycode key);

    // Lifts every finger this class holds (and every engine finger).
    void ReleaseAll();
    bool AppPaused() const { return _paused; }
    void SetAppPaused(bool paused);

private:
    void PressAt(int64_t key, Vec2 window);
    void MoveAt(int64_t key, Vec2 window);
    void Release(int64_t key);
    void PressCanvas(int64_t key, Vec2 canvas);

    CanvasViewport _viewport;
    int _windowWidth = 0;
    int _windowHeight = 0;
    std::array<Vec2, kLaneKeys> _keyPositions{};
    std::array<SDL_Keycode, kLaneKeys> _keys{SDLK_d, SDLK_f, SDLK_j, SDLK_k};
    // Source (mouse, touch finger, lane key) -> engine finger id.
    std::map<int64_t, int> _fingers;
    bool _paused = false;
    // Text, composition and editing keys for the focused field; wheel steps for scroll areas.
    SdlTextInput _text;
};

} // namespace Quorlin::Platform

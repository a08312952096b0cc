#pragma once
// The window's text and scroll input: SDL's text input and editing events go to the focused
// TextField (committed text and input-method composition), its editing keys (Backspace, Delete,
// arrows, Home, End, Ctrl+A, Ctrl+V) too; the mouse wheel and touchpad scroll go to the
// ScrollArea under the pointer. SDL's text input is started while a field has focus (so the
// input method opens only then) and its candidate window is placed at the field.
#include <SDL.h>

#include "platform/backends/sdl/CanvasViewport.h"

namespace Quorlin::Platform {

class TextField;

class SdlTextInput {
public:
    // Pixels scrolled per wheel notch.
    static constexpr float kWheelStep = 120.0f;

    // True when the event was text, an editing key for the focused field or a wheel step.
    // While a field has focus every key press belongs to it except Return, Escape and Tab.
    bool HandleEvent(const SDL_Event& e, const CanvasViewport& viewport);
    // Starts or stops SDL's text input as a field gains or loses focus; once per frame.
    void Sync(const CanvasViewport& viewport);

private:
    bool HandleKey(const SDL_KeyboardEvent& key, TextField& field);
    TextField* _active = nullptr;
    bool _synced = false;
};

} // namespace Quorlin::Platform

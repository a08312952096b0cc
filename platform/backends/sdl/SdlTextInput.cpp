/*
 * Routes SDL events to the engine's focused TextField or to the ScrollArea under the pointer, and
 * tells the caller whether each was consumed. HandleEvent looks the focus up anew for every event
 * and passes key events on to HandleKey. Sync works apart from the events: it compares the focus
 * with the one it saw last and switches SDL's text input when that differs.
 */
#include "platform/backends/sdl/SdlTextInput.h"

#include "platform/engine/InputActivity.h"
#include "platform/engine/Node.h"
#include "platform/engine/ScrollArea.h"
#include "platform/engine/TextField.h"

#include <algorithm>
#include <cmath>

namespace Quorlin::Platform {

bool SdlTextInput::HandleKey(const SDL_KeyboardEvent& key, TextField& field) {
    const SDL_Keycode k = key.keysym.sym;
    // Tested before the event type, so both the press and the release of these keys are left to
    // the caller.
    if (k == SDLK_RETURN || k == SDLK_KP_ENTER || k == SDLK_ESCAPE || k == SDLK_TAB) return false;
    // Releases of the other keys are consumed without effect, so the caller sees neither half of a
    // keystroke meant for the field.
    if (key.type != SDL_KEYDOWN) return true;
    InputActivity::NoteDown();
    const bool shift = (key.keysym.mod & KMOD_SHIFT) != 0;
    const bool command = (key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
    switch (k) {
    case SDLK_BACKSPACE:
        field.Backspace();
        break;
    case SDLK_DELETE:
        field.Delete();
        break;
    case SDLK_LEFT:
        field.MoveCaret(-1, shift);
        break;
    case SDLK_RIGHT:
        field.MoveCaret(1, shift);
        break;
    case SDLK_HOME:
        field.SetCaret(0, shift);
        break;
    case SDLK_END:
        // The largest size_t serves as the position, so the text's length need not be known here.
        field.SetCaret(static_cast<size_t>(-1), shift);
        break;
    case SDLK_a:
        if (command) field.SelectAll();
        break;
    case SDLK_v:
        if (command && SDL_HasClipboardText()) {
            char* text = SDL_GetClipboardText();
            if (text) field.Paste(text);
            // SDL hands over a copy of the clipboard text that the caller must free; SDL_free
            // accepts null.
            SDL_free(text);
        }
        break;
    case SDLK_c:
        if (command && field.HasSelection()) SDL_SetClipboardText(field.SelectedText().c_str());
        break;
    default:
        break; // printable keys arrive as SDL_TEXTINPUT
    }
    return true;
}

bool SdlTextInput::HandleEvent(const SDL_Event& e, const CanvasViewport& viewport) {
    TextField* field = TextField::Focused();
    switch (e.type) {
    case SDL_TEXTINPUT:
        if (!field) return false;
        InputActivity::NoteDown();
        field->CommitText(e.text.text);
        return true;
    case SDL_TEXTEDITING:
        if (!field) return false;
        field->SetComposition(e.edit.text, e.edit.start);
        return true;
#if SDL_VERSION_ATLEAST(2, 0, 22)
    case SDL_TEXTEDITING_EXT:
        if (!field) return false;
        field->SetComposition(e.editExt.text ? e.editExt.text : "", e.editExt.start);
        // Unlike the fixed buffer of SDL_TEXTEDITING, this text is allocated by SDL and belongs to
        // the receiver, so it is freed after the field has been given it.
        SDL_free(e.editExt.text);
        return true;
#endif
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return field && HandleKey(e.key, *field);
    case SDL_MOUSEWHEEL: {
        // Positive y is away from the user: the view moves up the content. Touchpads give
        // fractions of a notch.
        float dx = e.wheel.preciseX, dy = e.wheel.preciseY;
        // Flipped (natural) scrolling reports both axes reversed; negating them restores the usual
        // meaning.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
            dx = -dx;
            dy = -dy;
        }
        const Vec2 canvas =
            viewport.WindowToCanvas({static_cast<float>(e.wheel.mouseX), static_cast<float>(e.wheel.mouseY)});
        // Half a notch away from the user (dy = 0.5) scrolls by -60 vertically. The event counts
        // as consumed even when no area lies under the pointer.
        if (ScrollArea* area = ScrollArea::AreaAt(canvas)) area->ScrollBy({dx * kWheelStep, -dy * kWheelStep});
        return true;
    }
    default:
        return false;
    }
}

void SdlTextInput::Sync(const CanvasViewport& viewport) {
    TextField* field = TextField::Focused();
    // SDL starts with text input on; it stays off until a field takes focus.
    if (field == _active && _synced) return;
    // Lets the first call through even when no field has focus: _active is then already null, and
    // the comparison alone would skip the stop.
    _synced = true;
    _active = field;
    if (!field) {
        SDL_StopTextInput();
        return;
    }
    // The input method's candidate window opens under the field.
    const Rect r = field->GetNode()->LocalRect();
    const Affine2D m = field->GetNode()->WorldMatrix();
    // Two opposite corners are mapped, and min and fabs below make a proper rectangle whichever
    // way the axes run: (100, 200) and (300, 160) give x 100, y 160, width 200, height 40.
    const Vec2 a = viewport.CanvasToWindow(m.Apply({r.x, r.y + r.height}));
    const Vec2 b = viewport.CanvasToWindow(m.Apply({r.x + r.width, r.y}));
    SDL_Rect rect{static_cast<int>(std::lround(std::min(a.x, b.x))), static_cast<int>(std::lround(std::min(a.y, b.y))),
                  static_cast<int>(std::lround(std::fabs(b.x - a.x))),
                  static_cast<int>(std::lround(std::fabs(b.y - a.y)))};
    SDL_SetTextInputRect(&rect);
    SDL_StartTextInput();
}

} // namespace Quorlin::Platform

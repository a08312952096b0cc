/*
 * Turns a vibration request into an SDL controller rumble, setting up what it needs on the first
 * request. Vibrate checks for SDL's video subsystem, starts the controller subsystem, asks
 * Controller for a handle and then rumbles it. The handle and the flags live in one function-local
 * static, so they last from call to call.
 */
#include "platform/backends/sdl/SdlRumble.h"

#include <SDL.h>

#include <algorithm>

#include "platform/core/Log.h"

namespace Quorlin::Platform {

namespace {

struct RumbleState {
    bool started = false;
    // Shared by the three failure paths of Vibrate: after one reason has been logged, a different
    // one later stays silent.
    bool saidNone = false;
    SDL_GameController* controller = nullptr;
};

RumbleState& State() {
    static RumbleState state;
    return state;
}

// The open controller, or the first attached one that can rumble (opened and kept).
SDL_GameController* Controller(RumbleState& s) {
    if (s.controller && SDL_GameControllerGetAttached(s.controller)) return s.controller;
    // A handle whose controller was unplugged is closed before the search, which may then settle
    // on another device.
    if (s.controller) {
        SDL_GameControllerClose(s.controller);
        s.controller = nullptr;
    }
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_GameController* c = SDL_GameControllerOpen(i);
        if (!c) continue;
        if (SDL_GameControllerHasRumble(c)) {
            s.controller = c;
            return c;
        }
        SDL_GameControllerClose(c);
    }
    return nullptr;
}

} // namespace

bool SdlRumble::Vibrate(int64_t milliseconds) {
    auto& s = State();
    // Without the window (headless runs) SDL stays untouched.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        if (!s.saidNone) Log::Tagged("SdlRumble", "no window, so no game controller; vibrations are skipped");
        s.saidNone = true;
        return false;
    }
    if (!s.started) {
        s.started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        if (!s.started) {
            if (!s.saidNone) Log::Tagged("SdlRumble", std::string("no controller support: ") + SDL_GetError());
            s.saidNone = true;
            return false;
        }
    }
    SDL_GameController* c = Controller(s);
    if (!c) {
        if (!s.saidNone) Log::Tagged("SdlRumble", "no game controller that can rumble; vibrations are skipped");
        s.saidNone = true;
        return false;
    }
    // Clamped while still 64-bit, since a negative value would wrap to a huge Uint32: -1 becomes
    // 0, 7000 becomes 5000.
    const auto length = static_cast<Uint32>(std::clamp<int64_t>(milliseconds, 0, 5000));
    return SDL_GameControllerRumble(c, 0x8000, 0xC000, length) == 0;
}

} // namespace Quorlin::Platform

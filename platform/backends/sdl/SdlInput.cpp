/*
 * Routes SDL events to the engine's input singletons. HandleEvent offers a key event first to a
 * running key capture; what is left goes to the text input and only then to the cases below, so an
 * earlier stage can swallow an event whole. Mouse, touches and lane keys share one map from source
 * key to engine finger id: a press adds an entry, moves and releases look it up, and a source
 * without an entry is ignored. Mouse and touch points go through the viewport fitted by
 * SetWindowSize, while lane keys press at stored canvas positions.
 */
#include "platform/backends/sdl/SdlInput.h"

#include <optional>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/SettingsStore.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FileDropInput.h"
#include "platform/engine/KeyInput.h"
#include "platform/engine/TouchInput.h"

namespace Quorlin::Platform {
namespace {

// Keys of the finger map: one range per kind of source, so ids never collide.
constexpr int64_t kMouseKey = 1;
// Lanes take keys 16 to 19, between the mouse's 1 and the touches, which start at 2^32.
constexpr int64_t kLaneKeyBase = 16;
constexpr int64_t kTouchBase = int64_t{1} << 32;

// Only the low 32 bits of the id are added to the base, taken as unsigned, so a negative id cannot
// land among the mouse and lane keys: -1 becomes 2^32 + 4294967295.
int64_t TouchKey(SDL_FingerID id) { return kTouchBase + static_cast<int64_t>(static_cast<uint32_t>(id)); }

// An empty result makes HandleEvent return false, which leaves the key to the caller.
std::optional<Key> CommandKey(SDL_Keycode k) {
    switch (k) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_SPACE: return Key::Space;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_TAB: return Key::Tab;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    default: return std::nullopt;
    }
}

} // namespace

void SdlInput::NoteKeyName(SDL_Keycode key) {
    // Only a name that leads back to the same key is worth storing: it is what the settings
    // hold and what LoadKeys reads.
    const char* name = SDL_GetKeyName(key);
    if (name && *name && SDL_GetKeyFromName(name) == key) KeyInput::Instance().NoteKeyName(name);
}

// Gives the viewport a usable fit before the first size event; the numbers match the default
// window in SdlBackend::Options.
SdlInput::SdlInput() { SetWindowSize(540, 960); }

void SdlInput::SetWindowSize(int width, int height) {
    _windowWidth = width;
    _windowHeight = height;
    _viewport = CanvasViewport::Fit(static_cast<float>(width), static_cast<float>(height));
}

// Works on a local array and assigns _keys only at the end, so the lanes change together or fall
// back together.
void SdlInput::LoadKeys(const SettingsStore& settings) {
    std::array<SDL_Keycode, kLaneKeys> keys{};
    for (int i = 0; i < kLaneKeys; ++i) {
        // The default goes in first, so the continue below leaves a lane with a rejected name on
        // its default.
        keys[i] = SDL_GetKeyFromName(kDefaultKeys[i]);
        const std::string name = settings.GetString(kKeySettings[i], kDefaultKeys[i]);
        const SDL_Keycode k = SDL_GetKeyFromName(name.c_str());
        // Lane keys are matched before command keys, so a lane on Escape would hide that command;
        // F3 and F11 belong to the backend's own toggles.
        if (k == SDLK_UNKNOWN || k == SDLK_ESCAPE || k == SDLK_F3 || k == SDLK_F11) {
            Log::Warning(std::string("SdlInput >> setting ") + kKeySettings[i] + " names no usable key ('" + name +
                         "'); keeping " + kDefaultKeys[i]);
            continue;
        }
        keys[i] = k;
    }
    // A lane that kept its default can also clash with a valid setting: lane 1 set to F while lane
    // 2 stays on F makes both F, and all four go back to D, F, J, K.
    for (int i = 0; i < kLaneKeys; ++i) {
        for (int j = 0; j < i; ++j) {
            if (keys[i] == keys[j]) {
                Log::Warning(std::string("SdlInput >> setting ") + kKeySettings[i] +
                             " repeats another lane's key; keeping the defaults");
                for (int k = 0; k < kLaneKeys; ++k) keys[k] = SDL_GetKeyFromName(kDefaultKeys[k]);
                _keys = keys;
                return;
            }
        }
    }
    _keys = keys;
}

void SdlInput::PressCanvas(int64_t key, Vec2 canvas) {
    // A second press of a held source must not replace the entry, or the first finger's id would
    // be lost and that finger never lifted.
    if (_fingers.count(key)) return;
    _fingers[key] = TouchInput::Instance().PressFinger(canvas);
}

void SdlInput::PressAt(int64_t key, Vec2 window) {
    // A press in a bar is off the game's screen.
    if (!_viewport.ContainsWindowPoint(window)) return;
    PressCanvas(key, _viewport.WindowToCanvas(window));
}

// Only the press is tested against the bars, so a drag that began on the canvas is still followed
// when it runs into one.
void SdlInput::MoveAt(int64_t key, Vec2 window) {
    auto it = _fingers.find(key);
    if (it == _fingers.end()) return;
    TouchInput::Instance().MoveFinger(it->second, _viewport.WindowToCanvas(window));
}

// Does nothing for a source whose press was ignored, such as a click that began in a bar.
void SdlInput::Release(int64_t key) {
    auto it = _fingers.find(key);
    if (it == _fingers.end()) return;
    TouchInput::Instance().ReleaseFinger(it->second);
    _fingers.erase(it);
}

void SdlInput::ReleaseAll() {
    for (auto& [key, id] : _fingers) TouchInput::Instance().ReleaseFinger(id);
    _fingers.clear();
    TouchInput::Instance().ReleaseAll();
}

void SdlInput::SetAppPaused(bool paused) {
    // Minimising can bring both a focus loss and a minimise event; the second one stops here.
    if (paused == _paused) return;
    _paused = paused;
    // Fingers held while the window went away would never see their key-up or button-up.
    if (paused) ReleaseAll();
    Engine::Instance().SendApplicationPause(paused);
}

bool SdlInput::HandleEvent(const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
        if (e.type == SDL_KEYDOWN && !e.key.repeat) NoteKeyName(e.key.keysym.sym);
        if (KeyInput::Instance().Capturing()) {
            // The capture takes the key alone; a lane key held before it began still comes up.
            if (e.type == SDL_KEYUP)
                for (int i = 0; i < kLaneKeys; ++i)
                    if (e.key.keysym.sym == _keys[i]) Release(kLaneKeyBase + i);
            return true;
        }
    }
    // Asked before the lane keys, so a key the text input takes neither presses a lane nor reaches
    // the command keys.
    if (_text.HandleEvent(e, _viewport)) return true;
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        // Touch screens also raise mouse events; the finger events already carry those touches.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
        PressAt(kMouseKey, {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
        return true;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
        MoveAt(kMouseKey, {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
        return true;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
        Release(kMouseKey);
        return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // Finger positions are 0..1 of the window.
        const Vec2 w{e.tfinger.x * static_cast<float>(_windowWidth), e.tfinger.y * static_cast<float>(_windowHeight)};
        // In a 540x960 window a touch at 0.5, 0.25 is the window point 270, 240.
        const int64_t key = TouchKey(e.tfinger.fingerId);
        if (e.type == SDL_FINGERDOWN) PressAt(key, w);
        else if (e.type == SDL_FINGERMOTION) MoveAt(key, w);
        else Release(key);
        return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const SDL_Keycode k = e.key.keysym.sym;
        // Lanes come before commands: with Space set as a lane key, the loop returns and
        // CommandKey never sees it.
        for (int i = 0; i < kLaneKeys; ++i) {
            if (k != _keys[i]) continue;
            // Held keys repeat; the finger is already down.
            if (e.type == SDL_KEYDOWN) {
                if (!e.key.repeat) PressCanvas(kLaneKeyBase + i, _keyPositions[i]);
            } else {
                Release(kLaneKeyBase + i);
            }
            return true;
        }
        if (const auto command = CommandKey(k)) {
            // Repeats and the key-up are consumed without effect, so one physical press gives one
            // command.
            if (e.type == SDL_KEYDOWN && !e.key.repeat) KeyInput::Instance().Press(*command);
            return true;
        }
        return false;
    }
    case SDL_DROPFILE: {
        // SDL hands over the path's memory with the event.
        const std::string path = e.drop.file ? e.drop.file : "";
        // The path was copied into a string above, so the memory can go before Drop runs; freeing
        // null is harmless.
        SDL_free(e.drop.file);
        FileDropInput::Instance().Drop(path);
        return true;
    }
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED: SetAppPaused(true); return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED: SetAppPaused(false); return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED: SetWindowSize(e.window.data1, e.window.data2); return true;
        default: return false;
        }
    default: return false;
    }
}

} // namespace Quorlin::Platform

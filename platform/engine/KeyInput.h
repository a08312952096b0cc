#pragma once
// Command keys of a keyboard (or a controller) in the engine's own terms: the platform says
// which key went down, the scenes decide what it means. Lane keys are not here: they are
// fingers (TouchInput), so the play reads one kind of input.
//
// A backend (or a test) queues key presses at any time; they take effect in the Input phase of
// the next frame, after the fingers. Handlers are a stack: the one added last is asked first,
// and a handler that returns true consumes the key, so an open dialog takes Escape before the
// play room under it does. A key nobody consumes is dropped.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Quorlin::Platform {

enum class Key {
    Enter, // Return or the keypad's Enter
    Space,
    Escape, // also the pause request of a window (the back key of a phone)
    Tab,
    Up, // arrow keys: moving a highlight through a list
    Down,
};

const char* KeyName(Key key);

class KeyInput {
public:
    using Handler = std::function<bool(Key)>;
    using HandlerId = int;

    static KeyInput& Instance();

    HandlerId AddHandler(Handler h);
    void RemoveHandler(HandlerId id);

    // Entry point of a backend or a script.
    void Press(Key key) { _queue.push_back(key); }

    // Input phase: offers each queued key to the handlers, newest first.
    void Deliver();
    // Drops queued keys and every handler (engine reset).
    void Reset();

    bool HasHandlers() const { return !_handlers.empty(); }

    // Every key that goes down (not its repeats), by the backend's name for it ("D", "Return",
    // "Up", "F5"), whatever else it does. The name of the last one noted before a frame's Input
    // phase is LastKeyName() for that whole frame; "" when no key went down.
    void NoteKeyName(std::string_view name) { _pendingName = name; }
    const std::string& LastKeyName() const { return _lastName; }

    // A capture (a screen waiting for "any key"): while it is on, a backend hands key presses to
    // NoteKeyName alone: no command keys, no fingers, no window shortcuts. Starting one forgets
    // the name of this frame, so the key that started it is not taken as its answer.
    void BeginCapture();
    void EndCapture() { _capturing = false; }
    bool Capturing() const { return _capturing; }

private:
    std::vector<std::pair<HandlerId, Handler>> _handlers;
    std::vector<Key> _queue;
    std::vector<Key> _delivering;
    std::vector<HandlerId> _ids;
    HandlerId _nextHandler = 1;
    std::string _pendingName;
    std::string _lastName;
    bool _capturing = false;
};

} // namespace Quorlin::Platform

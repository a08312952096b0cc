/*
 * Offers queued key presses to a stack of handlers, newest first, until one returns true. Press
 * and NoteKeyName collect input at any time; Deliver, called once per frame, publishes the noted
 * name and then empties the queue. Handler ids rise and are not reused, even after Reset.
 */
#include "platform/engine/KeyInput.h"

#include "platform/engine/InputActivity.h"

#include <algorithm>

namespace Quorlin::Platform {

const char* KeyName(Key key) {
    switch (key) {
    case Key::Enter:
        return "Enter";
    case Key::Space:
        return "Space";
    case Key::Escape:
        return "Escape";
    case Key::Tab:
        return "Tab";
    case Key::Up:
        return "Up";
    case Key::Down:
        return "Down";
    }
    return "?";
}

KeyInput& KeyInput::Instance() {
    static KeyInput input;
    return input;
}

KeyInput::HandlerId KeyInput::AddHandler(Handler h) {
    const HandlerId id = _nextHandler++;
    _handlers.emplace_back(id, std::move(h));
    return id;
}

void KeyInput::RemoveHandler(HandlerId id) {
    std::erase_if(_handlers, [id](const auto& e) { return e.first == id; });
}

void KeyInput::BeginCapture() {
    _capturing = true;
    _lastName.clear();
}

void KeyInput::Deliver() {
    // Done before the empty-queue return, so a frame without a key clears the name.
    _lastName = std::move(_pendingName);
    _pendingName.clear();
    if (_queue.empty()) return;
    // Handlers may press keys (they wait for the next frame) and add or remove handlers (each
    // one is looked up by id before it is called).
    _delivering.swap(_queue);
    for (Key key : _delivering) {
        InputActivity::NoteDown();
        // A handler added during this key is not in the list and waits for the next one.
        _ids.clear();
        for (const auto& h : _handlers)
            _ids.push_back(h.first);
        for (auto id = _ids.rbegin(); id != _ids.rend(); ++id) {
            auto it = std::find_if(_handlers.begin(), _handlers.end(), [&](const auto& e) { return e.first == *id; });
            if (it == _handlers.end()) continue;
            // A copy, so a handler that removes itself stays alive while it runs.
            Handler h = it->second;
            if (h(key)) break;
        }
    }
    _delivering.clear();
}

void KeyInput::Reset() {
    _handlers.clear();
    _queue.clear();
    _pendingName.clear();
    _lastName.clear();
    _capturing = false;
}

} // namespace Quorlin::Platform

/*
 * Commits a script's text to the focused field; with none focused it changes nothing and returns
 * false with the reason.
 */
#include "app/flow/ScriptTextInput.h"

#include "platform/engine/TextField.h"

namespace Quorlin::App {

bool ScriptTextInput::Type(const std::string& text, std::string& error) {
    Platform::TextField* field = Platform::TextField::Focused();
    if (field == nullptr) {
        error = "no focused text field";
        return false;
    }
    field->CommitText(text);
    return true;
}

} // namespace Quorlin::App

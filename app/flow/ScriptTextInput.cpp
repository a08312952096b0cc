#include "app/flow/ScriptTextInput.h"

namespace Quorlin::App {

bool ScriptTextInput::Type(const std::string& text, std::string& error) {
    (void)text;
    error = "no focused text field";
    return false;
}

} // namespace Quorlin::App

#pragma once
// Where a script's `type TEXT` goes: the focused text field, by the same path SDL's committed
// text takes, so a script types as a keyboard or an input method would.
#include <string>

namespace Quorlin::App {

class ScriptTextInput {
public:
    // Types `text` into the focused text field. False with the reason ("no focused text field").
    static bool Type(const std::string& text, std::string& error);
};

} // namespace Quorlin::App

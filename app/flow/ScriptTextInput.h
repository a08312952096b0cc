#pragma once
// Where a script's `type TEXT` goes: the focused text field. The engine has no text field yet,
// so there is never a focused one; connecting the text field means answering here.
#include <string>

namespace Quorlin::App {

class ScriptTextInput {
public:
    // Types `text` into the focused text field. False with the reason ("no focused text field").
    static bool Type(const std::string& text, std::string& error);
};

} // namespace Quorlin::App

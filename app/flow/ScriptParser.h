#pragma once
// The scripts of `quorlin --headless --script FILE`: one action a line (docs/script.md). A
// script is outside input, so the reader is bounded: at most kMaxLines lines of at most
// kMaxLineLength bytes, kMaxTokens words a line, and quoting is one level (a quoted word with
// the escapes \" and \\ only). A malformed script is refused whole, with its first bad line.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quorlin::App {

struct ScriptAction {
    enum class Kind {
        WaitScene,    // wait scene NAME [timeout S]
        WaitNode,     // wait node PATH [timeout S]
        WaitSeconds,  // wait S
        Click,        // click PATH
        Type,         // type TEXT
        Key,          // key NAME
        Drag,         // drag PATH DX DY
        Scroll,       // scroll PATH DY
        Pause,        // pause
        Resume,       // resume
        ExpectText,   // expect text PATH "TEXT"
        ExpectScene,  // expect scene NAME
        ExpectSprite, // expect sprite PATH NAME
        ExpectHidden, // expect hidden PATH
        Screenshot,   // screenshot FILE
        Quit,         // quit
        Down,         // down MS LANE
        Up,           // up MS LANE
    };
    Kind kind = Kind::Quit;
    int line = 0;       // 1-based line of the script
    std::string target; // scene name, node path, key name, file
    std::string text;   // type / expect text
    double seconds = 0; // wait S, or the timeout of a wait
    double x = 0;       // drag DX, scroll DY, down/up MS
    double y = 0;       // drag DY
    int lane = 0;       // down/up LANE
};

struct Script {
    std::vector<ScriptAction> actions;
};

class ScriptParser {
public:
    static constexpr size_t kMaxLines = 10'000;
    static constexpr size_t kMaxLineLength = 4'096;
    static constexpr size_t kMaxTokens = 16;
    // A wait's timeout when the line gives none, and the largest one a line may give.
    static constexpr double kDefaultTimeoutSeconds = 30.0;
    static constexpr double kMaxSeconds = 3'600.0;

    // The script, or none with "line N: reason" in `error`.
    static std::optional<Script> Parse(std::string_view text, std::string& error);
    // The words of one line (quoted words unquoted), or none with the reason in `error`.
    static std::optional<std::vector<std::string>> Split(std::string_view line, std::string& error);
};

} // namespace Quorlin::App

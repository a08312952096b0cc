/*
 * Turns script text into a list of typed actions, accepting it only when all its lines pass. Parse
 * cuts the text into lines, drops blank and comment lines, has Split break the rest into words and
 * hands those to ParseAction, which picks the rules by the first word. The helpers leave a bare
 * reason in a shared error string, and Parse puts the line number in front. The first failure ends
 * the work, so a caller gets the full script or nothing.
 */
#include "app/flow/ScriptParser.h"

#include <charconv>
#include <cmath>

#include "platform/engine/KeyInput.h"

namespace Quorlin::App {

namespace {

bool Number(const std::string& word, double& out) {
    const char* begin = word.data();
    const char* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(begin, end, out);
    // The whole word must be a finite number: "1e3" passes, while "5s" leaves a rest, "1e999" is
    // out of range and "inf" parses but fails the last test.
    return !word.empty() && ec == std::errc() && ptr == end && std::isfinite(out);
}

// Compares against the engine's own names for these keys, case included. KeyNamed in ScriptRunner
// walks the same list; a key added only here would be pressed as Escape there.
bool KnownKey(const std::string& name) {
    for (const auto key : {Platform::Key::Enter, Platform::Key::Space, Platform::Key::Escape, Platform::Key::Tab,
                           Platform::Key::Up, Platform::Key::Down})
        if (name == Platform::KeyName(key)) return true;
    return false;
}

// The checks for one line. It only borrows the word list and the error string, so both must
// outlive it; a check that fails writes the reason and returns false.
struct LineReader {
    const std::vector<std::string>& w;
    std::string& error;

    bool Count(size_t least, size_t most, const char* usage) {
        if (w.size() >= least && w.size() <= most) return true;
        error = std::string("expected `") + usage + "`";
        return false;
    }
    bool Seconds(const std::string& word, double& out, bool zeroAllowed) {
        // `wait S` lets zero through, while a timeout must be above it. NaN cannot slip past the
        // range tests, as Number accepts finite values only.
        if (!Number(word, out) || out < 0 || (!zeroAllowed && out == 0) || out > ScriptParser::kMaxSeconds) {
            error = "'" + word + "' is not a number of seconds (0-3600)";
            return false;
        }
        return true;
    }
    bool Offset(const std::string& word, double& out) {
        if (!Number(word, out) || std::fabs(out) > 100'000) {
            error = "'" + word + "' is not a distance in pixels";
            return false;
        }
        return true;
    }
};

bool ParseWait(const std::vector<std::string>& w, ScriptAction& a, LineReader& r) {
    // `wait 2.5` has two words and is handled here; `wait scene` has two as well but lacks its
    // name, so it falls through to the usage error.
    if (w.size() == 2 && w[1] != "scene" && w[1] != "node") {
        a.kind = ScriptAction::Kind::WaitSeconds;
        return r.Seconds(w[1], a.seconds, true);
    }
    if (w.size() < 3 || (w[1] != "scene" && w[1] != "node")) {
        r.error = "expected `wait scene NAME [timeout S]`, `wait node PATH [timeout S]` or `wait S`";
        return false;
    }
    a.kind = w[1] == "scene" ? ScriptAction::Kind::WaitScene : ScriptAction::Kind::WaitNode;
    a.target = w[2];
    // Stands when the line gives no timeout: `wait scene Main` keeps 30 s, `wait scene Main
    // timeout 5` replaces it with 5.
    a.seconds = ScriptParser::kDefaultTimeoutSeconds;
    if (w.size() == 3) return true;
    if (w.size() != 5 || w[3] != "timeout") {
        r.error = "expected `wait " + w[1] + " " + (w[1] == "scene" ? "NAME" : "PATH") + " [timeout S]`";
        return false;
    }
    return r.Seconds(w[4], a.seconds, false);
}

bool ParseTouch(const std::vector<std::string>& w, ScriptAction& a, LineReader& r) {
    a.kind = w[0] == "down" ? ScriptAction::Kind::Down : ScriptAction::Kind::Up;
    if (!r.Count(3, 3, w[0] == "down" ? "down MS LANE" : "up MS LANE")) return false;
    if (!Number(w[1], a.x) || a.x < 0) {
        r.error = "'" + w[1] + "' is not a playing time in ms";
        return false;
    }
    // Exactly one digit, so "01" and "4" are refused; the character's distance from '0' is then
    // the lane, '2' giving 2.
    if (w[2].size() != 1 || w[2][0] < '0' || w[2][0] > '3') {
        r.error = "'" + w[2] + "' is not a lane (0-3)";
        return false;
    }
    a.lane = w[2][0] - '0';
    return true;
}

// Needs at least one word, since w[0] is read unchecked. The action may be half filled when this
// returns false; Parse then drops it with the rest of the script.
bool ParseAction(const std::vector<std::string>& w, ScriptAction& a, std::string& error) {
    LineReader r{w, error};
    const std::string& verb = w[0];
    using K = ScriptAction::Kind;
    if (verb == "wait") return ParseWait(w, a, r);
    if (verb == "down" || verb == "up") return ParseTouch(w, a, r);
    if (verb == "click" || verb == "screenshot") {
        a.kind = verb == "click" ? K::Click : K::Screenshot;
        if (!r.Count(2, 2, verb == "click" ? "click PATH" : "screenshot FILE")) return false;
        a.target = w[1];
        return true;
    }
    if (verb == "type") {
        a.kind = K::Type;
        if (!r.Count(2, 2, "type TEXT (quoted when it has spaces)")) return false;
        a.text = w[1];
        return true;
    }
    if (verb == "key") {
        a.kind = K::Key;
        if (!r.Count(2, 2, "key NAME")) return false;
        if (!KnownKey(w[1])) {
            error = "unknown key '" + w[1] + "' (Enter, Space, Escape, Tab, Up, Down)";
            return false;
        }
        a.target = w[1];
        return true;
    }
    if (verb == "drag") {
        a.kind = K::Drag;
        if (!r.Count(4, 4, "drag PATH DX DY")) return false;
        a.target = w[1];
        return r.Offset(w[2], a.x) && r.Offset(w[3], a.y);
    }
    if (verb == "scroll") {
        a.kind = K::Scroll;
        if (!r.Count(3, 3, "scroll PATH DY")) return false;
        a.target = w[1];
        return r.Offset(w[2], a.x);
    }
    if (verb == "expect") {
        if (w.size() == 3 && w[1] == "scene") {
            a.kind = K::ExpectScene;
            a.target = w[2];
            return true;
        }
        // Words are counted after unquoting, so a text with spaces is still one word, and `""` is
        // an empty word that counts.
        if (w.size() == 4 && w[1] == "text") {
            a.kind = K::ExpectText;
            a.target = w[2];
            a.text = w[3];
            return true;
        }
        if (w.size() == 4 && w[1] == "sprite") {
            a.kind = K::ExpectSprite;
            a.target = w[2];
            a.text = w[3];
            return true;
        }
        if (w.size() == 3 && w[1] == "hidden") {
            a.kind = K::ExpectHidden;
            a.target = w[2];
            return true;
        }
        error = "expected `expect text PATH \"TEXT\"`, `expect sprite PATH NAME`, `expect hidden PATH` or "
                "`expect scene NAME`";
        return false;
    }
    if (verb == "pause" || verb == "resume" || verb == "quit") {
        a.kind = verb == "pause" ? K::Pause : verb == "resume" ? K::Resume : K::Quit;
        return r.Count(1, 1, verb.c_str());
    }
    error = "unknown action '" + verb + "'";
    return false;
}

} // namespace

std::optional<std::vector<std::string>> ScriptParser::Split(std::string_view line, std::string& error) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size()) break;
        // Tested only once another word has begun, so blanks after the 16th word do no harm.
        if (words.size() == kMaxTokens) {
            error = "more than 16 words";
            return std::nullopt;
        }
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\') {
                    // A backslash at the end of the line or before any other character is refused;
                    // `"a\"b"` gives a"b. Outside quotes a backslash is an ordinary character.
                    if (i >= line.size() || (line[i] != '"' && line[i] != '\\')) {
                        error = "only \\\" and \\\\ may follow a backslash in quotes";
                        return std::nullopt;
                    }
                    word += line[i++];
                } else {
                    word += c;
                }
            }
            if (!closed) {
                error = "unterminated quote";
                return std::nullopt;
            }
            // Without this, `"a"b` would pass as two words with no blank between them.
            if (i < line.size() && line[i] != ' ' && line[i] != '\t') {
                error = "a quoted word runs into the next one";
                return std::nullopt;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
                if (line[i] == '"') {
                    error = "a quote inside a word";
                    return std::nullopt;
                }
                word += line[i++];
            }
        }
        words.push_back(std::move(word));
    }
    return words;
}

std::optional<Script> ScriptParser::Parse(std::string_view text, std::string& error) {
    Script script;
    size_t start = 0;
    int number = 0;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        return std::nullopt;
    };
    // The breaks on `last` end the loop: an empty text still yields one empty line, and a text
    // ending in a newline yields an empty line after it.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        const bool last = end == text.size();
        start = end + 1;
        ++number;
        if (static_cast<size_t>(number) > kMaxLines) return fail("the script is longer than 10000 lines");
        // Removed before the length test, so the CR of a CRLF ending does not count towards the
        // limit.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > kMaxLineLength) return fail("longer than 4096 bytes");
        if (line.find('\0') != std::string_view::npos) return fail("a NUL byte");
        const size_t first = line.find_first_not_of(" \t");
        // `#` opens a comment only as the first non-blank character; later in a line it is part of
        // a word.
        if (first == std::string_view::npos || line[first] == '#') {
            if (last) break;
            continue;
        }
        std::string why;
        auto words = Split(line, why);
        if (!words) return fail(why);
        if (!words->empty()) {
            ScriptAction action;
            action.line = number;
            if (!ParseAction(*words, action, why)) return fail(why);
            script.actions.push_back(std::move(action));
        }
        if (last) break;
    }
    return script;
}

} // namespace Quorlin::App

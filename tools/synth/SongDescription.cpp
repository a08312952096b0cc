#include "tools/synth/SongDescription.h"

#include <array>
#include <charconv>
#include <cmath>
#include <set>

#include "tools/synth/StyleProfile.h"

namespace Quorlin::Synth {

namespace {

constexpr std::array<std::string_view, 8> StyleNames = {"pop",    "rock",     "electro",   "funk",
                                                        "ballad", "chiptune", "drumnbass", "jazz"};

constexpr std::array<std::string_view, 12> NoteNames = {"C",  "C#", "D",  "Eb", "E",  "F",
                                                        "F#", "G",  "Ab", "A",  "Bb", "B"};

std::string_view Trim(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && space(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && space(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

std::string Number(double v) {
    std::array<char, 32> buf{};
    const auto [ptr, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    return std::string(buf.data(), ec == std::errc() ? ptr : buf.data());
}

[[noreturn]] void Fail(const std::string& name, std::string_view value, const std::string& why) {
    throw SongDescriptionError(name + "=" + std::string(value) + ": " + why);
}

double ParseNumber(const std::string& name, std::string_view value, double lo, double hi) {
    double v = 0.0;
    const char* end = value.data() + value.size();
    const auto [ptr, ec] = std::from_chars(value.data(), end, v);
    if (value.empty() || ec != std::errc() || ptr != end || !std::isfinite(v)) {
        Fail(name, value, "not a number");
    }
    if (v < lo || v > hi) {
        Fail(name, value,
             "must be between " + std::to_string(static_cast<int>(lo)) + " and " +
                 std::to_string(static_cast<int>(hi)));
    }
    return v;
}

uint64_t ParseSeed(std::string_view value) {
    uint64_t v = 0;
    const char* end = value.data() + value.size();
    const auto [ptr, ec] = std::from_chars(value.data(), end, v);
    if (value.empty() || ec != std::errc() || ptr != end) {
        Fail("seed", value, "must be a whole number from 0 to 18446744073709551615");
    }
    return v;
}

SongScale ParseScale(std::string_view value) {
    const std::string v = Lower(value);
    if (v == "major" || v == "maj") {
        return SongScale::Major;
    }
    if (v == "minor" || v == "min" || v == "m") {
        return SongScale::Minor;
    }
    Fail("scale", value, "must be major or minor");
}

// "A", "a", "F#", "Eb minor", "C# maj", "Am", "Bbm".
void ParseKey(std::string_view value, int& root, bool& hasScale, SongScale& scale) {
    std::string_view rest = value;
    if (rest.empty()) {
        Fail("key", value, "missing note name");
    }
    const char letter = static_cast<char>(rest.front() >= 'a' ? rest.front() - 'a' + 'A' : rest.front());
    static constexpr std::array<int, 7> LetterPitch = {9, 11, 0, 2, 4, 5, 7}; // A..G
    if (letter < 'A' || letter > 'G') {
        Fail("key", value, "the note must be A to G");
    }
    root = LetterPitch[static_cast<size_t>(letter - 'A')];
    rest.remove_prefix(1);
    if (!rest.empty() && (rest.front() == '#' || rest.front() == 'b')) {
        root = (root + (rest.front() == '#' ? 1 : 11)) % 12;
        rest.remove_prefix(1);
    }
    rest = Trim(rest);
    hasScale = !rest.empty();
    if (hasScale) {
        try {
            scale = ParseScale(rest);
        } catch (const SongDescriptionError&) {
            Fail("key", value, "expected a note name and optionally major or minor");
        }
    }
}

} // namespace

std::string_view StyleName(SongStyle style) {
    return StyleNames[static_cast<size_t>(style)];
}

SongStyle StyleFromName(std::string_view name) {
    const std::string lower = Lower(Trim(name));
    for (size_t i = 0; i < StyleNames.size(); ++i) {
        if (lower == StyleNames[i]) {
            return static_cast<SongStyle>(i);
        }
    }
    std::string known;
    for (const auto n : StyleNames) {
        known += known.empty() ? "" : ", ";
        known += n;
    }
    Fail("style", name, "unknown style (known: " + known + ")");
}

SongDescription SongDescription::Parse(std::string_view text) {
    if (text.size() > MaxTextBytes) {
        throw SongDescriptionError("description is longer than " + std::to_string(MaxTextBytes) + " bytes");
    }
    SongDescription d;
    std::set<std::string> seen;
    bool hasStyle = false;
    bool hasTempo = false;
    bool hasScale = false;
    bool keyHasScale = false;

    size_t lineNo = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        const size_t nl = text.find('\n', pos);
        const std::string_view line = text.substr(pos, nl == std::string_view::npos ? text.npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++lineNo;
        if (Trim(line).empty() || Trim(line).front() == '#') {
            continue;
        }
        // A title may not contain ';', so splitting the line on it is unambiguous.
        size_t start = 0;
        while (start <= line.size()) {
            const size_t semi = line.find(';', start);
            const std::string_view entry =
                Trim(line.substr(start, semi == std::string_view::npos ? line.npos : semi - start));
            start = semi == std::string_view::npos ? line.size() + 1 : semi + 1;
            if (entry.empty()) {
                continue;
            }
            const size_t eq = entry.find('=');
            if (eq == std::string_view::npos) {
                throw SongDescriptionError("line " + std::to_string(lineNo) + ": \"" + std::string(entry) +
                                           "\" is not name=value");
            }
            const std::string name = Lower(Trim(entry.substr(0, eq)));
            const std::string_view value = Trim(entry.substr(eq + 1));
            if (!seen.insert(name).second) {
                throw SongDescriptionError("line " + std::to_string(lineNo) + ": " + name + " is given twice");
            }
            if (name == "style") {
                d.style = StyleFromName(value);
                hasStyle = true;
            } else if (name == "tempo" || name == "bpm") {
                d.tempo = ParseNumber(name, value, MinTempo, MaxTempo);
                hasTempo = true;
            } else if (name == "length") {
                d.lengthSeconds = ParseNumber(name, value, MinLengthSeconds, MaxLengthSeconds);
            } else if (name == "seed") {
                d.seed = ParseSeed(value);
            } else if (name == "key") {
                ParseKey(value, d.keyRoot, keyHasScale, d.scale);
            } else if (name == "scale") {
                d.scale = ParseScale(value);
                hasScale = true;
            } else if (name == "title") {
                if (value.empty() || value.size() > MaxTitleBytes) {
                    Fail(name, value, "must be 1 to " + std::to_string(MaxTitleBytes) + " bytes");
                }
                for (const char c : value) {
                    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                        Fail(name, "...", "contains a control character");
                    }
                }
                d.title = std::string(value);
            } else {
                throw SongDescriptionError("line " + std::to_string(lineNo) + ": unknown name \"" + name +
                                           "\" (known: style, tempo, length, seed, key, scale, title)");
            }
        }
    }
    if (seen.empty()) {
        throw SongDescriptionError("empty description");
    }
    if (!hasStyle) {
        throw SongDescriptionError("style is missing");
    }
    if (hasScale && keyHasScale) {
        throw SongDescriptionError("the scale is given both in key and in scale");
    }
    const StyleProfile& profile = ProfileOf(d.style);
    if (!hasTempo) {
        d.tempo = profile.defaultTempo;
    }
    if (!hasScale && !keyHasScale) {
        d.scale = profile.defaultScale;
    }
    // The song needs room for at least four bars plus its closing tail.
    const double barSeconds = 240.0 / d.tempo;
    if (d.lengthSeconds < 4.0 * barSeconds + 1.0) {
        throw SongDescriptionError("length=" + Number(d.lengthSeconds) + ": too short for four bars at " +
                                   Number(d.tempo) + " BPM (needs at least " +
                                   Number(std::ceil((4.0 * barSeconds + 1.0) * 10.0) / 10.0) + " s)");
    }
    return d;
}

std::string SongDescription::ToText() const {
    const auto number = Number;
    return "style=" + std::string(StyleName(style)) + "; tempo=" + number(tempo) + "; length=" + number(lengthSeconds) +
           "; seed=" + std::to_string(seed) + "; key=" + std::string(NoteNames[static_cast<size_t>(keyRoot % 12)]) +
           (scale == SongScale::Major ? " major" : " minor") + "; title=" + title;
}

int32_t SongDescription::LengthMs() const {
    return static_cast<int32_t>(std::floor(lengthSeconds * 1000.0 + 0.5));
}

} // namespace Quorlin::Synth

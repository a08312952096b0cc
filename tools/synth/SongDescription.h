#pragma once
// What a song should be: the short text a content author writes, parsed and checked.
//
// Text form: entries "name=value", one per line or separated by ';' on one line; blank lines
// and lines starting with '#' are ignored; names are case-insensitive; values are trimmed.
//   style=funk; tempo=104; length=90; seed=7; key=E minor; title=Rubber Floor
// Names: style, tempo (BPM), length (seconds), seed, key ("A", "F# minor", "Ebm", ...),
// scale (major|minor, when key does not say), title. Everything but style has a default.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Quorlin::Synth {

enum class SongStyle { Pop, Rock, Electro, Funk, Ballad, Chiptune, DrumNBass, Jazz };

enum class SongScale { Major, Minor };

// A description that cannot be used; the message says which entry and why.
class SongDescriptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SongDescription {
    std::string title = "Untitled";
    SongStyle style = SongStyle::Pop;
    double tempo = 120.0;        // beats per minute
    double lengthSeconds = 90.0; // whole song, tail included
    uint64_t seed = 1;
    int keyRoot = 0; // pitch class of the tonic, 0 = C
    SongScale scale = SongScale::Major;

    static constexpr double MinTempo = 60.0;
    static constexpr double MaxTempo = 240.0;
    static constexpr double MinLengthSeconds = 5.0;
    // Bounds the memory of one render (about 160 MB of buffers at the limit).
    static constexpr double MaxLengthSeconds = 300.0;
    static constexpr size_t MaxTextBytes = 64 * 1024;
    static constexpr size_t MaxTitleBytes = 120;

    // Throws SongDescriptionError.
    static SongDescription Parse(std::string_view text);

    // The canonical one-line text; Parse(ToText()) gives the same description.
    std::string ToText() const;

    int32_t LengthMs() const;

    bool operator==(const SongDescription&) const = default;
};

std::string_view StyleName(SongStyle style);
// Throws SongDescriptionError for an unknown name.
SongStyle StyleFromName(std::string_view name);

} // namespace Quorlin::Synth

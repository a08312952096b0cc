/*
 * Turns a voice or section value into its lowercase name by using it as an index, so each table
 * must list its names in the order of the enum.
 */
#include "tools/synth/SongScore.h"

#include <array>

namespace Quorlin::Synth {

std::string_view VoiceName(NoteVoice voice) {
    static constexpr std::array<std::string_view, 7> Names = {"kick", "snare", "hihat", "crash",
                                                              "bass", "lead",  "chord"};
    return Names[static_cast<size_t>(voice)];
}

std::string_view SectionName(SectionKind kind) {
    static constexpr std::array<std::string_view, 5> Names = {"intro", "verse", "chorus", "bridge", "outro"};
    return Names[static_cast<size_t>(kind)];
}

} // namespace Quorlin::Synth

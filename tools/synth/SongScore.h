#pragma once
// The notes of a song as played: what the composer writes, what the renderer sounds and what
// the chart generator follows.
#include <cstdint>
#include <string_view>
#include <vector>

namespace Quorlin::Synth {

enum class NoteVoice { Kick, Snare, HiHat, Crash, Bass, Lead, Chord };

enum class SectionKind { Intro, Verse, Chorus, Bridge, Outro };

struct NoteEvent {
    int32_t onsetMs = 0;    // from the start of the music
    int32_t durationMs = 0; // how long the note sounds before its release
    int pitch = 0;          // MIDI note number; drums carry a fixed one
    NoteVoice voice = NoteVoice::Lead;
    float accent = 1.0f; // 0..1, loudness and emphasis
    int32_t step = 0;    // position in sixteenth notes from the start (before swing)
    SectionKind section = SectionKind::Intro;
};

struct SongSection {
    SectionKind kind = SectionKind::Intro;
    int firstBar = 0;
    int barCount = 0;
    int32_t startMs = 0;
    int32_t endMs = 0;
};

struct SongScore {
    double tempo = 120.0;
    int32_t lengthMs = 0;
    std::vector<SongSection> sections;
    std::vector<NoteEvent> events; // ascending by onset, then by voice
};

std::string_view VoiceName(NoteVoice voice);
std::string_view SectionName(SectionKind kind);

} // namespace Quorlin::Synth

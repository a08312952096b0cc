#pragma once
// The musical character of each style: grooves, harmony, instruments. Plain data, so a style
// is tuned by editing its table entry in StyleProfile.cpp and nothing else.
#include <array>
#include <string_view>
#include <vector>

#include "tools/synth/SongDescription.h"

namespace Quorlin::Synth {

enum class Wave { Sine, Triangle, Saw, Square, Pulse25, Organ, Bell, SuperSaw };

enum class BassPattern { RootEighths, RootFifth, Walking, Funk, OffbeatHouse, LongSub, Octaves };

enum class ChordPattern { Pad, Stabs, Power, Arpeggio, Comp, Piano };

using Progression = std::array<int, 4>; // scale degrees, 0 = tonic, one chord per chord span

struct StyleProfile {
    SongStyle style;
    double defaultTempo;
    SongScale defaultScale;

    // 16-step grooves per bar: 'x' hit, 'o' soft hit, '.' nothing. [0] verse level, [1] chorus.
    std::array<std::string_view, 2> kick;
    std::array<std::string_view, 2> snare;
    std::array<std::string_view, 2> hat;
    bool ride;      // the hat line is a ride cymbal (longer, brighter ring)
    double swing8;  // delay of off-beat eighths, in sixteenths (0.66 is a triplet feel)
    double swing16; // delay of odd sixteenths, in sixteenths

    int barsPerChord;
    std::vector<Progression> verse;
    std::vector<Progression> chorus;
    std::vector<Progression> bridge;
    bool sevenths;

    BassPattern bass;
    Wave bassWave;

    Wave leadWave;
    int leadCentre; // MIDI note around which the melody moves
    // Beat rhythm cells the melody is built from ('x' onset, '.' continue/rest), drawn at random.
    std::vector<std::string_view> verseCells;
    std::vector<std::string_view> chorusCells;
    double legato;    // share of the gap to the next note a lead note sounds (0..1)
    double leadDelay; // echo send of the lead

    ChordPattern chords;
    Wave chordWave;
    double chordLevel;
};

const StyleProfile& ProfileOf(SongStyle style);

} // namespace Quorlin::Synth

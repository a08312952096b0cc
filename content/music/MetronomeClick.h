#pragma once
// The calibration metronome's two clicks, synthesised: a short, sharp tick whose onset is its
// first sample (so the beat is where the sound starts), higher for the bar's first beat.
#include "platform/audio/AudioClip.h"

namespace Korvo::Game {

class MetronomeClick {
public:
    static constexpr int kSampleRate = 44100;
    // Length of a click; shorter than any beat the metronome plays.
    static constexpr double kSeconds = 0.06;

    // accent: the bar's first beat.
    static Quorlin::Platform::AudioClipPtr Make(bool accent);
};

} // namespace Korvo::Game

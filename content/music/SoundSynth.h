#pragma once
// The interface sounds and the menu music loop, synthesised from a few notes. Same samples on
// every run (fixed notes, fixed envelopes, no noise source), so a recorded headless mix of a
// click is repeatable.
#include "content/music/SoundType.h"
#include "platform/audio/AudioClip.h"

namespace Korvo::Game {

class SoundSynth {
public:
    static constexpr int kSampleRate = 22050;

    // A short mono clip for each effect: Back falls, Next rises, Play is a bright arpeggio,
    // CountDown a wooden tick.
    static Quorlin::Platform::AudioClipPtr Effect(SoundType type);
    // Eight bars of a soft chord progression that ends where it starts, so it loops seamlessly.
    static Quorlin::Platform::AudioClipPtr MenuMusic();
};

} // namespace Korvo::Game

/*
 * Turns short lists of notes into mono 16-bit clips. Effect and MenuMusic describe the notes by
 * MIDI number, Render adds each note's shaped tone into one float mix, and ToClip scales that mix
 * to a fixed peak and converts it. Nothing is kept between calls, so a clip depends only on its
 * notes.
 */
#include "content/music/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace Korvo::Game {

namespace P = Quorlin::Platform;

namespace {

// Times count from the start of the clip. Since ToClip scales the finished mix, gain sets a note's
// loudness relative to the others in its clip, not the final level.
struct Note {
    double startSeconds;
    double lengthSeconds;
    double hz;
    double gain;
};

double MidiHz(int midi) {
    // Key 69 is 440 Hz and twelve keys double the pitch, so key 81 gives 880 Hz.
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// A sine with its octave and a little fifth above: round, but audible on small speakers.
double Voice(double phase) {
    return std::sin(phase) + 0.35 * std::sin(2.0 * phase) + 0.12 * std::sin(3.0 * phase);
}

// Attack of 5 ms, then an exponential decay that reaches silence at the note's end.
double Envelope(double t, double length) {
    if (t < 0.0 || t >= length) return 0.0;
    // Notes shorter than 20 ms rise over a quarter of their length instead, so the attack never
    // fills the note.
    const double attack = std::min(0.005, length / 4.0);
    const double rise = t < attack ? t / attack : 1.0;
    // The exponential alone would stop at e^-4, about 0.018, and click; the linear factor brings
    // it down to zero.
    const double fall = std::exp(-4.0 * t / length) * (1.0 - t / length);
    return rise * fall;
}

std::vector<float> Render(const std::vector<Note>& notes, double seconds) {
    const auto frames = static_cast<size_t>(seconds * SoundSynth::kSampleRate);
    std::vector<float> mix(frames, 0.0f);
    for (const Note& n : notes) {
        const auto first = static_cast<size_t>(n.startSeconds * SoundSynth::kSampleRate);
        const auto count = static_cast<size_t>(n.lengthSeconds * SoundSynth::kSampleRate);
        // The second condition cuts a note that would run past the end of the mix.
        for (size_t i = 0; i < count && first + i < frames; ++i) {
            const double t = static_cast<double>(i) / SoundSynth::kSampleRate;
            const double phase = 2.0 * std::numbers::pi * n.hz * t;
            mix[first + i] += static_cast<float>(n.gain * Envelope(t, n.lengthSeconds) * Voice(phase));
        }
    }
    return mix;
}

P::AudioClipPtr ToClip(const std::vector<float>& mix, const char* name) {
    float peak = 0.0f;
    for (float s : mix)
        peak = std::max(peak, std::abs(s));
    // The loudest sample lands at 0.8 of full scale, about 26214, so overlapping notes cannot
    // overflow 16 bits. A silent mix gets scale 0 rather than a division by zero.
    const float scale = peak > 0.0f ? 0.8f / peak : 0.0f;
    std::vector<int16_t> samples(mix.size());
    std::transform(mix.begin(), mix.end(), samples.begin(),
                   [scale](float s) { return static_cast<int16_t>(std::lround(s * scale * 32767.0f)); });
    return std::make_shared<const P::AudioClip>(std::move(samples), SoundSynth::kSampleRate, 1, name);
}

} // namespace

P::AudioClipPtr SoundSynth::Effect(SoundType type) {
    switch (type) {
    case SoundType::Back:
        // The second note starts at 0.05 s, before the first ends at 0.07 s, so the two run
        // together; the clip's 0.15 s leaves room for the last to end at 0.14 s.
        return ToClip(Render({{0.0, 0.07, MidiHz(79), 1.0}, {0.05, 0.09, MidiHz(74), 0.9}}, 0.15), "se_back");
    case SoundType::Next:
        return ToClip(Render({{0.0, 0.06, MidiHz(76), 0.9}, {0.04, 0.08, MidiHz(83), 1.0}}, 0.13), "se_next");
    case SoundType::Play:
        return ToClip(Render({{0.0, 0.12, MidiHz(72), 0.8},
                              {0.06, 0.12, MidiHz(76), 0.8},
                              {0.12, 0.14, MidiHz(79), 0.9},
                              {0.18, 0.22, MidiHz(84), 1.0}},
                             0.42),
                      "se_play");
    case SoundType::CountDown:
        return ToClip(Render({{0.0, 0.05, MidiHz(93), 1.0}, {0.0, 0.12, MidiHz(81), 0.5}}, 0.14), "se_countdown");
    }
    return nullptr;
}

P::AudioClipPtr SoundSynth::MenuMusic() {
    // I–vi–IV–V twice at 96 beats per minute, four beats a bar: a held chord and a walking
    // arpeggio over it. The last bar leads back to the first.
    constexpr double kBeat = 60.0 / 96.0;
    constexpr int kBars = 8;
    const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    std::vector<Note> notes;
    for (int bar = 0; bar < kBars; ++bar) {
        const auto& chord = chords[bar % 4];
        // A beat lasts 0.625 s, so bars start 2.5 s apart and the eight of them fill 20 s.
        const double barStart = bar * 4 * kBeat;
        for (int key : chord)
            notes.push_back({barStart, 4 * kBeat, MidiHz(key - 12), 0.18});
        notes.push_back({barStart, 2 * kBeat, MidiHz(chord[0] - 24), 0.3});
        notes.push_back({barStart + 2 * kBeat, 2 * kBeat, MidiHz(chord[0] - 24), 0.25});
        for (int step = 0; step < 8; ++step) {
            // Cycles through the three chord tones and moves up an octave halfway; the first bar
            // plays 60, 64, 67, 60, 76, 79, 72, 76.
            const int key = chord[step % 3] + (step >= 4 ? 12 : 0);
            notes.push_back({barStart + step * kBeat / 2, kBeat / 2, MidiHz(key), 0.22});
        }
    }
    // The last bar's notes fade to zero by the clip's end, so the jump back to the start does not
    // click.
    return ToClip(Render(notes, kBars * 4 * kBeat), "menu_music");
}

} // namespace Korvo::Game

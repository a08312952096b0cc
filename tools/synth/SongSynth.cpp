/*
 * Plays a composed score into stereo 16-bit PCM in two passes. First each event is added into one
 * floating-point Bus: drums through RenderDrum with the style's Kit, pitched notes through
 * RenderTone with a Tone built from the style profile. Then Master reads the summed Bus once,
 * mixes in the echo and limits the result, so it must run after the last note. The Bus is as long
 * as the score, and both renderers stop at its end. Noise seeds come from the song seed and the
 * event's position in the score, so equal input gives equal noise.
 */
#include "tools/synth/SongSynth.h"

#include <algorithm>
#include <cmath>

#include "tools/synth/SongComposer.h"
#include "tools/synth/StyleProfile.h"
#include "tools/synth/SynthMath.h"

namespace Quorlin::Synth {

namespace {

using namespace SynthMath;

constexpr double Sr = SongSynth::SampleRate;

struct Bus {
    explicit Bus(size_t frames) : left(frames, 0.0f), right(frames, 0.0f), send(frames, 0.0f) {}
    std::vector<float> left;
    std::vector<float> right;
    std::vector<float> send; // mono echo send of the lead
    size_t Frames() const { return left.size(); }

    void Add(size_t n, double value, double pan, double sendLevel) {
        // Simple linear balance: the centre keeps full level on both sides.
        const double gl = pan > 0.0 ? 1.0 - pan : 1.0;
        // A pan of -0.35 leaves the left at 1 and cuts the right to 0.65, so panning never boosts
        // a side.
        const double gr = pan < 0.0 ? 1.0 + pan : 1.0;
        left[n] += static_cast<float>(value * gl);
        right[n] += static_cast<float>(value * gr);
        if (sendLevel > 0.0) {
            send[n] += static_cast<float>(value * sendLevel);
        }
    }
};

// xorshift32 white noise in [-1, 1); one generator per struck note, seeded from the note.
class Noise {
public:
    // Zero is a fixed point of xorshift and would give a constant -1 instead of noise, hence the
    // substitute seed.
    explicit Noise(uint32_t seed) : _s(seed ? seed : 0x9E3779B9u) {}
    double Next() {
        _s ^= _s << 13;
        _s ^= _s >> 17;
        _s ^= _s << 5;
        return static_cast<double>(_s) * (2.0 / 4294967296.0) - 1.0;
    }

private:
    uint32_t _s;
};

// Smooths the jump of a saw or pulse over one sample on either side, which lowers aliasing. t is
// the phase in turns since the jump and dt the phase step per sample; further away the result is
// 0. At t = 0 it returns -1, which lifts Saw from -1 to the midpoint 0.
double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

class Oscillator {
public:
    explicit Oscillator(Wave wave) : _wave(wave) {}

    // Returns the sample at the current phase and only then advances by freq / Sr, so the
    // frequency may change between calls, as vibrato does, without a jump in the wave.
    double Next(double freq) {
        const double dt = freq / Sr;
        double out = 0.0;
        switch (_wave) {
        case Wave::Sine:
            out = TableSinTurns(_phase);
            break;
        case Wave::Triangle:
            out = 4.0 * std::fabs(_phase - 0.5) - 1.0;
            break;
        case Wave::Saw:
            out = Saw(_phase, dt);
            break;
        case Wave::Square:
            out = Pulse(_phase, dt, 0.5);
            break;
        case Wave::Pulse25:
            out = Pulse(_phase, dt, 0.25);
            break;
        case Wave::Organ:
            out = 0.6 * TableSinTurns(_phase) + 0.3 * TableSinTurns(2.0 * _phase) + 0.15 * TableSinTurns(3.0 * _phase);
            break;
        case Wave::Bell:
            // Two-operator FM with a decaying index: bright attack, mellow sustain.
            out = TableSinTurns(_phase + _index * 0.18 * TableSinTurns(2.0 * _phase));
            _index *= 0.99993;
            break;
        case Wave::SuperSaw: {
            const double dt2 = dt * 1.0069;
            const double dt3 = dt * 0.9932;
            out = (Saw(_phase, dt) + Saw(_phase2, dt2) + Saw(_phase3, dt3)) * 0.42;
            _phase2 = Advance(_phase2, dt2);
            _phase3 = Advance(_phase3, dt3);
            break;
        }
        }
        _phase = Advance(_phase, dt);
        return out;
    }

    // Only SuperSaw reads these two phases; starting them apart keeps its three saws from adding
    // up in step at the onset.
    void StartPhases(double a, double b) {
        _phase2 = a;
        _phase3 = b;
    }

private:
    // Takes off at most one turn, so it relies on a step below 1, meaning a frequency below the
    // sample rate.
    static double Advance(double phase, double dt) {
        phase += dt;
        return phase >= 1.0 ? phase - 1.0 : phase;
    }
    static double Saw(double phase, double dt) { return 2.0 * phase - 1.0 - PolyBlep(phase, dt); }
    // A pulse jumps up at phase 0 and down at phase width, so it needs two corrections of opposite
    // sign. The second phase is shifted to read 0 at the falling edge: for width 0.25, 0.25 + 0.75
    // wraps to 0.
    static double Pulse(double phase, double dt, double width) {
        double v = phase < width ? 1.0 : -1.0;
        v += PolyBlep(phase, dt);
        v -= PolyBlep(Wrap01(phase + 1.0 - width), dt);
        return v;
    }

    Wave _wave;
    double _phase = 0.0;
    double _phase2 = 0.0;
    double _phase3 = 0.0;
    double _index = 1.0;
};

// How one pitched instrument sounds.
struct Tone {
    Wave wave = Wave::Saw;
    double level = 0.3;
    double attack = 0.005; // s
    double decayTau = 0.2; // s, towards the sustain level
    double sustain = 0.7;
    double release = 0.06;  // s, linear
    double cutoff = 3000.0; // Hz, two cascaded one-pole low-passes
    double cutoffEnv = 2000.0;
    double cutoffTau = 0.1;
    double drive = 0.0; // > 0 saturates (rock guitars, bass grit)
    double pan = 0.0;
    double send = 0.0;
    double vibrato = 0.0; // relative pitch depth
};

// Negative times become frame 0, which keeps the cast to an unsigned type in range; 10 ms gives
// 441 frames.
size_t MsToFrame(double ms) {
    return static_cast<size_t>(std::max<int64_t>(0, RoundToInt(ms * (Sr / 1000.0))));
}

// Adds one pitched note to the bus: oscillator, two low-passes, optional saturation, then the
// amplitude envelope. The envelope comes last, so the amount of saturation does not depend on
// accent or fade. A note that begins past the end of the bus gives an empty loop.
void RenderTone(Bus& bus, const NoteEvent& e, const Tone& t, double levelScale = 1.0) {
    const size_t start = MsToFrame(e.onsetMs);
    const size_t gate = MsToFrame(static_cast<double>(e.onsetMs) + e.durationMs);
    const size_t releaseFrames = std::max<size_t>(1, MsToFrame(t.release * 1000.0));
    const size_t end = std::min(bus.Frames(), gate + releaseFrames);
    const double freq = MidiToHz(e.pitch);
    const size_t attackFrames = std::max<size_t>(1, MsToFrame(t.attack * 1000.0));
    const double decay = DecayPerSample(t.decayTau, Sr);
    const double filterDecay = DecayPerSample(t.cutoffTau, Sr);
    const double level = t.level * levelScale * (0.55 + 0.45 * e.accent);
    Oscillator osc(t.wave);
    osc.StartPhases(0.31, 0.67);
    double d = 1.0;
    double fenv = 1.0;
    double lp1 = 0.0;
    double lp2 = 0.0;
    double env = 0.0;
    double envAtGate = -1.0;
    double c = 0.0;
    for (size_t n = start; n < end; ++n) {
        const size_t k = n - start;
        if (n < gate) {
            const double a = k < attackFrames ? static_cast<double>(k) / attackFrames : 1.0;
            env = a * (t.sustain + (1.0 - t.sustain) * d);
            d *= decay;
        } else {
            // The level is captured once, at the first release frame; -1 means not yet taken.
            // Fading from that value instead of the sustain level avoids a jump when a note ends
            // during its attack, and a note of zero duration stays silent.
            if (envAtGate < 0.0) {
                envAtGate = env;
            }
            env = envAtGate * (1.0 - static_cast<double>(n - gate) / releaseFrames);
        }
        double f = freq;
        if (t.vibrato > 0.0 && k > 6615) { // vibrato creeps in after 150 ms
            // Depth grows from zero over 11025 samples (250 ms), so the pitch does not jump when
            // vibrato starts and reaches full swing 400 ms into the note.
            const double depth = std::min(1.0, (k - 6615) / 11025.0) * t.vibrato;
            f *= 1.0 + depth * TableSinTurns(5.5 * k / Sr);
        }
        double x = osc.Next(f);
        if (k % 16 == 0) { // the filter sweep is slow; its coefficient need not move every sample
            // The first pass has k = 0, so the coefficient is set before its first use.
            c = OnePoleCoefficient(std::min(t.cutoff + t.cutoffEnv * fenv, 0.45 * Sr), Sr);
        }
        fenv *= filterDecay;
        lp1 += c * (x - lp1);
        lp2 += c * (lp1 - lp2);
        x = lp2;
        if (t.drive > 0.0) {
            // Dividing by the clipped peak keeps an input of 1 at 1 while quieter ones rise: with
            // drive 2.5, 0.5 comes out at about 0.96.
            x = SoftClip(x * (1.0 + t.drive)) / SoftClip(1.0 + t.drive);
        }
        bus.Add(n, x * env * level, t.pan, t.send);
    }
}

// The drum kit differs a little per style; everything else about the drums is shared.
struct Kit {
    double kickTau = 0.13;
    double kickLevel = 0.85;
    double kickSweep = 110.0;
    double snareTau = 0.07;
    double snareLevel = 0.42;
    double hatTau = 0.028;
    double hatLevel = 0.16;
    int noiseHold = 1; // > 1 holds each noise value for that many samples (8-bit crunch)
};

Kit KitFor(SongStyle style) {
    Kit k;
    switch (style) {
    case SongStyle::Electro:
        k.kickTau = 0.2;
        k.kickLevel = 0.95;
        break;
    case SongStyle::Chiptune:
        k.noiseHold = 6;
        k.kickSweep = 160.0;
        k.hatLevel = 0.12;
        break;
    case SongStyle::Jazz:
        k.snareTau = 0.12;
        k.snareLevel = 0.22;
        k.kickLevel = 0.5;
        // Above 0.1 s RenderDrum treats the hat as a long ring and stops it after three time
        // constants, here 900 ms.
        k.hatTau = 0.3;
        k.hatLevel = 0.09;
        break;
    case SongStyle::Ballad:
        k.kickLevel = 0.6;
        k.snareLevel = 0.3;
        k.hatLevel = 0.1;
        break;
    case SongStyle::DrumNBass:
        k.snareLevel = 0.5;
        k.kickTau = 0.1;
        break;
    default:
        break;
    }
    return k;
}

// Seeds a drum hit from its index among all events, so inserting a note changes the noise of the
// hits after it. The shifts fold high bits into the low 32 that survive the cast.
uint32_t NoteSeed(uint64_t songSeed, size_t index) {
    uint64_t z = songSeed * 0x9E3779B97F4A7C15ULL + index * 0xBF58476D1CE4E5B9ULL + 1;
    z ^= z >> 31;
    return static_cast<uint32_t>(z ^ (z >> 32));
}

// Adds one drum hit to the bus. Its length comes from the voice and the kit; the event's
// durationMs and pitch are not read, and a pitched voice adds nothing.
void RenderDrum(Bus& bus, const NoteEvent& e, const Kit& kit, uint32_t seed) {
    const size_t start = MsToFrame(e.onsetMs);
    Noise noise(seed);
    double held = 0.0;
    auto nextNoise = [&](size_t k) {
        // Callers count k up from 0, so the first call draws a value; with noiseHold 6, frames 0
        // to 5 share one draw.
        if (k % static_cast<size_t>(kit.noiseHold) == 0) {
            held = noise.Next();
        }
        return held;
    };
    const double accent = 0.35 + 0.65 * e.accent;
    switch (e.voice) {
    case NoteVoice::Kick: {
        const size_t end = std::min(bus.Frames(), start + MsToFrame(400));
        const double ampDecay = DecayPerSample(kit.kickTau, Sr);
        const double sweepDecay = DecayPerSample(0.028, Sr);
        double amp = 1.0;
        double sweep = 1.0;
        double phase = 0.0;
        for (size_t n = start; n < end; ++n) {
            const size_t k = n - start;
            // At the default sweep the pitch drops from 156 Hz towards 46 Hz with a 28 ms time
            // constant. Adding up the phase step by step keeps the wave continuous while the
            // frequency moves.
            const double f = 46.0 + kit.kickSweep * sweep;
            phase = Wrap01(phase + f / Sr);
            double x = TableSinTurns(phase) * amp;
            if (k < 90) {
                x += nextNoise(k) * 0.25 * (1.0 - k / 90.0); // beater click
            }
            bus.Add(n, SoftClip(1.6 * x) * kit.kickLevel * accent, 0.0, 0.0);
            amp *= ampDecay;
            sweep *= sweepDecay;
        }
        break;
    }
    case NoteVoice::Snare: {
        const size_t end = std::min(bus.Frames(), start + MsToFrame(kit.snareTau * 6000.0));
        const double noiseDecay = DecayPerSample(kit.snareTau, Sr);
        const double toneDecay = DecayPerSample(0.045, Sr);
        const double lpc = OnePoleCoefficient(1200.0, Sr);
        double amp = 1.0;
        double tone = 1.0;
        double lp = 0.0;
        double phase = 0.0;
        for (size_t n = start; n < end; ++n) {
            const size_t k = n - start;
            const double w = nextNoise(k);
            lp += lpc * (w - lp);
            phase = Wrap01(phase + 185.0 / Sr);
            // Noise minus its low-passed copy is a high-pass, which leaves the body of the drum to
            // the 185 Hz tone.
            const double x = (w - lp) * amp + 0.55 * TableSinTurns(phase) * tone;
            bus.Add(n, x * kit.snareLevel * accent, -0.08, 0.0);
            amp *= noiseDecay;
            tone *= toneDecay;
        }
        break;
    }
    case NoteVoice::HiHat:
    case NoteVoice::Crash: {
        const bool crash = e.voice == NoteVoice::Crash;
        const double tau = crash ? 0.55 : kit.hatTau;
        // Long rings stop at three time constants, faded so the cut is not heard.
        const size_t length = MsToFrame(tau * (crash || tau > 0.1 ? 3000.0 : 5000.0));
        const size_t end = std::min(bus.Frames(), start + length);
        const double decay = DecayPerSample(tau, Sr);
        const double lpc = OnePoleCoefficient(crash ? 4000.0 : 6500.0, Sr);
        const double level = crash ? 0.22 : kit.hatLevel;
        double amp = 1.0;
        double lp = 0.0;
        double p1 = 0.0;
        double p2 = 0.0;
        for (size_t n = start; n < end; ++n) {
            const size_t k = n - start;
            const double w = nextNoise(k);
            lp += lpc * (w - lp);
            // Two inharmonic partials give the noise a metallic ring.
            p1 = Wrap01(p1 + 3140.0 / Sr);
            p2 = Wrap01(p2 + 4790.0 / Sr);
            const double metal = (p1 < 0.5 ? 0.2 : -0.2) + (p2 < 0.5 ? 0.15 : -0.15);
            // Over the last fifth the gain falls in a straight line from 1 towards 0: with length
            // 1000, frame 900 gets 0.5.
            const double tail = k * 5 > length * 4 ? 5.0 * (length - k) / length : 1.0;
            const double x = ((w - lp) + metal * 0.5) * amp * tail;
            bus.Add(n, x * level * accent, crash ? -0.3 : 0.3, 0.0);
            amp *= decay;
        }
        break;
    }
    default:
        break;
    }
}

Tone BassTone(const StyleProfile& p) {
    Tone t;
    t.wave = p.bassWave;
    t.level = 0.42;
    t.attack = 0.004;
    t.decayTau = 0.25;
    t.sustain = 0.75;
    t.release = 0.04;
    t.cutoff = 380.0;
    t.cutoffEnv = 1300.0;
    t.cutoffTau = 0.08;
    t.drive = 0.6;
    if (p.bassWave == Wave::Sine) {
        t.level = 0.55;
        t.drive = 0.3;
    }
    // This runs after the sine adjustments, so its level and drive win for a jazz bass with a sine
    // wave.
    if (p.style == SongStyle::Jazz) { // upright: round and plucked
        t.sustain = 0.35;
        t.decayTau = 0.3;
        t.cutoff = 500.0;
        t.drive = 0.0;
        t.level = 0.5;
    }
    return t;
}

Tone LeadTone(const StyleProfile& p) {
    Tone t;
    t.wave = p.leadWave;
    t.level = 0.26;
    t.send = p.leadDelay;
    t.pan = 0.08;
    t.vibrato = 0.004;
    t.cutoff = 2600.0;
    t.cutoffEnv = 3000.0;
    t.cutoffTau = 0.15;
    switch (p.style) {
    case SongStyle::Rock:
        t.drive = 2.5;
        t.cutoff = 2200.0;
        t.level = 0.22;
        break;
    case SongStyle::Ballad:
        t.attack = 0.04;
        t.release = 0.25;
        t.vibrato = 0.006;
        t.level = 0.32;
        t.cutoff = 2000.0;
        break;
    case SongStyle::Chiptune:
        // With a zero envelope the filter stays at 9000 Hz, and zero vibrato skips the pitch
        // modulation in RenderTone.
        t.cutoff = 9000.0;
        t.cutoffEnv = 0.0;
        t.vibrato = 0.0;
        t.level = 0.16;
        t.sustain = 0.8;
        break;
    case SongStyle::Jazz:
        t.sustain = 0.25;
        t.decayTau = 0.5;
        t.release = 0.2;
        t.vibrato = 0.0;
        t.level = 0.34;
        break;
    case SongStyle::Funk:
        t.sustain = 0.55;
        t.decayTau = 0.12;
        t.level = 0.3;
        break;
    default:
        break;
    }
    return t;
}

// Shaped by the chord pattern, not the style. The send stays 0, so chords get no echo, and
// RenderScore sets the pan for each note.
Tone ChordTone(const StyleProfile& p) {
    Tone t;
    t.wave = p.chordWave;
    t.level = p.chordLevel;
    switch (p.chords) {
    case ChordPattern::Pad:
        t.attack = 0.12;
        t.release = 0.35;
        t.sustain = 0.85;
        t.cutoff = 1300.0;
        t.cutoffEnv = 600.0;
        t.cutoffTau = 0.6;
        break;
    case ChordPattern::Power:
        t.drive = 3.0;
        t.cutoff = 1800.0;
        t.release = 0.05;
        break;
    case ChordPattern::Stabs:
        t.sustain = 0.4;
        t.decayTau = 0.08;
        t.release = 0.04;
        break;
    case ChordPattern::Arpeggio:
        t.cutoff = 6000.0;
        t.release = 0.02;
        break;
    case ChordPattern::Piano:
    case ChordPattern::Comp:
        t.sustain = 0.2;
        t.decayTau = 0.6;
        t.release = 0.15;
        t.cutoff = 2500.0;
        break;
    }
    return t;
}

// Ping-pong echo of the lead send, then a peak limiter and a soft clip into 16 bits.
std::vector<int16_t> Master(Bus& bus, double tempo) {
    const size_t frames = bus.Frames();
    // Three quarters of a beat, 375 ms at tempo 120. The tempo must be above zero; the minimum of
    // one frame keeps the modulo below valid.
    const size_t delay = std::max<size_t>(1, MsToFrame(0.75 * 60000.0 / tempo));
    std::vector<double> ringL(delay, 0.0);
    std::vector<double> ringR(delay, 0.0);
    const double feedback = 0.38;
    const double tone = OnePoleCoefficient(2500.0, Sr);
    double damp = 0.0;

    const double threshold = 0.86;
    const double attack = 1.0 - DecayPerSample(0.001, Sr);
    const double release = 1.0 - DecayPerSample(0.15, Sr);
    double envelope = 0.0;
    const size_t fade = std::min(frames, MsToFrame(30.0));

    std::vector<int16_t> pcm(frames * 2);
    for (size_t n = 0; n < frames; ++n) {
        const size_t slot = n % delay;
        const double echoL = ringL[slot];
        const double echoR = ringR[slot];
        damp += tone * (bus.send[n] - damp);
        // Both slots were read before being overwritten, so the echoes are what was stored one
        // delay earlier. A sound returns on the left after one delay, on the right after two, then
        // on the left after three at 0.38 of the level.
        ringL[slot] = damp + feedback * echoR;
        ringR[slot] = echoL;
        double l = bus.left[n] + 0.7 * echoL;
        double r = bus.right[n] + 0.7 * echoR;

        // Both sides share one envelope and gain, so limiting does not shift the stereo image.
        const double peak = std::max(std::fabs(l), std::fabs(r));
        envelope += (peak > envelope ? attack : release) * (peak - envelope);
        // An envelope of 1.72 gives a gain of 0.5. The envelope lags behind sudden peaks, and
        // SoftClip bounds what gets through.
        const double gain = envelope > threshold ? threshold / envelope : 1.0;
        l = SoftClip(l * gain * 1.05);
        r = SoftClip(r * gain * 1.05);
        if (n + fade >= frames) { // no click when the file ends
            // Falls from 1 to 1 / fade on the last frame; fade is at least 1 here because an empty
            // bus never enters the loop.
            const double g = static_cast<double>(frames - n) / fade;
            l *= g;
            r *= g;
        }
        pcm[2 * n] = static_cast<int16_t>(std::clamp<int64_t>(RoundToInt(l * 32767.0), -32768, 32767));
        pcm[2 * n + 1] = static_cast<int16_t>(std::clamp<int64_t>(RoundToInt(r * 32767.0), -32768, 32767));
    }
    return pcm;
}

} // namespace

// Timing and tempo come from the score, style and seed from the description. Notes that run past
// lengthMs are cut at the end of the bus.
std::vector<int16_t> SongSynth::RenderScore(const SongScore& score, const SongDescription& description) {
    const StyleProfile& p = ProfileOf(description.style);
    Bus bus(MsToFrame(score.lengthMs));
    const Kit kit = KitFor(description.style);
    const Tone bass = BassTone(p);
    const Tone lead = LeadTone(p);
    Tone chord = ChordTone(p);
    for (size_t i = 0; i < score.events.size(); ++i) {
        const NoteEvent& e = score.events[i];
        switch (e.voice) {
        case NoteVoice::Kick:
        case NoteVoice::Snare:
        case NoteVoice::HiHat:
        case NoteVoice::Crash:
            RenderDrum(bus, e, kit, NoteSeed(description.seed, i));
            break;
        case NoteVoice::Bass:
            RenderTone(bus, e, bass);
            break;
        case NoteVoice::Lead:
            RenderTone(bus, e, lead);
            break;
        case NoteVoice::Chord:
            // Spread the chord tones across the stereo field.
            chord.pan = (e.pitch % 2 == 0) ? -0.35 : 0.35;
            RenderTone(bus, e, chord);
            break;
        }
    }
    return Master(bus, score.tempo);
}

RenderedSong SongSynth::Render(const SongDescription& description) {
    RenderedSong song;
    song.description = description;
    song.score = SongComposer::Compose(description);
    song.pcm = RenderScore(song.score, description);
    return song;
}

} // namespace Quorlin::Synth

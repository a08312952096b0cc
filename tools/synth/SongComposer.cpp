/*
 * Composes a whole song as note events from a description and its style profile. Composer lays out
 * the sections, picks a chord progression and a two-bar motif for verse, chorus and bridge, then
 * writes drums, bass, chords and lead for one section after another. All parts read the same
 * harmony through ChordDegree and place notes on a sixteenth grid through Add, which applies swing
 * and tags the current section. The randomness comes from numbered forks of one seeded generator,
 * so fork numbers and the order of draws are part of what a seed sounds like.
 */
#include "tools/synth/SongComposer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "tools/synth/StyleProfile.h"
#include "tools/synth/SynthMath.h"
#include "tools/synth/SynthRandom.h"

namespace Quorlin::Synth {

namespace {

constexpr int StepsPerBar = 16;
constexpr std::array<int, 7> MajorSteps = {0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 7> MinorSteps = {0, 2, 3, 5, 7, 8, 10};

// C++ division truncates towards zero, while degrees below the tonic need rounding down: -1 over 7
// gives -1 here, and PositiveMod then gives 6. The divisor must be positive.
int FloorDiv(int a, int b) {
    return a >= 0 ? a / b : -((b - 1 - a) / b);
}

int PositiveMod(int a, int b) {
    return a - FloorDiv(a, b) * b;
}

// One note of a motif, positioned inside a two-bar phrase.
struct MotifNote {
    int step = 0;   // 0..31
    int length = 1; // in sixteenths
    int degree = 0; // scale degree relative to the tonic
};

using Motif = std::vector<MotifNote>;

// Works for a single song: Run moves the events out at the end. It keeps a reference to the
// description, which must outlive it.
class Composer {
public:
    // 15000 / tempo is the length of a sixteenth in milliseconds, 125 at 120 BPM.
    explicit Composer(const SongDescription& d)
        : _d(d), _p(ProfileOf(d.style)), _rng(d.seed), _stepMs(15000.0 / d.tempo) {
        const auto& steps = d.scale == SongScale::Major ? MajorSteps : MinorSteps;
        _scale = steps;
    }

    SongScore Run() {
        SongScore score;
        score.tempo = _d.tempo;
        score.lengthMs = _d.LengthMs();
        // Sections, harmony and motifs must exist before any part is written, since every part
        // below reads them.
        PlanSections(score);
        ChooseHarmony();
        BuildMotifs();
        for (size_t i = 0; i < score.sections.size(); ++i) {
            const SongSection& s = score.sections[i];
            const SongSection* next = i + 1 < score.sections.size() ? &score.sections[i + 1] : nullptr;
            Drums(s, next);
            Bass(s);
            Chords(s);
            Lead(s, static_cast<int>(i));
        }
        // Events arrive section by section and part by part, so they are brought into time order
        // here. Voice and then pitch settle equal onsets, which keeps the order well defined.
        std::stable_sort(_events.begin(), _events.end(), [](const NoteEvent& a, const NoteEvent& b) {
            if (a.onsetMs != b.onsetMs) {
                return a.onsetMs < b.onsetMs;
            }
            if (a.voice != b.voice) {
                return a.voice < b.voice;
            }
            return a.pitch < b.pitch;
        });
        score.events = std::move(_events);
        return score;
    }

private:
    // ----- time

    double StepTime(int step) const {
        // Swing delays the offbeat eighth (step 2 of each beat) by swing8 and every odd sixteenth
        // by swing16, both as shares of a step. At 120 BPM a swing16 of 0.2 moves step 3 from 375
        // to 400 ms. Beats themselves never move.
        double t = step * _stepMs;
        if (PositiveMod(step, 4) == 2) {
            t += _p.swing8 * _stepMs;
        }
        if (PositiveMod(step, 2) == 1) {
            t += _p.swing16 * _stepMs;
        }
        return t;
    }

    int32_t StepMs(int step) const { return static_cast<int32_t>(SynthMath::RoundToInt(StepTime(step))); }

    // Every note of the song passes through here. The section tag comes from _section, so each
    // part must set that before its first note.
    void Add(NoteVoice voice, int step, int lengthSteps, int pitch, double accent, double gate = 1.0) {
        NoteEvent e;
        e.voice = voice;
        e.step = step;
        e.onsetMs = StepMs(step);
        // Measured between two swung positions, so a note of full gate ends where the swung next
        // step begins. The gate then shortens it, down to 1 ms at the least.
        const double span = StepTime(step + lengthSteps) - StepTime(step);
        e.durationMs = std::max<int32_t>(1, static_cast<int32_t>(SynthMath::RoundToInt(span * gate)));
        e.pitch = pitch;
        e.accent = static_cast<float>(std::clamp(accent, 0.0, 1.0));
        e.section = _section;
        _events.push_back(e);
    }

    // ----- plan

    void PlanSections(SongScore& score) {
        const double barMs = StepsPerBar * _stepMs;
        // Only whole bars that fit before the tail are used, but never fewer than 4, even if the
        // length asked for is shorter.
        const int bars = std::max(4, static_cast<int>(std::floor((score.lengthMs - SongComposer::TailMs) / barMs)));
        // Intro and outro get this many bars each. For 26 bars that is 4 and 4, leaving 18 for the
        // body, which the loop below splits into a verse of 8 and a chorus of 10.
        const int edge = bars >= 24 ? 4 : (bars >= 12 ? 2 : 1);
        std::vector<std::pair<SectionKind, int>> plan;
        plan.emplace_back(SectionKind::Intro, edge);
        static constexpr std::array<SectionKind, 7> Body = {
            SectionKind::Verse,  SectionKind::Chorus, SectionKind::Verse, SectionKind::Chorus,
            SectionKind::Bridge, SectionKind::Chorus, SectionKind::Chorus};
        int remaining = bars - 2 * edge;
        for (size_t i = 0; remaining > 0; ++i) {
            // Past the seven listed sections, verse and chorus alternate for as long as bars
            // remain.
            const SectionKind kind =
                i < Body.size() ? Body[i] : ((i - Body.size()) % 2 == 0 ? SectionKind::Verse : SectionKind::Chorus);
            int len = std::min(8, remaining);
            if (remaining - len < 4) {
                len = remaining; // fold a short leftover into this section rather than a stub
            }
            plan.emplace_back(kind, len);
            remaining -= len;
        }
        plan.emplace_back(SectionKind::Outro, edge);
        int bar = 0;
        for (const auto& [kind, len] : plan) {
            SongSection s;
            s.kind = kind;
            s.firstBar = bar;
            s.barCount = len;
            // The end is computed from the same step as the next section's start, so sections meet
            // without gap or overlap.
            s.startMs = StepMs(bar * StepsPerBar);
            s.endMs = StepMs((bar + len) * StepsPerBar);
            score.sections.push_back(s);
            bar += len;
        }
    }

    void ChooseHarmony() {
        SynthRandom r = _rng.Fork(1);
        // The upper bound passed is the last index, so each list of progressions in the profile
        // must hold at least one entry.
        _verseProg = _p.verse[static_cast<size_t>(r.Range(0, static_cast<int>(_p.verse.size()) - 1))];
        _chorusProg = _p.chorus[static_cast<size_t>(r.Range(0, static_cast<int>(_p.chorus.size()) - 1))];
        _bridgeProg = _p.bridge[static_cast<size_t>(r.Range(0, static_cast<int>(_p.bridge.size()) - 1))];
    }

    // The outro borrows the chorus harmony, and the intro falls to the default and shares the
    // verse's.
    const Progression& ProgressionOf(SectionKind kind) const {
        switch (kind) {
        case SectionKind::Chorus:
        case SectionKind::Outro:
            return _chorusProg;
        case SectionKind::Bridge:
            return _bridgeProg;
        default:
            return _verseProg;
        }
    }

    // Each chord lasts barsPerChord bars and the four chords repeat: with 2 bars per chord, bar 8
    // is back on the first. A bar index past the section's end wraps within the same progression,
    // which Bass uses when it looks one bar ahead.
    int ChordDegree(const SongSection& s, int barInSection) const {
        const Progression& prog = ProgressionOf(s.kind);
        return prog[static_cast<size_t>((barInSection / _p.barsPerChord) % 4)];
    }

    // ----- pitch

    int DegreeSemitones(int degree) const {
        // Degrees beyond 0 to 6 move by octaves: in major, degree 8 is 2 + 12 = 14 semitones and
        // degree -1 is 11 - 12 = -1.
        return _scale[static_cast<size_t>(PositiveMod(degree, 7))] + 12 * FloorDiv(degree, 7);
    }

    // The pitch of a scale degree, placed as the lowest such pitch at or above `low`.
    int PitchInRange(int degree, int low) const {
        int pitch = _d.keyRoot + DegreeSemitones(degree);
        // Keeps the note name and changes only the octave, so the result lies in low to low + 11.
        // Pitch 62 with a low of 33 becomes 38.
        pitch = low + PositiveMod(pitch - low, 12);
        return pitch;
    }

    std::vector<int> ChordDegrees(int root) const {
        // Every second scale degree from the root, so the scale itself decides whether the chord
        // is major or minor.
        std::vector<int> tones = {root, root + 2, root + 4};
        if (_p.sevenths) {
            tones.push_back(root + 6);
        }
        return tones;
    }

    // The tonic at or just below the style's lead centre: centre 72 and key root 57 give 69.
    int LeadTonic() const { return _p.leadCentre - PositiveMod(_p.leadCentre - _d.keyRoot, 12); }

    // Nearest chord tone (as a degree) to `degree`, so strong beats sit on the harmony.
    int SnapToChord(int degree, int chordRoot) const {
        // Tries the triad in five octaves around the root, and the lower tone wins a tie: for
        // chord root 0, degree 3 lies between 2 and 4 and becomes 2. The starting distance only
        // has to exceed any real one.
        int best = degree;
        int bestDistance = 100;
        for (int k = -2; k <= 2; ++k) {
            for (int tone : {chordRoot, chordRoot + 2, chordRoot + 4}) {
                const int candidate = tone + 7 * k;
                const int distance = std::abs(candidate - degree);
                if (distance < bestDistance || (distance == bestDistance && candidate < best)) {
                    best = candidate;
                    bestDistance = distance;
                }
            }
        }
        return best;
    }

    // ----- drums

    static char At(std::string_view pattern, int step) { return pattern[static_cast<size_t>(step % 16)]; }

    // `next` is null for the last section, which then gets no fill.
    void Drums(const SongSection& s, const SongSection* next) {
        _section = s.kind;
        // Picks the pattern row: 1 for the busier role of the chorus, 0 for every other section.
        const int level = s.kind == SectionKind::Chorus ? 1 : 0;
        const bool fillBeforeNext = next && (next->kind == SectionKind::Chorus || next->kind == SectionKind::Outro);
        for (int b = 0; b < s.barCount; ++b) {
            const int bar = s.firstBar + b;
            const bool lastBar = b == s.barCount - 1;
            const int base = bar * StepsPerBar;
            // The song ends on one kick and a ringing crash; the rest of that bar is left empty.
            if (s.kind == SectionKind::Outro && lastBar) {
                Add(NoteVoice::Kick, base, 4, 36, 1.0);
                Add(NoteVoice::Crash, base, 16, 49, 0.9);
                continue;
            }
            // The first bar of a chorus or outro, and of any verse that does not open the song, is
            // marked by a crash. A bridge enters without one.
            const bool crash = b == 0 && (s.kind == SectionKind::Chorus || s.kind == SectionKind::Outro ||
                                          (s.kind == SectionKind::Verse && s.firstBar > 0));
            if (crash) {
                Add(NoteVoice::Crash, base, 16, 49, s.kind == SectionKind::Chorus ? 0.9 : 0.6);
            }
            // A one-bar section has no fill, as it would take up a quarter of the section.
            const bool fill = lastBar && fillBeforeNext && s.barCount >= 2;
            // The intro holds the snare back until its last bar, so a one-bar intro has it from
            // the start.
            const bool introQuiet = s.kind == SectionKind::Intro && !lastBar;
            for (int i = 0; i < StepsPerBar; ++i) {
                const int step = base + i;
                const char k = At(_p.kick[static_cast<size_t>(level)], i);
                // In a bridge the 'o' kicks stay only on steps 0 and 8, while 'x' kicks always
                // play.
                if (k != '.' && !(s.kind == SectionKind::Bridge && i % 8 != 0 && k == 'o')) {
                    Add(NoteVoice::Kick, step, 2, 36, k == 'x' ? (i == 0 ? 1.0 : 0.85) : 0.5);
                }
                // For the last four sixteenths a snare roll replaces both snare and hat patterns,
                // its accent rising from 0.55 to 0.91. The kick is added before this point and
                // keeps playing.
                if (fill && i >= 12) {
                    Add(NoteVoice::Snare, step, 1, 38, 0.55 + 0.12 * (i - 12));
                    continue;
                }
                const char sn = At(_p.snare[static_cast<size_t>(level)], i);
                if (sn != '.' && !introQuiet) {
                    Add(NoteVoice::Snare, step, 2, 38, sn == 'x' ? 0.9 : 0.35);
                }
                const char h = At(_p.hat[static_cast<size_t>(level)], i);
                // A bridge keeps hats on the quarter beats alone.
                const bool thin = s.kind == SectionKind::Bridge && i % 4 != 0;
                if (h != '.' && !thin) {
                    const double accent = h == 'x' ? (i % 4 == 0 ? 0.8 : 0.6) : 0.35;
                    Add(NoteVoice::HiHat, step, _p.ride ? 4 : 1, _p.ride ? 51 : 42, accent);
                }
            }
        }
    }

    // ----- bass

    void Bass(const SongSection& s) {
        _section = s.kind;
        // Seeded by the section's first bar, so two sections with the same chords can still get
        // different bass details.
        SynthRandom r = _rng.Fork(100 + static_cast<uint64_t>(s.firstBar));
        for (int b = 0; b < s.barCount; ++b) {
            const int base = (s.firstBar + b) * StepsPerBar;
            const int degree = ChordDegree(s, b);
            const int nextDegree = ChordDegree(s, b + 1);
            // The root is the lowest one from pitch 33 up; fifth and third are then placed above
            // it, within the octave.
            const int root = PitchInRange(degree, 33);
            const int fifth = PitchInRange(degree + 4, root);
            const int third = PitchInRange(degree + 2, root);
            const bool last = s.kind == SectionKind::Outro && b == s.barCount - 1;
            if (last) {
                Add(NoteVoice::Bass, base, 16, root, 1.0, 0.9);
                continue;
            }
            // The last intro bar skips this branch and plays the style's pattern, leading into the
            // next section. A one-bar intro does so at once.
            if (s.kind == SectionKind::Intro && b < s.barCount - 1 && s.barCount > 1) {
                Add(NoteVoice::Bass, base, 16, root, 0.7, 0.95); // a held root under the intro
                continue;
            }
            switch (_p.bass) {
            case BassPattern::RootEighths:
                for (int i = 0; i < 16; i += 2) {
                    // Only the last eighth of the bar can turn into the fifth, with a chance of
                    // 0.3. The draw happens just for that eighth, as the test on i comes first.
                    Add(NoteVoice::Bass, base + i, 2, i == 14 && r.Chance(0.3) ? fifth : root, i % 4 == 0 ? 0.9 : 0.7,
                        0.8);
                }
                break;
            case BassPattern::RootFifth:
                Add(NoteVoice::Bass, base, 6, root, 1.0, 0.9);
                Add(NoteVoice::Bass, base + 6, 2, root, 0.7, 0.8);
                Add(NoteVoice::Bass, base + 8, 6, fifth, 0.85, 0.9);
                if (r.Chance(0.5)) {
                    Add(NoteVoice::Bass, base + 14, 2, third, 0.6, 0.8);
                }
                break;
            case BassPattern::Walking: {
                const int nextRoot = PitchInRange(nextDegree, 33);
                // The fourth beat lands a semitone above or below the next bar's root, so the line
                // slides into it.
                const int approach = nextRoot + (r.Chance(0.5) ? 1 : -1);
                const std::array<int, 4> line = {root, r.Chance(0.5) ? third : PitchInRange(degree + 1, root), fifth,
                                                 approach};
                for (int q = 0; q < 4; ++q) {
                    Add(NoteVoice::Bass, base + 4 * q, 4, line[static_cast<size_t>(q)], q == 0 ? 0.95 : 0.75, 0.85);
                }
                break;
            }
            case BassPattern::Funk: {
                static constexpr std::string_view Groove = "x..x..x.x.xx..x.";
                const std::array<int, 4> choices = {root, root + 12, PitchInRange(degree + 6, root), fifth};
                int n = 0;
                for (int i = 0; i < 16; ++i) {
                    if (Groove[static_cast<size_t>(i)] != 'x') {
                        continue;
                    }
                    // The first hit of each bar is the root, so the harmony is clear before the
                    // later hits pick freely among root, octave, seventh and fifth.
                    const int pitch = n == 0 ? root : choices[static_cast<size_t>(r.Range(0, 3))];
                    Add(NoteVoice::Bass, base + i, 1, pitch, i == 0 ? 1.0 : 0.7, 0.9);
                    ++n;
                }
                break;
            }
            case BassPattern::OffbeatHouse:
                // Steps 2, 6, 10 and 14: halfway between the beats, never on one.
                for (int i = 2; i < 16; i += 4) {
                    Add(NoteVoice::Bass, base + i, 2, root, 0.9, 0.85);
                }
                break;
            case BassPattern::LongSub:
                // The two notes of 10 and 6 steps fill the bar exactly.
                Add(NoteVoice::Bass, base, 10, root, 1.0, 0.95);
                Add(NoteVoice::Bass, base + 10, 6, r.Chance(0.4) ? fifth : root, 0.8, 0.9);
                break;
            case BassPattern::Octaves:
                for (int i = 0; i < 16; i += 2) {
                    Add(NoteVoice::Bass, base + i, 2, (i / 2) % 2 == 0 ? root : root + 12, 0.8, 0.7);
                }
                break;
            }
        }
    }

    // ----- chords

    void Chords(const SongSection& s) {
        _section = s.kind;
        SynthRandom r = _rng.Fork(200 + static_cast<uint64_t>(s.firstBar));
        for (int b = 0; b < s.barCount; ++b) {
            const int base = (s.firstBar + b) * StepsPerBar;
            const int degree = ChordDegree(s, b);
            const bool chordStart = b % _p.barsPerChord == 0;
            std::vector<int> pitches;
            for (int tone : ChordDegrees(degree)) {
                // Each tone is placed on its own from pitch 52 up, so chords stay in one narrow
                // range and change by small moves. After sorting, the lowest note need not be the
                // root.
                pitches.push_back(PitchInRange(tone, 52));
            }
            std::sort(pitches.begin(), pitches.end());
            const bool last = s.kind == SectionKind::Outro && b == s.barCount - 1;
            const double level = s.kind == SectionKind::Chorus ? 0.9 : 0.7;
            // Intro bars and the very last bar are held chords in every style, whatever pattern
            // the profile names.
            if (last || s.kind == SectionKind::Intro || _p.chords == ChordPattern::Pad) {
                if (chordStart || last) {
                    const int span = last ? 16 : _p.barsPerChord * 16;
                    // Cut at the section's end: a two-bar pad starting on the last bar of an
                    // odd-length section lasts 16 steps, not 32.
                    const int spanLeft = std::min(span, (s.firstBar + s.barCount) * 16 - base);
                    for (int p : pitches) {
                        Add(NoteVoice::Chord, base, spanLeft, p, level, 0.97);
                    }
                }
                continue;
            }
            switch (_p.chords) {
            // Handled by the branch above; the case is here so the switch names every pattern.
            case ChordPattern::Pad:
                break;
            case ChordPattern::Stabs: {
                static constexpr std::array<int, 4> Hits = {2, 6, 10, 13};
                for (int h : Hits) {
                    // The last stab, an offbeat sixteenth, plays in about half of the bars.
                    if (h == 13 && !r.Chance(0.5)) {
                        continue;
                    }
                    for (int p : pitches) {
                        Add(NoteVoice::Chord, base + h, 1, p, level, 0.6);
                    }
                }
                break;
            }
            case ChordPattern::Power: {
                const int root = PitchInRange(degree, 40);
                // Root, fifth and octave in fixed semitones. Without a third the chord is neither
                // major nor minor, so it suits either scale.
                const std::array<int, 3> power = {root, root + 7, root + 12};
                // Eighth-note strokes drive the chorus; elsewhere there are two long strokes per
                // bar.
                const int every = s.kind == SectionKind::Chorus ? 2 : 8;
                for (int i = 0; i < 16; i += every) {
                    for (int p : power) {
                        Add(NoteVoice::Chord, base + i, every, p, i % 8 == 0 ? level : level * 0.8, 0.85);
                    }
                }
                break;
            }
            case ChordPattern::Arpeggio: {
                std::vector<int> up = pitches;
                up.push_back(pitches.front() + 12);
                for (int i = 0; i < 16; ++i) {
                    // A triad plus its octave has four notes, so the figure restarts on each beat.
                    // With sevenths it has five, and the figure drifts across the beats.
                    Add(NoteVoice::Chord, base + i, 1, up[static_cast<size_t>(i) % up.size()] + 12,
                        i % 4 == 0 ? level : level * 0.7, 0.8);
                }
                break;
            }
            case ChordPattern::Comp: {
                // One of two rhythms is drawn per bar, as pairs of start step and length: one
                // opens on the downbeat, the other leaves it empty.
                const std::array<std::pair<int, int>, 2> shape =
                    r.Chance(0.5) ? std::array<std::pair<int, int>, 2>{{{0, 6}, {6, 4}}}
                                  : std::array<std::pair<int, int>, 2>{{{4, 2}, {10, 4}}};
                for (const auto& [at, len] : shape) {
                    for (int p : pitches) {
                        Add(NoteVoice::Chord, base + at, len, p, level, 0.8);
                    }
                }
                break;
            }
            case ChordPattern::Piano: {
                // Broken chord in eighths, each tone left ringing like a held pedal.
                const std::array<int, 4> tones = {PitchInRange(degree, 43), pitches[0], pitches[1], pitches[2]};
                // Starts every 2 steps but holds each note for 4, so neighbouring tones overlap.
                static constexpr std::array<int, 8> Order = {0, 1, 2, 3, 2, 1, 2, 3};
                for (int i = 0; i < 8; ++i) {
                    Add(NoteVoice::Chord, base + 2 * i, 4, tones[static_cast<size_t>(Order[static_cast<size_t>(i)])],
                        i == 0 ? level : level * 0.7, 1.0);
                }
                break;
            }
            }
        }
    }

    // ----- melody

    Motif MakeMotif(SynthRandom& r, const std::vector<std::string_view>& cells, int startDegree) const {
        // Built in three rounds: the rhythm from random one-beat cells, then lengths from the
        // distance to the next note, then degrees by a bounded walk. Steps ascend, which Lead
        // relies on.
        Motif motif;
        for (int beat = 0; beat < 8; ++beat) {
            // Drawn for every beat, even when one of the rules below replaces the cell, so those
            // rules do not shift the later draws. A cell needs four characters, 'x' marking an
            // onset.
            std::string_view cell = cells[static_cast<size_t>(r.Range(0, static_cast<int>(cells.size()) - 1))];
            if (beat == 0 && cell.front() != 'x') {
                cell = "x.x."; // a phrase starts on its downbeat, so the ear finds the bar
            }
            if (beat == 7) {
                cell = "...."; // breathe before the next phrase
            }
            for (int i = 0; i < 4; ++i) {
                if (cell[static_cast<size_t>(i)] == 'x') {
                    motif.push_back({beat * 4 + i, 1, 0});
                }
            }
        }
        for (size_t i = 0; i < motif.size(); ++i) {
            // The last note may ring up to step 30, leaving two steps of silence before the next
            // phrase; no note exceeds 8 steps.
            const int next = i + 1 < motif.size() ? motif[i + 1].step : 30;
            motif[i].length = std::clamp(next - motif[i].step, 1, 8);
        }
        int degree = startDegree;
        for (MotifNote& n : motif) {
            n.degree = degree;
            // Half of the entries move by a single degree, so the tune walks more than it leaps.
            static constexpr std::array<int, 10> Moves = {-2, -1, -1, 0, 1, 1, 2, -3, 3, 1};
            degree += Moves[static_cast<size_t>(r.Range(0, 9))];
            // Drift back towards the phrase's home so the line stays singable.
            degree = std::clamp(degree, startDegree - 4, startDegree + 5);
        }
        return motif;
    }

    // Redraws the pitches of the last notes: the answer to a repeated question.
    Motif Vary(const Motif& m, SynthRandom& r) const {
        Motif v = m;
        // With nine notes the last three get new degrees. Steps and lengths stay, so the rhythm
        // still marks it as the same phrase.
        const size_t from = v.size() * 2 / 3;
        for (size_t i = from; i < v.size(); ++i) {
            v[i].degree += r.Range(-2, 2);
        }
        return v;
    }

    // The closing phrase: the first half of the motif, then a held tonic.
    Motif Cadence(const Motif& m, int home) const {
        Motif c;
        for (const MotifNote& n : m) {
            if (n.step < 16) {
                c.push_back(n);
            }
        }
        if (!c.empty()) {
            // Shortens the last kept note so it does not sound into the tonic at step 16: one at
            // step 14 with length 4 keeps 2.
            c.back().length = std::min(c.back().length, 16 - c.back().step);
        }
        c.push_back({16, 12, home});
        return c;
    }

    void BuildMotifs() {
        // Drawn once per song, so every verse returns to the same tune. The chorus starts on
        // degree 3 to 5, above the verse's 0 to 2, for lift.
        SynthRandom r = _rng.Fork(300);
        _verseMotif = MakeMotif(r, _p.verseCells, r.Range(0, 2));
        _chorusMotif = MakeMotif(r, _p.chorusCells, r.Range(3, 5));
        _bridgeMotif = MakeMotif(r, _p.verseCells, r.Range(1, 4));
    }

    void Lead(const SongSection& s, int sectionIndex) {
        _section = s.kind;
        // The intro has no melody, so the first lead note arrives with the first body section.
        if (s.kind == SectionKind::Intro) {
            return;
        }
        SynthRandom r = _rng.Fork(400 + static_cast<uint64_t>(sectionIndex));
        const int tonic = LeadTonic();
        if (s.kind == SectionKind::Outro) {
            // The tune's last word: the tonic, held over the first bar of the outro.
            const int len = std::min(16, s.barCount * 16 - 2);
            // A one-bar outro gets 14 steps instead of 16, which leaves a breath before the end.
            Add(NoteVoice::Lead, s.firstBar * 16, len, tonic, 0.9, 0.95);
            return;
        }
        const Motif& base = s.kind == SectionKind::Chorus   ? _chorusMotif
                            : s.kind == SectionKind::Bridge ? _bridgeMotif
                                                            : _verseMotif;
        // Degree 7 is the tonic an octave up, so chorus cadences close higher than the others.
        const int home = s.kind == SectionKind::Chorus ? 7 : 0;
        // Rounded up: five bars make three phrases, the last of them cut to one bar by the check
        // on sectionEndStep.
        const int phrases = (s.barCount + 1) / 2;
        for (int ph = 0; ph < phrases; ++ph) {
            Motif m;
            const bool lastPhrase = ph == phrases - 1;
            // The cadence takes precedence over the variation. A section with a single phrase
            // plays the motif as it is.
            if (lastPhrase && phrases > 1) {
                m = Cadence(base, home);
            } else if (ph % 2 == 1) {
                m = Vary(base, r);
            } else {
                m = base;
            }
            const int phraseBar = s.firstBar + ph * 2;
            const int sectionEndStep = (s.firstBar + s.barCount) * 16;
            for (const MotifNote& n : m) {
                const int step = phraseBar * 16 + n.step;
                // Steps ascend within a motif, so every later note would lie outside the section
                // too.
                if (step >= sectionEndStep) {
                    break;
                }
                const int length = std::min(n.length, sectionEndStep - step);
                // Takes the chord of the bar the note falls in, since the harmony may change in
                // the middle of a phrase.
                const int chordRoot = ChordDegree(s, (step / 16) - s.firstBar);
                int degree = n.degree;
                // The first and third beats. Only these are pulled onto the chord, and the notes
                // between may pass through other scale tones.
                const bool strong = step % 8 == 0;
                if (strong) {
                    degree = SnapToChord(degree, chordRoot);
                }
                const int pitch = tonic + DegreeSemitones(degree);
                const double accent = strong ? 0.95 : (step % 4 == 0 ? 0.8 : 0.6);
                const double gate = length >= 8 ? 0.95 : _p.legato;
                // The small random lift of 0 to 0.05 keeps repeated notes from sounding identical;
                // with a strong accent of 0.95 it just reaches the full 1.0.
                Add(NoteVoice::Lead, step, length, pitch, accent + r.Range(0, 5) * 0.01, gate);
            }
        }
    }

    const SongDescription& _d;
    const StyleProfile& _p;
    SynthRandom _rng;
    double _stepMs;
    std::array<int, 7> _scale{};
    Progression _verseProg{};
    Progression _chorusProg{};
    Progression _bridgeProg{};
    Motif _verseMotif;
    Motif _chorusMotif;
    Motif _bridgeMotif;
    // The section being written; each part sets it on entry and Add copies it into every event.
    SectionKind _section = SectionKind::Intro;
    std::vector<NoteEvent> _events;
};

} // namespace

SongScore SongComposer::Compose(const SongDescription& description) {
    return Composer(description).Run();
}

} // namespace Quorlin::Synth

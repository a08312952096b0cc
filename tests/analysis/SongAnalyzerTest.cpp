/*
 * Feeds the song analyzer samples made in memory and compares what it finds with a known truth.
 * Simple signals come from Pcm, which samples a function of time such as Click; fuller ones are
 * rendered reference songs that bring their own beat and onset times. Signals are described in
 * seconds, while beats and onsets are compared in milliseconds. MatchEvents scores the found times
 * against the true ones, so its own test comes first: the accuracy goals below rest on it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "tools/analysis/EventMatching.h"
#include "tools/analysis/SongAnalyzer.h"
#include "tools/synth/ReferenceSong.h"

using namespace Quorlin;
using Analysis::SongAnalyzer;

namespace {

constexpr int Rate = 44100;

// Mono 16-bit PCM of `seconds`, filled by `sample(t)` (t in seconds, result -1..1).
template <class F> std::vector<int16_t> Pcm(double seconds, F sample) {
    std::vector<int16_t> pcm(static_cast<std::size_t>(seconds * Rate));
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        // Clamping comes before scaling because signals are added together: a tone of 0.5 and a
        // click of 0.8 could reach 1.3, which times 32000 would not fit 16 bits.
        pcm[i] =
            static_cast<int16_t>(std::lround(std::clamp(sample(static_cast<double>(i) / Rate), -1.0, 1.0) * 32000));
    }
    return pcm;
}

// Short decaying noise bursts (a click track) every beat at `bpm`, from `startS`.
double Click(double t, double bpm, double startS) {
    // Without this return, fmod would give a negative remainder before the start. That passes the
    // test for 0.03 and makes the exponential grow instead of decay: at -0.5 s it would be
    // exp(75).
    if (t < startS) return 0.0;
    const double beat = 60.0 / bpm;
    const double since = std::fmod(t - startS, beat);
    // A product of two sines sounds like noise but depends on t alone, so every run gets the same
    // samples.
    const double noise = std::sin(t * 12345.678) * std::sin(t * 3141.59 + 1.0);
    // After 30 ms the burst has decayed to exp(-4.5), about 1 % of its peak, so cutting it off
    // there makes no second onset.
    return since < 0.03 ? 0.8 * noise * std::exp(-since * 150.0) : 0.0;
}

// The fixed seed keeps a style's song the same from run to run. Tempo change and noise keep their
// defaults for the caller to set.
Synth::ReferenceSongRecipe Recipe(const char* style, double seconds) {
    Synth::ReferenceSongRecipe recipe;
    recipe.description =
        Synth::SongDescription::Parse(std::string("style=") + style + "; seed=5; length=" + std::to_string(seconds));
    return recipe;
}

std::vector<double> OnsetTimes(const Analysis::SongAnalysis& a) {
    std::vector<double> t;
    for (const auto& o : a.onsets)
        t.push_back(o.ms);
    return t;
}

} // namespace

TEST(EventMatchingTest, EachReferenceTakesAtMostOneDetectionWithinTheTolerance) {
    struct Case {
        std::vector<double> detected, reference;
        std::size_t matched;
    } cases[] = {
        {{100, 200, 300}, {100, 200, 300}, 3},
        {{160}, {100}, 0},           // outside ±50
        {{149, 151}, {100, 200}, 2}, // each side of the tolerance
        {{100, 101, 102}, {100}, 1}, // doubles do not count twice
        {{}, {100}, 0},
    };
    for (const Case& c : cases) {
        const auto s = Analysis::MatchEvents(c.detected, c.reference, 50.0);
        EXPECT_EQ(s.matched, c.matched);
    }
    // One of two detections matches the single reference: precision 0.5 and recall 1 give an
    // F-measure of about 0.67.
    EXPECT_DOUBLE_EQ(Analysis::MatchEvents({100, 500}, {100}, 50).FMeasure(), 2 * 0.5 * 1.0 / 1.5);
}

TEST(SongAnalyzerTest, AClickTrackGivesItsTempoBeatsAndOnsets) {
    const double bpm = 100.0, start = 1.0;
    const auto pcm = Pcm(30.0, [&](double t) { return Click(t, bpm, start); });
    const auto a = SongAnalyzer::Analyze(pcm, Rate, 1);
    EXPECT_NEAR(a.bpm, bpm, 1.5);
    std::vector<double> truth;
    // Beats 0.6 s apart from 1.0 s to 29.8 s make 49 true times. A score of 0.95 leaves room for
    // four missed ones if nothing extra is found.
    for (double t = start; t < 29.9; t += 60.0 / bpm)
        truth.push_back(t * 1000.0);
    EXPECT_GE(Analysis::MatchEvents(a.beatsMs, truth, 70).FMeasure(), 0.95);
    EXPECT_GE(Analysis::MatchEvents(OnsetTimes(a), truth, 50).FMeasure(), 0.95);
    EXPECT_NEAR(a.tempoCandidates.at(0).bpm, bpm, 2.0);
}

// A held tone is sustained for about its length with its pitch; the clicks around it are not.
TEST(SongAnalyzerTest, AHeldToneIsSustainedAndClicksAreNot) {
    const auto pcm = Pcm(30.0, [](double t) {
        // At 120 bpm from 0.5 s a click also falls on 10.0 s, so the tone begins together with a
        // click.
        const bool held = t >= 10.0 && t < 12.0;
        const double tone =
            held ? 0.5 * std::sin(2 * std::numbers::pi * 440.0 * t) * std::min(1.0, (t - 10.0) * 200) : 0;
        return tone + Click(t, 120.0, 0.5);
    });
    const auto a = SongAnalyzer::Analyze(pcm, Rate, 1);
    const Analysis::DetectedOnset* tone = nullptr;
    for (const auto& o : a.onsets) {
        // Onsets from 9 s on that are not the tone's start are left unchecked, since the tone
        // sounds under the clicks there. The pointer stays valid because a.onsets is not changed
        // afterwards.
        if (std::abs(o.ms - 10000.0) < 50.0) {
            tone = &o;
        } else if (o.ms < 9000.0) {
            EXPECT_LT(o.sustainMs, 300.0) << o.ms;
        }
    }
    ASSERT_NE(tone, nullptr);
    // Pitches are MIDI note numbers: 440 Hz is 69.
    EXPECT_EQ(tone->pitch, 69);
    EXPECT_NEAR(tone->sustainMs, 2000.0, 150.0);
}

TEST(SongAnalyzerTest, RefusesSongsItCannotChart) {
    struct Case {
        const char* name;
        std::vector<int16_t> pcm;
        const char* message;
    } cases[] = {
        {"silent", std::vector<int16_t>(30 * Rate, 0), "silent"},
        {"faint hiss", Pcm(30.0, [](double t) { return 0.001 * std::sin(t * 99991.0); }), "silent"},
        {"too short", Pcm(10.0, [](double t) { return Click(t, 120, 0.5); }), "too short"},
        {"too long", Pcm(70.0, [](double t) { return Click(t, 120, 0.5); }), "too long"},
    };
    Analysis::AnalysisLimits limits;
    // The lower maximum lets a 70 s signal count as too long. The faint hiss peaks at 32 of 32000,
    // so silence is judged by level and not by samples being exactly zero.
    limits.maxSeconds = 60.0;
    for (const Case& c : cases) {
        try {
            // Each case must throw. A returned analysis is reported without ending the loop, while
            // an exception of another type is not caught here and fails the test.
            SongAnalyzer::Analyze(c.pcm, Rate, 1, limits);
            ADD_FAILURE() << c.name << " was analysed";
        } catch (const Analysis::AnalysisError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
        }
    }
    // A rate of 0 is a wrong argument rather than an unsuitable song, hence the different
    // exception type.
    EXPECT_THROW(SongAnalyzer::Analyze(cases[0].pcm, 0, 1), std::invalid_argument);
}

TEST(SongAnalyzerTest, ProgressRisesToTheEnd) {
    const auto pcm = Pcm(25.0, [](double t) { return Click(t, 120, 0.5); });
    std::vector<double> seen;
    SongAnalyzer::Analyze(pcm, Rate, 1, {}, [&](double f) { seen.push_back(f); });
    // This has to stop the test when it fails, because front() and back() must not be called on an
    // empty vector.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.front(), 0.0);
    EXPECT_EQ(seen.back(), 1.0);
}

// Reference songs whose beats are known: the beat grid of every steady style (swung and
// syncopated ones, the slow ballad whose eighth-note hats pulse at twice its tempo, and
// drum'n'bass with its half-time break) and of songs that speed up part-way must meet the beat
// goal, at the style's own tempo, not half or twice it.
TEST(SongAnalyzerTest, FindsTheBeatsOfReferenceSongs) {
    struct Case {
        const char* style;
        double bpm;
        double tempoFactor; // 1: steady
        double noise;
    } cases[] = {
        {"pop", 112, 1.0, 0.0},       {"rock", 138, 1.0, 0.0},       {"electro", 126, 1.0, 0.0},
        {"funk", 102, 1.0, 0.0},      {"ballad", 74, 1.0, 0.0},      {"chiptune", 150, 1.0, 0.0},
        {"drumnbass", 174, 1.0, 0.0}, {"jazz", 132, 1.0, 0.0},       {"electro", 126, 1.12, 0.0},
        {"ballad", 74, 1.12, 0.0},    {"drumnbass", 174, 1.12, 0.0}, {"pop", 112, 1.0, 0.08},
    };
    for (const Case& c : cases) {
        Synth::ReferenceSongRecipe recipe = Recipe(c.style, 30.0);
        if (c.tempoFactor != 1.0) {
            // The change at 12 s of a 30 s song leaves long stretches in both tempos.
            recipe.tempoChangeMs = 12000;
            recipe.tempoFactor = c.tempoFactor;
        }
        recipe.noiseLevel = c.noise;
        const Synth::ReferenceSong song = Synth::ReferenceSongs::Render(recipe);
        const auto a = SongAnalyzer::Analyze(song.pcm, song.sampleRate, song.channels);
        const std::string name = std::string(c.style) + " x" + std::to_string(c.tempoFactor);
        EXPECT_GE(Analysis::MatchEvents(a.beatsMs, song.beatsMs, 70).FMeasure(), 0.9) << name;
        EXPECT_GE(Analysis::MatchEvents(OnsetTimes(a), song.onsetsMs, 50).FMeasure(), 0.75) << name;
        // The median beat lies between the tempo before and after a change.
        EXPECT_GE(a.bpm, c.bpm * 0.96) << name;
        // With a change, electro may lie between 120.96 (126 x 0.96) and about 146.8 (126 x 1.12 x
        // 1.04). A steady ballad at 74 must stay under about 77, so a doubled 148 fails.
        EXPECT_LE(a.bpm, c.bpm * c.tempoFactor * 1.04) << name;
    }
}

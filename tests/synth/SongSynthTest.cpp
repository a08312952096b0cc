/*
 * Checks the rendered audio as interleaved 16-bit stereo samples. Whole descriptions are rendered
 * to test repeatability and loudness, while hand-built scores go straight to RenderScore,
 * bypassing the composer, so that silence and the position of a single note can be checked
 * exactly. A render must depend on nothing but its description, since one test pins a hash of the
 * bytes.
 */
#include "tools/synth/SongSynth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Quorlin::Synth;

namespace {

uint64_t Fnv1a(const std::vector<int16_t>& pcm) {
    uint64_t h = 1469598103934665603ULL;
    for (const int16_t s : pcm) {
        for (int b = 0; b < 2; ++b) {
            // Bytes are taken low first by shifting, so the hash is the same on big-endian hosts;
            // -2 is 0xFFFE and feeds 0xFE, then 0xFF.
            h ^= static_cast<uint8_t>(static_cast<uint16_t>(s) >> (8 * b));
            h *= 1099511628211ULL;
        }
    }
    return h;
}

RenderedSong Render(const std::string& text) {
    return SongSynth::Render(SongDescription::Parse(text));
}

} // namespace

TEST(SongSynthTest, SameDescriptionSameBytesOtherSeedOtherBytes) {
    const RenderedSong a = Render("style=pop; length=12; seed=5");
    const RenderedSong b = Render("style=pop; length=12; seed=5");
    const RenderedSong c = Render("style=pop; length=12; seed=6");
    EXPECT_EQ(Fnv1a(a.pcm), Fnv1a(b.pcm));
    EXPECT_EQ(a.pcm, b.pcm);
    EXPECT_NE(Fnv1a(a.pcm), Fnv1a(c.pcm));
}

TEST(SongSynthTest, PinnedOutputAcrossBuildsAndMachines) {
    // The bytes of one short song, fixed: optimised, debug and sanitizer builds and other
    // machines must all produce exactly these. A deliberate change of the sound updates it.
    const RenderedSong song = Render("style=funk; tempo=100; length=12; seed=2024; key=E minor");
    // Tempo, key and seed are spelled out above, so changing their defaults doesn't move this
    // value.
    EXPECT_EQ(Fnv1a(song.pcm), 17652346521483777685ULL);
}

TEST(SongSynthTest, EveryStyleIsAudibleStereoMusicWithoutClipping) {
    for (const char* style : {"pop", "rock", "electro", "funk", "ballad", "chiptune", "drumnbass", "jazz"}) {
        SCOPED_TRACE(style);
        const RenderedSong song = Render(std::string("style=") + style + "; length=14; seed=3");
        EXPECT_EQ(song.sampleRate, 44100);
        EXPECT_EQ(song.channels, 2);
        ASSERT_EQ(song.pcm.size(), 14u * 44100u * 2u);
        double sum = 0.0;
        double side = 0.0;
        int peak = 0;
        size_t railed = 0;
        for (size_t i = 0; i < song.pcm.size(); i += 2) {
            const int l = song.pcm[i];
            const int r = song.pcm[i + 1];
            sum += static_cast<double>(l) * l + static_cast<double>(r) * r;
            side += std::fabs(static_cast<double>(l - r));
            peak = std::max({peak, std::abs(l), std::abs(r)});
            railed += (std::abs(l) >= 32767) + (std::abs(r) >= 32767);
        }
        // Mean over both channels, scaled to full range: the lower bound of 0.08 is a sample level
        // of about 2621.
        const double rms = std::sqrt(sum / song.pcm.size()) / 32768.0;
        EXPECT_GT(rms, 0.08);  // clearly audible
        EXPECT_LT(rms, 0.5);   // not a wall of distortion
        EXPECT_EQ(railed, 0u); // the limiter keeps the peaks off the rails
        EXPECT_GT(peak, 16000);
        EXPECT_GT(side / song.FrameCount(), 50.0); // a stereo mix, not one channel twice
        // The end fades to silence instead of stopping with a click.
        EXPECT_LT(std::abs(song.pcm[song.pcm.size() - 2]), 200);
        // The score handed back is the one that was played.
        EXPECT_FALSE(song.score.events.empty());
        EXPECT_EQ(song.score.lengthMs, 14000);
    }
}

TEST(SongSynthTest, SilentScoreRendersSilence) {
    // At 200 BPM four bars take 16 * 0.3 = 4.8 s, which lets so short a length through the parser.
    SongDescription d = SongDescription::Parse("style=rock; length=6; tempo=200");
    SongScore score;
    score.tempo = d.tempo;
    score.lengthMs = 6000;
    const auto pcm = SongSynth::RenderScore(score, d);
    ASSERT_EQ(pcm.size(), 6u * 44100u * 2u);
    // Exact zeros: dither or a constant offset added to the mix would fail here.
    EXPECT_TRUE(std::all_of(pcm.begin(), pcm.end(), [](int16_t s) { return s == 0; }));
}

TEST(SongSynthTest, NotesSoundWhereTheScoreSaysAndNowhereElse) {
    const SongDescription d = SongDescription::Parse("style=electro; length=10; tempo=120");
    SongScore score;
    score.tempo = d.tempo;
    score.lengthMs = 10000;
    NoteEvent kick;
    kick.voice = NoteVoice::Kick;
    kick.onsetMs = 2000;
    kick.durationMs = 100;
    kick.pitch = 36;
    score.events.push_back(kick);
    const auto pcm = SongSynth::RenderScore(score, d);
    auto energy = [&](int fromMs, int toMs) {
        double e = 0.0;
        // 44.1 frames of two samples are 88.2 samples per millisecond; the 88 makes windows start
        // slightly early, so 2000 ms maps to sample 176000 instead of 176400, and the end at 10000
        // ms stays inside the buffer.
        for (size_t i = static_cast<size_t>(fromMs) * 88; i < static_cast<size_t>(toMs) * 88; ++i) {
            e += std::fabs(static_cast<double>(pcm[i]));
        }
        return e;
    };
    EXPECT_EQ(energy(0, 1999), 0.0);
    EXPECT_GT(energy(2000, 2100), 1e5);
    // The kick and its decay must be down to exact zero about a second after the onset.
    EXPECT_EQ(energy(3000, 10000), 0.0);
}

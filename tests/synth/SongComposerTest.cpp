/*
 * Checks composed scores as plain data, before any sound is made. A description text is parsed and
 * composed, and the tests then walk the score's note events and its list of sections. Sections
 * give bar and millisecond ranges, and LeadRhythm uses them to cut one section's tune out of the
 * shared event list so that two sections can be compared. The remaining tests compare whole songs
 * across seeds and hold the pitches to the key.
 */
#include "tools/synth/SongComposer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

using namespace Quorlin::Synth;

namespace {

const char* const Styles[] = {"pop", "rock", "electro", "funk", "ballad", "chiptune", "drumnbass", "jazz"};

SongScore Compose(const std::string& text) {
    return SongComposer::Compose(SongDescription::Parse(text));
}

// Lead onsets of one section, relative to its start, as sixteenth steps.
std::vector<int32_t> LeadRhythm(const SongScore& score, const SongSection& s) {
    std::vector<int32_t> steps;
    for (const NoteEvent& e : score.events) {
        // The window is half open, so a note exactly on a boundary counts for the later section
        // and not for both.
        if (e.voice == NoteVoice::Lead && e.onsetMs >= s.startMs && e.onsetMs < s.endMs) {
            // Steps count from the start of the song, 16 to a bar: step 133 in a section whose
            // first bar is 8 becomes 133 - 128 = 5.
            steps.push_back(e.step - s.firstBar * 16);
        }
    }
    return steps;
}

} // namespace

TEST(SongComposerTest, EveryStyleFillsItsSongWithEveryPart) {
    for (const char* style : Styles) {
        for (const char* length : {"10", "37.604", "120"}) {
            SCOPED_TRACE(std::string(style) + " " + length);
            const std::string text = std::string("style=") + style + "; seed=11; length=" + length;
            SongDescription d;
            try {
                d = SongDescription::Parse(text);
            } catch (const SongDescriptionError&) {
                continue; // too short for this style's tempo: refused up front, covered elsewhere
            }
            const SongScore score = SongComposer::Compose(d);
            ASSERT_FALSE(score.events.empty());
            std::map<NoteVoice, int> count;
            for (size_t i = 0; i < score.events.size(); ++i) {
                const NoteEvent& e = score.events[i];
                ASSERT_GE(e.onsetMs, 0);
                ASSERT_GT(e.durationMs, 0);
                // Everything sounds and ends inside the song, before its closing tail.
                ASSERT_LE(e.onsetMs + e.durationMs, score.lengthMs - SongComposer::TailMs);
                ASSERT_GE(e.accent, 0.0f);
                ASSERT_LE(e.accent, 1.0f);
                ASSERT_GE(e.pitch, 24);
                ASSERT_LE(e.pitch, 100);
                if (i > 0) {
                    ASSERT_LE(score.events[i - 1].onsetMs, e.onsetMs);
                }
                ++count[e.voice];
            }
            for (const NoteVoice v : {NoteVoice::Kick, NoteVoice::Snare, NoteVoice::HiHat, NoteVoice::Bass,
                                      NoteVoice::Lead, NoteVoice::Chord}) {
                // Indexing the map gives 0 for a voice that never occurred, so a missing part
                // fails here by name.
                EXPECT_GT(count[v], 0) << VoiceName(v);
            }
        }
    }
}

TEST(SongComposerTest, SectionsRunIntroToOutroWithoutGaps) {
    const SongScore score = Compose("style=pop; tempo=120; length=120; seed=3");
    const auto& s = score.sections;
    // Must stop the test here, because front() and back() on an empty list are undefined.
    ASSERT_GE(s.size(), 5u);
    EXPECT_EQ(s.front().kind, SectionKind::Intro);
    EXPECT_EQ(s.back().kind, SectionKind::Outro);
    std::map<SectionKind, int> kinds;
    for (size_t i = 0; i < s.size(); ++i) {
        ++kinds[s[i].kind];
        EXPECT_GT(s[i].barCount, 0);
        if (i > 0) {
            EXPECT_EQ(s[i].firstBar, s[i - 1].firstBar + s[i - 1].barCount);
            // Exact equality in milliseconds: both sides of a boundary must be rounded the same
            // way, or a gap or overlap of 1 ms could appear.
            EXPECT_EQ(s[i].startMs, s[i - 1].endMs);
        }
    }
    EXPECT_GE(kinds[SectionKind::Verse], 2);
    EXPECT_GE(kinds[SectionKind::Chorus], 2);
    EXPECT_EQ(kinds[SectionKind::Bridge], 1);
    // 120 s at 120 BPM is 60 bars; all but the tail are used.
    EXPECT_EQ(s.back().firstBar + s.back().barCount, 59);
    // A bar at 120 BPM lasts 4 * 0.5 = 2 s, so 59 bars end at 118 s and leave 2 s for the tail.
    EXPECT_LE(s.back().endMs, score.lengthMs - SongComposer::TailMs);
}

TEST(SongComposerTest, ChorusesRepeatTheirTuneAndVersesDiffer) {
    const SongScore score = Compose("style=rock; length=120; seed=21");
    std::vector<const SongSection*> choruses;
    std::vector<const SongSection*> verses;
    for (const SongSection& s : score.sections) {
        // Taking eight-bar sections alone keeps the step lists comparable and makes sure that bars
        // 5 and 6 exist below.
        if (s.barCount == 8 && s.kind == SectionKind::Chorus) {
            choruses.push_back(&s);
        }
        if (s.barCount == 8 && s.kind == SectionKind::Verse) {
            verses.push_back(&s);
        }
    }
    ASSERT_GE(choruses.size(), 2u);
    ASSERT_GE(verses.size(), 1u);
    const auto chorus = LeadRhythm(score, *choruses[0]);
    EXPECT_EQ(LeadRhythm(score, *choruses[1]), chorus);
    EXPECT_NE(LeadRhythm(score, *verses[0]), chorus);
    // Inside a section the phrase comes back: bars 1-2 and 5-6 start alike.
    std::vector<int32_t> first;
    // Holds bars 5-6 shifted back to zero: step 67 becomes 3, directly comparable with step 3 of
    // bar 1.
    std::vector<int32_t> third;
    for (const int32_t step : chorus) {
        if (step < 32) {
            first.push_back(step);
        } else if (step >= 64 && step < 96) {
            third.push_back(step - 64);
        }
    }
    // Without this, two empty lists would compare equal and prove nothing.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, third);
}

TEST(SongComposerTest, SeedChangesTheTuneAndTheSameSeedDoesNot) {
    const SongScore a = Compose("style=electro; length=60; seed=1");
    const SongScore b = Compose("style=electro; length=60; seed=1");
    const SongScore c = Compose("style=electro; length=60; seed=2");
    auto lead = [](const SongScore& s) {
        std::vector<std::pair<int32_t, int>> notes;
        for (const NoteEvent& e : s.events) {
            if (e.voice == NoteVoice::Lead) {
                notes.emplace_back(e.onsetMs, e.pitch);
            }
        }
        return notes;
    };
    EXPECT_EQ(lead(a), lead(b));
    EXPECT_NE(lead(a), lead(c));
}

TEST(SongComposerTest, MelodyStaysInTheKey) {
    const SongScore score = Compose("style=ballad; key=E minor; length=60; seed=5");
    const int minor[] = {0, 2, 3, 5, 7, 8, 10};
    for (const NoteEvent& e : score.events) {
        if (e.voice != NoteVoice::Lead && e.voice != NoteVoice::Chord) {
            continue;
        }
        // E is pitch class 4, so subtracting 4 measures from the root: G at 67 gives 63 % 12 = 3,
        // a listed degree. The second modulo is for negative results, as % keeps the sign in C++:
        // pitch 3 gives -1, then 11.
        const int pc = ((e.pitch - 4) % 12 + 12) % 12;
        EXPECT_NE(std::find(std::begin(minor), std::end(minor), pc), std::end(minor)) << e.pitch;
    }
}

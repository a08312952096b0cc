/*
 * Checks that charts made from composed songs can be played, follow the song's notes and serialise
 * to the expected JSON. Most tests parse a description, compose a score from it and generate a
 * chart per difficulty; the others build a score or chart by hand to reach exact numbers or
 * awkward input. ExpectFair() is the shared judge: it takes the rules from RulesFor() but works
 * out gaps and overlaps from the cells themselves.
 */
#include "tools/synth/ChartGenerator.h"
#include "tools/synth/SongComposer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>
#include <string>

using namespace Quorlin::Synth;

namespace {

const char* const Styles[] = {"pop", "rock", "electro", "funk", "ballad", "chiptune", "drumnbass", "jazz"};
// Kept from easiest to hardest, because the density check compares each chart with the one before
// it.
const ChartDifficulty Difficulties[] = {ChartDifficulty::Easy, ChartDifficulty::Normal, ChartDifficulty::Hard};

// Checks the fairness promises on a chart, independently of how the generator keeps them.
void ExpectFair(const Chart& chart, const ChartRules& rules) {
    // A failed ASSERT leaves only this function, so the calling test goes on with its next checks.
    const auto& cells = chart.cells;
    for (size_t i = 0; i < cells.size(); ++i) {
        const ChartCell& c = cells[i];
        SCOPED_TRACE("cell " + std::to_string(i) + " at " + std::to_string(c.ts));
        ASSERT_GE(c.lane, 0);
        ASSERT_LE(c.lane, 3);
        ASSERT_GE(c.duration, 0);
        ASSERT_GE(c.ts, ChartGenerator::FirstCellMs);
        ASSERT_LE(c.ts + c.duration, chart.totalTime);
        if (i > 0) {
            // Strict order by time, then by lane, which also rules out two cells with the same
            // time and lane.
            ASSERT_TRUE(cells[i - 1].ts < c.ts || (cells[i - 1].ts == c.ts && cells[i - 1].lane < c.lane));
        }
        if (c.IsHold()) {
            ASSERT_GE(c.duration, rules.minHoldMs);
            ASSERT_GE(ChartGenerator::CheckpointCount(chart.bpm, c.duration), 4);
        }
        int active = 0;
        // Compares with every other cell, not just the neighbours, because a long hold can reach
        // past several later cells.
        for (size_t j = 0; j < cells.size(); ++j) {
            const ChartCell& o = cells[j];
            if (j == i) {
                continue;
            }
            if (o.ts != c.ts) {
                // This gap holds across lanes too; cells closer than it must share the exact same
                // time, and then only as a chord of taps.
                ASSERT_GE(std::abs(o.ts - c.ts), rules.minGapMs) << "at " << o.ts;
            } else {
                ASSERT_TRUE(rules.chords);
                ASSERT_FALSE(o.IsHold() || c.IsHold());
            }
            if (o.lane == c.lane && j > i) {
                // Measured from the end of the earlier cell: after a hold at 2000 lasting 600, a
                // gap of 250 allows the next cell on that lane from 2850.
                ASSERT_GE(o.ts, c.ts + c.duration + rules.sameLaneGapMs) << "same lane at " << o.ts;
            }
            // Both ends count, so a hold from 2000 to 2600 is still active for a cell at 2600.
            // Looking only at cell starts is enough, as the number of active cells can rise only
            // there.
            if (o.ts <= c.ts && c.ts <= o.ts + o.duration) {
                ++active;
            }
        }
        ASSERT_LE(active + 1, rules.maxActive);
        // A fixed ceiling of two cells at once, whatever maxActive the rules give.
        ASSERT_LE(active + 1, 2);
    }
}

} // namespace

TEST(ChartGeneratorTest, EveryStyleAndDifficultyIsFairAndDensityRises) {
    for (const char* style : Styles) {
        SCOPED_TRACE(style);
        const SongDescription d = SongDescription::Parse(std::string("style=") + style + "; length=100; seed=4");
        const SongScore score = SongComposer::Compose(d);
        size_t previous = 0;
        for (const ChartDifficulty difficulty : Difficulties) {
            SCOPED_TRACE(DifficultyName(difficulty));
            const Chart chart = ChartGenerator::Generate(score, difficulty);
            ExpectFair(chart, ChartGenerator::RulesFor(difficulty, d.tempo));
            // Starting from 0, this asks the Easy chart only to be non-empty; each later
            // difficulty must have strictly more cells.
            EXPECT_GT(chart.cells.size(), previous);
            previous = chart.cells.size();
            // A real chart for a 100 s song: not a handful of cells, and some holds.
            EXPECT_GE(chart.cells.size(), 40u);
            EXPECT_TRUE(
                std::any_of(chart.cells.begin(), chart.cells.end(), [](const ChartCell& c) { return c.IsHold(); }));
        }
    }
}

TEST(ChartGeneratorTest, CellsSitOnTheSongsNotes) {
    const SongScore score = SongComposer::Compose(SongDescription::Parse("style=funk; length=60; seed=8"));
    for (const ChartDifficulty difficulty : Difficulties) {
        const Chart chart = ChartGenerator::Generate(score, difficulty);
        for (const ChartCell& c : chart.cells) {
            const bool onNote = std::any_of(score.events.begin(), score.events.end(), [&](const NoteEvent& e) {
                // Times must match to the millisecond, with no tolerance, so a cell moved off its
                // note fails.
                return e.onsetMs == c.ts &&
                       (e.voice == NoteVoice::Lead || e.voice == NoteVoice::Kick || e.voice == NoteVoice::Snare);
            });
            EXPECT_TRUE(onNote) << c.ts;
            if (c.IsHold()) {
                // A hold is a long lead note and lasts exactly as long as it sounds.
                EXPECT_TRUE(std::any_of(score.events.begin(), score.events.end(), [&](const NoteEvent& e) {
                    return e.voice == NoteVoice::Lead && e.onsetMs == c.ts && e.durationMs == c.duration;
                }));
            }
        }
    }
}

TEST(ChartGeneratorTest, FastTutorialTempoStillGivesFairCharts) {
    // 210 BPM: sixteenths of 71 ms, far below what a player can tap on one lane.
    const SongDescription d = SongDescription::Parse("style=chiptune; tempo=210; length=37.604; seed=1");
    const SongScore score = SongComposer::Compose(d);
    for (const ChartDifficulty difficulty : Difficulties) {
        SCOPED_TRACE(DifficultyName(difficulty));
        const ChartRules rules = ChartGenerator::RulesFor(difficulty, d.tempo);
        // At 71 ms a step, 250 ms means at least four sixteenths between cells on one lane, since
        // three last only 214 ms.
        EXPECT_GE(rules.sameLaneGapMs, 250);
        const Chart chart = ChartGenerator::Generate(score, difficulty);
        EXPECT_FLOAT_EQ(chart.bpm, 210.0f);
        EXPECT_EQ(chart.totalTime, 37604);
        ExpectFair(chart, rules);
    }
}

TEST(ChartGeneratorTest, CheckpointRuleAndNodeCount) {
    // The interval is a sixteenth: 60000 / 120 / 4 = 125 ms, and at 210 BPM 71.4 is cut to 71.
    EXPECT_EQ(ChartGenerator::JudgeInterval(120.0f), 125);
    EXPECT_EQ(ChartGenerator::JudgeInterval(210.0f), 71);
    // 900 / 125 is 7.2, counted as 7; durations shorter than one interval still count 1.
    EXPECT_EQ(ChartGenerator::CheckpointCount(120.0f, 900), 7);
    EXPECT_EQ(ChartGenerator::CheckpointCount(120.0f, 100), 1);
    EXPECT_EQ(ChartGenerator::CheckpointCount(120.0f, 0), 1);
    Chart chart;
    chart.bpm = 120.0f;
    for (int i = 0; i < 10; ++i) {
        chart.cells.push_back({3000 + 500 * i, i % 4, 0});
    }
    chart.cells.push_back({9000, 1, 900});
    // Ten taps give 10, and the 900 ms hold gives the other 8: its seven checkpoints and one more.
    EXPECT_EQ(chart.NodeCount(), 18);
}

TEST(ChartGeneratorTest, JsonHasExactlyTheBeatmapKeys) {
    Chart chart;
    chart.bpm = 128.5f;
    chart.totalTime = 61000;
    chart.cells = {{2000, 0, 0}, {2000, 3, 0}, {2500, 2, 640}};
    const auto j = nlohmann::json::parse(chart.ToBeatmapJson());
    // The size checks here and on each action make an extra key fail, not just a missing one.
    ASSERT_EQ(j.size(), 3u);
    EXPECT_FLOAT_EQ(j.at("bpm").get<float>(), 128.5f);
    EXPECT_EQ(j.at("total_time"), 61000);
    ASSERT_EQ(j.at("actions").size(), 3u);
    for (const auto& a : j.at("actions")) {
        EXPECT_EQ(a.size(), 6u);
        for (const char* key : {"ts", "key", "action_type", "node_type", "duration", "transfer"}) {
            EXPECT_TRUE(a.at(key).is_number_integer()) << key;
        }
        EXPECT_EQ(a.at("node_type"), 0);
        EXPECT_EQ(a.at("transfer"), 0);
    }
    const auto& hold = j.at("actions")[2];
    EXPECT_EQ(hold.at("ts"), 2500);
    EXPECT_EQ(hold.at("key"), 2);
    EXPECT_EQ(hold.at("action_type"), 2); // only 2 makes a hold in the game
    EXPECT_EQ(hold.at("duration"), 640);
    EXPECT_EQ(j.at("actions")[0].at("action_type"), 0);
    EXPECT_EQ(j.at("actions")[0].at("duration"), 0);
}

TEST(ChartGeneratorTest, SameSongGivesTheSameBytes) {
    const SongDescription d = SongDescription::Parse("style=jazz; length=45; seed=77");
    for (const ChartDifficulty difficulty : Difficulties) {
        // Each side composes the song anew, so a difference in either the composer or the
        // generator would show.
        const std::string a = ChartGenerator::Generate(SongComposer::Compose(d), difficulty).ToBeatmapJson();
        const std::string b = ChartGenerator::Generate(SongComposer::Compose(d), difficulty).ToBeatmapJson();
        EXPECT_EQ(a, b);
    }
    SongDescription other = d;
    other.seed = 78;
    EXPECT_NE(ChartGenerator::Generate(SongComposer::Compose(d), ChartDifficulty::Hard).ToBeatmapJson(),
              ChartGenerator::Generate(SongComposer::Compose(other), ChartDifficulty::Hard).ToBeatmapJson());
}

TEST(ChartGeneratorTest, ConflictingNotesAreThinnedNotStacked) {
    // A hand-made score that asks for too much at once: three lead notes at the same moment,
    // a long note with more notes on top, and notes packed tighter than any difficulty allows.
    SongScore score;
    score.tempo = 120.0;
    score.lengthMs = 20000;
    score.sections = {{SectionKind::Verse, 0, 9, 0, 18000}};
    auto lead = [&](int32_t step, int32_t duration, int pitch) {
        NoteEvent e;
        e.voice = NoteVoice::Lead;
        e.step = step;
        // A step is a sixteenth at 120 BPM, so step 32 falls at 4000 ms.
        e.onsetMs = step * 125;
        e.durationMs = duration;
        e.pitch = pitch;
        e.section = SectionKind::Verse;
        score.events.push_back(e);
    };
    for (int pitch : {60, 64, 67}) {
        lead(32, 100, pitch);
    }
    lead(48, 2000, 72); // a long note...
    // The long note lasts from 6000 to 8000 ms, and this run from 6250 to 7750 lies wholly inside
    // it.
    for (int s = 50; s < 64; s += 2) {
        lead(s, 100, 60 + s % 5); // ...with a run on top of it
    }
    for (int s = 80; s < 120; ++s) {
        lead(s, 100, 60 + (s * 7) % 12); // sixteenths at 125 ms
    }
    for (const ChartDifficulty difficulty : Difficulties) {
        SCOPED_TRACE(DifficultyName(difficulty));
        const Chart chart = ChartGenerator::Generate(score, difficulty);
        ExpectFair(chart, ChartGenerator::RulesFor(difficulty, score.tempo));
        // An empty chart would pass ExpectFair() without a single check.
        EXPECT_FALSE(chart.cells.empty());
    }
}

TEST(ChartGeneratorTest, ScoreWithImpossibleTempoIsRefused) {
    // NaN needs its own case because every ordered comparison with it is false, so a plain range
    // test can let it through.
    for (const double tempo : {0.0, -120.0, 1e9, std::nan("")}) {
        SongScore score;
        score.tempo = tempo;
        score.lengthMs = 10000;
        EXPECT_THROW(ChartGenerator::Generate(score, ChartDifficulty::Hard), std::invalid_argument) << tempo;
    }
}

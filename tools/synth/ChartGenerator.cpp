/*
 * Builds a chart by offering cells to a Placer in three passes over the score: melody, then drums
 * in its gaps, then chord partners for taps already there. RulesFor first turns the tempo into
 * millisecond limits, and the Placer checks each candidate against them and everything placed
 * before. The order of the passes is therefore a priority: an earlier cell is never moved to make
 * room for a later one. Chart then counts the scoring units of the finished cells and writes them
 * as JSON.
 */
#include "tools/synth/ChartGenerator.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "tools/synth/SongDescription.h"

namespace Quorlin::Synth {

namespace {

// Converts beats to whole milliseconds, rounded down, but never below the floor. Half a beat with
// a floor of 280 gives 280 at 120 BPM (250 is too short) and 333 at 90 BPM.
int32_t AtLeast(double beats, double beatMs, int32_t floorMs) {
    return std::max(floorMs, static_cast<int32_t>(std::floor(beats * beatMs)));
}

// Holds the cells placed so far, sorted by time and then lane. CanPlace only tests and Place does
// not check, so every Place must follow a successful CanPlace for the same cell.
class Placer {
public:
    Placer(const ChartRules& rules, int32_t lastEndMs) : _rules(rules), _lastEnd(lastEndMs) {}

    bool CanPlace(const ChartCell& cell, bool asChord) const {
        // The whole cell must fit, so a hold is refused when its tail passes the last allowed end,
        // even if its head is early enough.
        if (cell.ts < ChartGenerator::FirstCellMs || cell.ts + cell.duration > _lastEnd || cell.lane < 0 ||
            cell.lane > 3) {
            return false;
        }
        const int32_t end = cell.ts + cell.duration;
        // Every cell that could touch [ts - gap, end + gap], holds included.
        const int32_t reach = std::max(_rules.sameLaneGapMs, _rules.minGapMs) + _longestHold;
        // Cells are sorted by their heads, so a hold that began long ago may still be running
        // here. That is why reach includes the longest hold placed so far; without it the search
        // would start too late and miss such a hold.
        auto it = std::lower_bound(_cells.begin(), _cells.end(), cell.ts - reach,
                                   [](const ChartCell& c, int32_t t) { return c.ts < t; });
        std::vector<const ChartCell*> near;
        for (; it != _cells.end() && it->ts <= end + reach; ++it) {
            near.push_back(&*it);
        }
        for (const ChartCell* c : near) {
            // Two cells may share a time only as a chord: the caller asks for one, the rules allow
            // it, the lanes differ and both are taps.
            if (c->ts == cell.ts) {
                if (!asChord || !_rules.chords || c->lane == cell.lane || c->IsHold() || cell.IsHold()) {
                    return false;
                }
            } else if (std::abs(c->ts - cell.ts) < _rules.minGapMs) {
                return false;
            }
            if (c->lane == cell.lane) {
                // On one lane the gap runs from the end of the earlier cell to the head of the
                // later one, whichever of them is new. With a gap of 250, a hold at 2000 lasting
                // 600 keeps its lane closed until 2850.
                const int32_t cEnd = c->ts + c->duration;
                const bool apart = cell.ts >= cEnd + _rules.sameLaneGapMs || c->ts >= end + _rules.sameLaneGapMs;
                if (!apart) {
                    return false;
                }
            }
        }
        // The most cells active at any moment of the new cell's span, counting itself.
        std::vector<int32_t> moments = {cell.ts};
        // The number of active cells can only rise where a cell starts, so testing the new head
        // and each later head within the span finds the peak.
        for (const ChartCell* c : near) {
            if (c->ts > cell.ts && c->ts <= end) {
                moments.push_back(c->ts);
            }
        }
        for (const int32_t m : moments) {
            // Starts at 1 for the new cell itself. Spans include their last millisecond, so a hold
            // ending exactly at m still counts.
            int active = 1;
            for (const ChartCell* c : near) {
                if (c->ts <= m && m <= c->ts + c->duration) {
                    ++active;
                }
            }
            if (active > _rules.maxActive) {
                return false;
            }
        }
        return true;
    }

    // Inserting in order keeps the sorting that the search in CanPlace and the finished chart rely
    // on. It may also move the storage, so a pointer from TapAt must not be used after it.
    void Place(const ChartCell& cell) {
        auto it = std::upper_bound(_cells.begin(), _cells.end(), cell, [](const ChartCell& a, const ChartCell& b) {
            return a.ts != b.ts ? a.ts < b.ts : a.lane < b.lane;
        });
        _cells.insert(it, cell);
        _longestHold = std::max(_longestHold, cell.duration);
    }

    // Distance from t to the nearest placed cell (its head or, for a hold, its span).
    int32_t DistanceToNearest(int32_t t) const {
        // Stays at INT32_MAX while nothing is placed, so an empty chart counts as a rest
        // everywhere.
        int32_t best = INT32_MAX;
        for (const ChartCell& c : _cells) {
            const int32_t d = t < c.ts ? c.ts - t : (t > c.ts + c.duration ? t - c.ts - c.duration : 0);
            best = std::min(best, d);
        }
        return best;
    }

    // Skips holds, because a chord partner beside a hold's head would be refused anyway. The
    // pointer refers into the cell list and is null when no tap starts at exactly t.
    const ChartCell* TapAt(int32_t t) const {
        for (const ChartCell& c : _cells) {
            if (c.ts == t && !c.IsHold()) {
                return &c;
            }
        }
        return nullptr;
    }

    // Moves the list out, so this is the last call on a Placer.
    std::vector<ChartCell> Take() { return std::move(_cells); }

private:
    // Held by reference: the rules must live as long as the Placer.
    const ChartRules& _rules;
    int32_t _lastEnd;
    int32_t _longestHold = 0;
    std::vector<ChartCell> _cells;
};

// Lanes to try for a cell that wants `desired`: nearest first, leaning in the melody's
// direction on ties, so a rising line steps right and a falling one steps left.
std::vector<int32_t> LaneOrder(int32_t desired, int direction) {
    // `desired` must already be 0 to 3, as only the neighbours are range-checked. From lane 1 a
    // rising line tries 1, 2, 0, 3 and a falling one 1, 0, 2, 3; direction 0 leans right.
    std::vector<int32_t> order = {desired};
    for (int32_t d = 1; d <= 3; ++d) {
        const int32_t first = direction >= 0 ? desired + d : desired - d;
        const int32_t second = direction >= 0 ? desired - d : desired + d;
        for (const int32_t l : {first, second}) {
            if (l >= 0 && l <= 3) {
                order.push_back(l);
            }
        }
    }
    return order;
}

} // namespace

std::string_view DifficultyName(ChartDifficulty difficulty) {
    switch (difficulty) {
    case ChartDifficulty::Easy:
        return "easy";
    case ChartDifficulty::Normal:
        return "normal";
    case ChartDifficulty::Hard:
        return "hard";
    }
    return "normal";
}

// Beat multiples keep the spacing musical at slow tempos, while the millisecond floors keep it
// playable at fast ones. On Hard a quarter beat is 250 ms at 60 BPM, but at 240 BPM it would be
// 62, so the floor of 130 applies.
ChartRules ChartGenerator::RulesFor(ChartDifficulty difficulty, double tempo) {
    const double beat = 60000.0 / tempo;
    ChartRules r;
    switch (difficulty) {
    case ChartDifficulty::Easy:
        r.minGapMs = AtLeast(1.0, beat, 550);
        r.sameLaneGapMs = AtLeast(2.0, beat, 900);
        r.minHoldMs = AtLeast(2.0, beat, 800);
        r.maxActive = 1;
        r.chords = false;
        break;
    case ChartDifficulty::Normal:
        r.minGapMs = AtLeast(0.5, beat, 280);
        r.sameLaneGapMs = AtLeast(1.0, beat, 450);
        r.minHoldMs = AtLeast(1.5, beat, 500);
        r.maxActive = 2;
        r.chords = true;
        break;
    case ChartDifficulty::Hard:
        r.minGapMs = AtLeast(0.25, beat, 130);
        // Above the widest judgement window (230 ms), so a late hit cannot take the next cell.
        r.sameLaneGapMs = AtLeast(0.5, beat, 250);
        r.minHoldMs = AtLeast(1.0, beat, 320);
        r.maxActive = 2;
        r.chords = true;
        break;
    }
    // A hold needs at least four checkpoints, or head, body and release judge the same thing.
    r.minHoldMs = std::max(r.minHoldMs, 4 * JudgeInterval(static_cast<float>(tempo)));
    return r;
}

// A quarter of a beat, truncated: 125 ms at 120 BPM.
int32_t ChartGenerator::JudgeInterval(float bpm) {
    return static_cast<int32_t>((60000.0 / static_cast<double>(bpm)) * 0.25);
}

int32_t ChartGenerator::CheckpointCount(float bpm, int32_t duration) {
    // The lower bound of 1 keeps the division below from dividing by zero. At 120 BPM a 700 ms
    // hold has 5 checkpoints (5.6 cut down), and a 100 ms one is raised from 0 to 1.
    const int32_t interval = std::max(1, JudgeInterval(bpm));
    return std::max(static_cast<int32_t>(static_cast<double>(duration) / interval), 1);
}

Chart ChartGenerator::Generate(const SongScore& score, ChartDifficulty difficulty) {
    // Written as a negated range so that a NaN tempo is rejected as well.
    if (!(score.tempo >= SongDescription::MinTempo && score.tempo <= SongDescription::MaxTempo)) {
        throw std::invalid_argument("chart tempo must be between 60 and 240 BPM");
    }
    Chart chart;
    chart.bpm = static_cast<float>(score.tempo);
    chart.totalTime = score.lengthMs;
    chart.difficulty = difficulty;
    const ChartRules rules = RulesFor(difficulty, score.tempo);
    // In sixteenth steps: Easy takes melody notes on quarters, Normal on eighths, Hard on every
    // step.
    const int grid = difficulty == ChartDifficulty::Easy ? 4 : (difficulty == ChartDifficulty::Normal ? 2 : 1);
    // The last 500 ms of the song stay free of cells, hold tails included.
    Placer placer(rules, score.lengthMs - 500);

    // Pitch range of the melody per section, so lanes spread over what each section sings.
    std::map<int32_t, std::pair<int, int>> range; // section start -> (low, high)
    // Finds the last section starting at or before ms, which relies on sections being in time
    // order; 0 when there is none.
    auto sectionStart = [&](int32_t ms) {
        int32_t start = 0;
        for (const SongSection& s : score.sections) {
            if (s.startMs <= ms) {
                start = s.startMs;
            }
        }
        return start;
    };
    for (const NoteEvent& e : score.events) {
        if (e.voice == NoteVoice::Lead) {
            auto [it, fresh] = range.try_emplace(sectionStart(e.onsetMs), e.pitch, e.pitch);
            if (!fresh) {
                it->second.first = std::min(it->second.first, e.pitch);
                it->second.second = std::max(it->second.second, e.pitch);
            }
        }
    }

    // 1. The melody: every lead note on the difficulty's grid.
    int previousPitch = -1;
    int32_t previousLane = 1;
    for (const NoteEvent& e : score.events) {
        if (e.voice != NoteVoice::Lead || e.step % grid != 0) {
            continue;
        }
        // The loop above saw this same note, so its section has an entry and low <= pitch <= high
        // holds.
        const auto [low, high] = range[sectionStart(e.onsetMs)];
        // Scales the pitch to lanes 0 to 3. With low 60 and high 71, pitch 60 gives 0, 65 gives 1
        // and 71 gives 3. The +1 keeps the top note below 4 and avoids a zero divisor when a
        // section sings a single pitch.
        int32_t desired = static_cast<int32_t>((e.pitch - low) * 4 / (high - low + 1));
        const int direction =
            previousPitch < 0 ? 0 : (e.pitch > previousPitch ? 1 : (e.pitch < previousPitch ? -1 : 0));
        if (direction == 0 && previousPitch >= 0) {
            desired = previousLane; // a repeated note wants the same lane; the gap rule may move it
        }
        // Updated even if the note finds no place, so direction follows the tune; previousLane
        // changes only when a cell is placed.
        previousPitch = e.pitch;
        const int32_t hold = e.durationMs >= rules.minHoldMs ? e.durationMs : 0;
        // A long note tries every lane as a hold first and falls back to a tap only if none takes
        // it.
        const std::vector<int32_t> tries = hold > 0 ? std::vector<int32_t>{hold, 0} : std::vector<int32_t>{0};
        bool placed = false;
        for (const int32_t duration : tries) {
            for (const int32_t lane : LaneOrder(desired, direction)) {
                const ChartCell cell{e.onsetMs, lane, duration};
                if (placer.CanPlace(cell, false)) {
                    placer.Place(cell);
                    previousLane = lane;
                    placed = true;
                    break;
                }
            }
            if (placed) {
                break;
            }
        }
    }

    // 2. Drums where the melody rests, kick on the left hand, snare on the right.
    const int drumGrid = grid * 2;
    // Easy and Normal want twice the usual gap around a drum hit, so drums enter only real rests.
    // Drum cells placed earlier count as neighbours too.
    const int32_t restGap = difficulty == ChartDifficulty::Hard ? rules.minGapMs : 2 * rules.minGapMs;
    int kicks = 0;
    int snares = 0;
    for (const NoteEvent& e : score.events) {
        const bool kick = e.voice == NoteVoice::Kick;
        if ((!kick && e.voice != NoteVoice::Snare) || e.step % drumGrid != 0 || e.accent < 0.5f ||
            placer.DistanceToNearest(e.onsetMs) < restGap) {
            continue;
        }
        // Kicks alternate between lanes 1 and 0, snares between 2 and 3. The counters advance
        // before a lane is found, so a hit that cannot be placed still uses its turn.
        const int32_t desired = kick ? (kicks++ % 2 == 0 ? 1 : 0) : (snares++ % 2 == 0 ? 2 : 3);
        for (const int32_t lane : LaneOrder(desired, kick ? -1 : 1)) {
            const ChartCell cell{e.onsetMs, lane, 0};
            if (placer.CanPlace(cell, false)) {
                placer.Place(cell);
                break;
            }
        }
    }

    // 3. Chords on the strongest downbeats: the tap there gets a partner on the mirror lane.
    if (rules.chords) {
        const int barEvery = difficulty == ChartDifficulty::Hard ? 1 : 2;
        for (const NoteEvent& e : score.events) {
            // Crashes always qualify; kicks only on a bar's first step, every bar on Hard and
            // every second bar otherwise.
            if (e.voice != NoteVoice::Crash && !(e.voice == NoteVoice::Kick && e.step % (16 * barEvery) == 0)) {
                continue;
            }
            if (e.voice == NoteVoice::Kick && difficulty != ChartDifficulty::Hard && e.section != SectionKind::Chorus) {
                continue;
            }
            const ChartCell* tap = placer.TapAt(e.onsetMs);
            if (!tap) {
                continue;
            }
            // Mirrors 0 with 3 and 1 with 2, so the partner is never on the tap's own lane. The
            // time is copied out before Place can invalidate the pointer.
            const ChartCell partner{tap->ts, 3 - tap->lane, 0};
            if (placer.CanPlace(partner, true)) {
                placer.Place(partner);
            }
        }
    }

    chart.cells = placer.Take();
    return chart;
}

int32_t Chart::NodeCount() const {
    int32_t count = 0;
    for (const ChartCell& c : cells) {
        // At 120 BPM three taps and one 700 ms hold make 3 + (1 + 5) = 9 units.
        count += 1 + (c.IsHold() ? ChartGenerator::CheckpointCount(bpm, c.duration) : 0);
    }
    return count;
}

std::string Chart::ToBeatmapJson() const {
    // The ordered variant writes keys in the order they are set here instead of sorting them by
    // name.
    nlohmann::ordered_json root;
    root["bpm"] = bpm;
    root["total_time"] = totalTime;
    nlohmann::ordered_json actions = nlohmann::ordered_json::array();
    for (const ChartCell& c : cells) {
        nlohmann::ordered_json a;
        a["ts"] = c.ts;
        a["key"] = c.lane;
        a["action_type"] = c.IsHold() ? 2 : 0;
        a["node_type"] = 0;
        a["duration"] = c.duration;
        a["transfer"] = 0;
        actions.push_back(std::move(a));
    }
    root["actions"] = std::move(actions);
    return root.dump();
}

} // namespace Quorlin::Synth

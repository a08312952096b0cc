/*
 * Turns the text of a plain beatmap into a report of counts, ranges and authoring faults, and
 * offers this as the `validate` command. ValidateBeatmap gathers what is played from the
 * timeline's cells, then goes over the beatmap's own action list for order, shared timestamps and
 * lane overlaps. PrintBeatmapReport only formats the finished report. The command's lambda joins
 * the two and turns an unreadable beatmap, or under --strict a reported problem, into a PackError.
 */
#include "content/pack/PackValidate.h"

#include "content/pack/PackError.h"
#include "content/pack/PackFiles.h"
#include "platform/crypto/Bytes.h"
#include "playroom/rules/GameStageDataProvider.h"
#include "playroom/rules/HitBeatmapCellModel.h"
#include "playroom/rules/HoldBeatmapCellModel.h"
#include "playroom/rules/StageJsonParser.h"

#include <algorithm>

namespace Quorlin::Pack {
namespace {

using Korvo::Game::ActionType;

// Last millisecond a cell occupies. A negative hold duration counts as 0, so a hold never ends
// before it starts. The sum is made in 64 bits and capped: ts 2147483000 with duration 1000 gives
// 2147483647 instead of overflowing.
int32_t EndOf(const Korvo::Game::BeatmapActionModel& a) {
    if (a.actionType() != ActionType::Hold) return a.ts;
    return static_cast<int32_t>(std::min<int64_t>(int64_t{a.ts} + std::max(a.duration, 0), INT32_MAX));
}

// Prints nothing for an empty list, so the caller's count stands alone. Twelve indexes print as
// the first ten followed by ", ... (2 more)".
void PrintIndexes(std::ostream& out, const std::vector<int32_t>& indexes) {
    constexpr std::size_t shown = 10;
    for (std::size_t i = 0; i < indexes.size() && i < shown; ++i)
        out << (i ? ", " : " ") << "#" << indexes[i];
    if (indexes.size() > shown) out << ", ... (" << indexes.size() - shown << " more)";
}

} // namespace

std::optional<BeatmapReport> ValidateBeatmap(std::string_view text, std::string* error) {
    auto beatmap = Korvo::Game::StageJsonParser::Read(text, error);
    if (!beatmap) return std::nullopt;
    // Numbering comes before the timeline is built, because the cell loop below reports nodeID as
    // the action's index.
    beatmap->NumberActions();
    const Korvo::Game::GameStageDataProvider timeline(*beatmap);

    BeatmapReport r;
    r.bpm = beatmap->bpm;
    r.totalTime = beatmap->totalTime;
    r.cells = static_cast<int32_t>(timeline.TimelineModels.size());
    r.nodeCount = timeline.NodeCount;
    // Multiplied in 64 bits, since a node count above 715827882 times 3 no longer fits in 32.
    r.maxScore = int64_t{3} * timeline.NodeCount;

    for (const auto& model : timeline.TimelineModels) {
        const auto& a = model->Model;
        // The optionals are empty until the first cell, so no made-up 0 enters the minimum or
        // maximum. Both stay empty when there are no cells.
        r.firstTs = r.firstTs ? std::min(*r.firstTs, a.ts) : a.ts;
        r.lastTs = r.lastTs ? std::max(*r.lastTs, a.ts) : a.ts;
        // key() is the lane played and keyValue the raw number, so a cell with raw key 7 is
        // counted on a lane here and also listed as out of range.
        r.cellsPerLane[static_cast<int>(a.key())]++;
        if (a.keyValue < 0 || a.keyValue > 3) r.keysOutOfRange.push_back(a.nodeID);
        bool dual = false;
        if (const auto* hold = dynamic_cast<const Korvo::Game::HoldBeatmapCellModel*>(model.get())) {
            const int32_t points = hold->CheckPointCount();
            // The first hold seeds the four extremes; otherwise the minimums would stick at their
            // default 0. This works only while r.holds is incremented after them.
            r.minHoldMs = r.holds == 0 ? a.duration : std::min(r.minHoldMs, a.duration);
            r.maxHoldMs = r.holds == 0 ? a.duration : std::max(r.maxHoldMs, a.duration);
            r.minHoldCheckpoints = r.holds == 0 ? points : std::min(r.minHoldCheckpoints, points);
            r.maxHoldCheckpoints = r.holds == 0 ? points : std::max(r.maxHoldCheckpoints, points);
            r.checkpoints += points;
            r.holds++;
            dual = hold->userInfo() && hold->userInfo()->DualPressure;
        } else {
            // Whatever is not a hold cell counts as a tap, even if it is not a hit cell either;
            // such a cell is never counted as dual pressure.
            r.taps++;
            if (const auto* hit = dynamic_cast<const Korvo::Game::HitBeatmapCellModel*>(model.get())) {
                dual = hit->userInfo() && hit->userInfo()->DualPressure;
            }
        }
        if (dual) r.dualPressureCells++;
    }

    const auto& actions = beatmap->actions;
    // Taps are grouped by time alone, whatever their lane: three taps at 500 ms make one group.
    // The groups come from the action list, while dualPressureCells comes from the timeline's
    // marks.
    std::map<int32_t, int32_t> tapsAt;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        // Each action is compared only with its direct predecessor: times 100, 300, 200, 250 list
        // index 2 alone, although 250 also lies before 300.
        if (i > 0 && actions[i].ts < actions[i - 1].ts) r.unsortedAt.push_back(static_cast<int32_t>(i));
        if (actions[i].actionType() != ActionType::Hold) tapsAt[actions[i].ts]++;
    }
    for (const auto& [ts, count] : tapsAt) {
        if (count > 1) r.dualPressureGroups++;
    }

    // Overlaps are judged in time order per lane, whatever order the file lists them in.
    std::map<int, std::vector<std::size_t>> byLane;
    for (std::size_t i = 0; i < actions.size(); ++i)
        byLane[static_cast<int>(actions[i].key())].push_back(i);
    for (auto& [lane, indexes] : byLane) {
        // A stable sort keeps cells with equal times in list order, so the reported pairs are
        // repeatable.
        std::stable_sort(indexes.begin(), indexes.end(),
                         [&](std::size_t x, std::size_t y) { return actions[x].ts < actions[y].ts; });
        // The cell reaching furthest so far, so a long hold is caught against every cell it covers.
        std::size_t reach = indexes.empty() ? 0 : indexes[0];
        for (std::size_t k = 1; k < indexes.size(); ++k) {
            const auto& next = actions[indexes[k]];
            // Take a hold #0 from 0 to 1000 and taps #1 at 200, #2 at 1000 and #3 at 1200 on one
            // lane. The hold stays the reach for both early taps, giving #0/#1 and #0/#2, since
            // touching ends count as overlap. Tap #3 is clear and becomes the new reach. A cell is
            // paired only with the current reach, not with every cell it collides with.
            if (next.ts <= EndOf(actions[reach])) {
                r.laneOverlaps.emplace_back(static_cast<int32_t>(reach), static_cast<int32_t>(indexes[k]));
            }
            if (EndOf(next) > EndOf(actions[reach])) reach = indexes[k];
        }
    }
    // Pairs were collected lane by lane; sorting orders them by action index across lanes. Within
    // a pair the first is the earlier in lane order, which need not be the smaller index.
    std::sort(r.laneOverlaps.begin(), r.laneOverlaps.end());
    return r;
}

void PrintBeatmapReport(const BeatmapReport& r, std::ostream& out) {
    out << "bpm: " << r.bpm << "\n";
    out << "total_time: ";
    if (r.totalTime > 0)
        out << r.totalTime << " ms\n";
    else
        out << "absent\n";
    out << "cells: " << r.cells << " (" << r.taps << " single-hit, " << r.holds << " hold)\n";
    // firstTs and lastTs are set together, so testing one is enough to dereference both.
    if (r.firstTs) out << "time range: " << *r.firstTs << " ms to " << *r.lastTs << " ms\n";
    if (r.holds > 0) {
        out << "holds: " << r.minHoldMs << "-" << r.maxHoldMs << " ms, " << r.checkpoints << " checkpoints ("
            << r.minHoldCheckpoints << "-" << r.maxHoldCheckpoints << " per hold)\n";
    }
    out << "node count: " << r.nodeCount << "\n";
    out << "max score: " << r.maxScore << "\n";
    out << "lanes:";
    for (const auto& [lane, count] : r.cellsPerLane)
        out << " " << lane << "=" << count;
    out << "\n";
    out << "dual-pressure groups: " << r.dualPressureGroups << " (" << r.dualPressureCells << " cells)\n";
    out << "keys outside 0-3: " << r.keysOutOfRange.size();
    PrintIndexes(out, r.keysOutOfRange);
    // PrintIndexes ends without a line break, so the next heading supplies it.
    out << "\nunsorted timestamps: " << r.unsortedAt.size();
    PrintIndexes(out, r.unsortedAt);
    out << "\nsame-lane overlaps: " << r.laneOverlaps.size();
    for (std::size_t i = 0; i < r.laneOverlaps.size() && i < 10; ++i) {
        out << (i ? ", " : " ") << "#" << r.laneOverlaps[i].first << "/#" << r.laneOverlaps[i].second;
    }
    if (r.laneOverlaps.size() > 10) out << ", ... (" << r.laneOverlaps.size() - 10 << " more)";
    out << "\n";
}

PackCommand ValidateCommand() {
    PackCommand c;
    c.name = "validate";
    c.synopsis = "BEATMAP [--strict]";
    c.summary = "report what the game will play from a plain beatmap";
    c.help = "Reads the plain (decrypted) beatmap JSON BEATMAP with the game's own reader and\n"
             "prints what the play room will see: cells (single-hit and hold), hold lengths and\n"
             "checkpoints, the scoring units (node count), the maximum score, the lanes used and\n"
             "the dual-pressure groups. It also lists keys outside 0-3 (played on the fourth\n"
             "lane), timestamps out of order and cells that overlap on one lane.\n\n"
             "Exit status 1 when the game cannot read the beatmap; with --strict also when any\n"
             "of the listed problems occurs.\n";
    c.positionals = {"BEATMAP"};
    c.flagOptions = {"--strict"};
    c.run = [](const PackArgs& args, std::ostream& out, std::ostream&) {
        const Platform::Bytes data = ReadWholeFile(args.positional[0]);
        std::string error;
        const auto report = ValidateBeatmap(Platform::ToString(data), &error);
        // The reader's reason may be empty, in which case a general one is used.
        if (!report) {
            throw PackError("the game cannot read '" + args.positional[0] +
                            "': " + (error.empty() ? std::string("not a beatmap") : error));
        }
        // Printed before the strict check, so the failure message can refer to the listing above
        // it.
        PrintBeatmapReport(*report, out);
        if (args.HasFlag("--strict") && report->HasProblems()) {
            throw PackError("'" + args.positional[0] + "' has problems (see above)");
        }
        return PackTool::ExitOk;
    };
    return c;
}

} // namespace Quorlin::Pack

#pragma once
// The dense stream the play room benchmarks and the steady-frame test play: a cell every 33 ms
// from 2 s on, on rotating lanes, every other one a 600 ms hold. With 2.1 s on screen per cell
// that keeps about 64 on the stage.
#include "playroom/rules/BeatmapModel.h"

namespace QuorlinTest {

inline Korvo::Game::BeatmapModel StreamBeatmap(int cells) {
    Korvo::Game::BeatmapModel beatmap;
    beatmap.bpm = 120;
    for (int i = 0; i < cells; ++i) {
        Korvo::Game::BeatmapActionModel a;
        a.ts = 2000 + i * 33;
        a.keyValue = i % 4;
        a.at = i % 2 ? 2 : 0;
        a.duration = i % 2 ? 600 : 0;
        beatmap.actions.push_back(a);
    }
    beatmap.NumberActions();
    return beatmap;
}

} // namespace QuorlinTest

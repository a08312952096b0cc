#pragma once
// A song the synthesiser did not compose, written as the notes the chart generator follows:
// every onset a lead note (its pitch and sustain from the analysis), the low and high band's
// onsets kick and snare hits, steps counted on the tracked beat grid, and eight-bar sections
// whose louder half are choruses, so charts grow busier where the music does.
#include "tools/analysis/SongAnalyzer.h"
#include "tools/synth/SongScore.h"

namespace Quorlin::Pack {

Synth::SongScore ScoreFromAnalysis(const Analysis::SongAnalysis& analysis);

} // namespace Quorlin::Pack

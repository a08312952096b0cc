#include "content/pack/AnalysisScore.h"

#include <algorithm>
#include <cmath>

namespace Quorlin::Pack {
namespace {

// Sixteenth-note position of a time on the beat grid (before the first beat and after the last
// one the grid is extended at the song's tempo).
int32_t StepAt(const std::vector<double>& beats, double bpm, double ms) {
    const double beatMs = 60000.0 / bpm;
    if (ms <= beats.front()) return static_cast<int32_t>(std::lround(4.0 * (ms - beats.front()) / beatMs));
    if (ms >= beats.back()) {
        return static_cast<int32_t>(4 * (beats.size() - 1)) +
               static_cast<int32_t>(std::lround(4.0 * (ms - beats.back()) / beatMs));
    }
    const auto it = std::upper_bound(beats.begin(), beats.end(), ms);
    const std::size_t i = static_cast<std::size_t>(it - beats.begin()) - 1;
    const double fraction = (ms - beats[i]) / (beats[i + 1] - beats[i]);
    return static_cast<int32_t>(4 * i) + static_cast<int32_t>(std::lround(4.0 * fraction));
}

} // namespace

Synth::SongScore ScoreFromAnalysis(const Analysis::SongAnalysis& a) {
    Synth::SongScore score;
    score.tempo = a.bpm;
    score.lengthMs = static_cast<int32_t>(std::floor(a.lengthMs));
    if (a.beatsMs.empty()) return score;

    // Sections of eight bars on the grid; the louder half of them are choruses.
    constexpr std::size_t SectionBeats = 32;
    std::vector<double> levels;
    for (std::size_t b = 0; b < a.beatsMs.size(); b += SectionBeats) {
        const std::size_t end = std::min(a.beatsMs.size() - 1, b + SectionBeats);
        double sum = 0;
        int count = 0;
        for (double t = a.beatsMs[b]; t <= a.beatsMs[end]; t += Analysis::LoudnessCurve::BlockMs, ++count) {
            sum += a.loudness.At(t);
        }
        levels.push_back(count > 0 ? sum / count : 0.0);
    }
    std::vector<double> sorted = levels;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    for (std::size_t s = 0; s < levels.size(); ++s) {
        Synth::SongSection section;
        section.kind = levels[s] >= median ? Synth::SectionKind::Chorus : Synth::SectionKind::Verse;
        section.firstBar = static_cast<int>(s * SectionBeats / 4);
        section.barCount = static_cast<int>(SectionBeats / 4);
        section.startMs = s == 0 ? 0 : static_cast<int32_t>(std::floor(a.beatsMs[s * SectionBeats]));
        section.endMs = s + 1 < levels.size() ? static_cast<int32_t>(std::floor(a.beatsMs[(s + 1) * SectionBeats]))
                                              : score.lengthMs;
        score.sections.push_back(section);
    }
    auto sectionAt = [&](int32_t ms) {
        Synth::SectionKind kind = Synth::SectionKind::Verse;
        for (const Synth::SongSection& s : score.sections) {
            if (s.startMs <= ms) kind = s.kind;
        }
        return kind;
    };
    auto add = [&](double ms, Synth::NoteVoice voice, int pitch, double durationMs, float accent) {
        Synth::NoteEvent e;
        e.onsetMs = static_cast<int32_t>(std::lround(ms));
        e.durationMs = static_cast<int32_t>(std::floor(durationMs));
        e.pitch = pitch;
        e.voice = voice;
        e.accent = std::clamp(accent, 0.0f, 1.0f);
        e.step = StepAt(a.beatsMs, a.bpm, ms);
        e.section = sectionAt(e.onsetMs);
        score.events.push_back(e);
    };
    // Untuned onsets still get a lane: the middle of the range, so they do not pull the
    // melody's lane mapping to one side.
    int lowPitch = 127, highPitch = 0;
    for (const auto& o : a.onsets) {
        if (o.pitch > 0) {
            lowPitch = std::min(lowPitch, o.pitch);
            highPitch = std::max(highPitch, o.pitch);
        }
    }
    const int middle = lowPitch <= highPitch ? (lowPitch + highPitch) / 2 : 60;
    for (const auto& o : a.onsets) {
        add(o.ms, Synth::NoteVoice::Lead, o.pitch > 0 ? o.pitch : middle, o.sustainMs, a.loudness.At(o.ms));
    }
    // Drum hits count when the music around them is loud enough to feel them.
    for (const double ms : a.lowOnsetsMs)
        add(ms, Synth::NoteVoice::Kick, 36, 0, 0.25f + a.loudness.At(ms));
    for (const double ms : a.highOnsetsMs)
        add(ms, Synth::NoteVoice::Snare, 38, 0, 0.25f + a.loudness.At(ms));
    std::stable_sort(score.events.begin(), score.events.end(),
                     [](const Synth::NoteEvent& x, const Synth::NoteEvent& y) {
                         return x.onsetMs != y.onsetMs ? x.onsetMs < y.onsetMs : x.voice < y.voice;
                     });
    return score;
}

} // namespace Quorlin::Pack

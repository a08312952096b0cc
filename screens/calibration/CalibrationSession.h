#pragma once
// One calibration run, free of the engine: a metronome of lead-in beats and counted beats on a
// millisecond clock (the audio clock as the screen reads it), the player's presses matched to
// the beat each was aimed at, and the estimate at the end. The live check runs the same beats
// without end and only reports each press.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "screens/calibration/OffsetEstimate.h"

namespace Korvo::Game::Calibration {

enum class CalibrationMode {
    // The metronome is heard: the presses give the audio-output offset.
    Audio,
    // The beat is seen (a flashing marker, no sound): the presses give the input offset.
    Visual,
    // Sound and marker; every press is shown as early or late, nothing is stored.
    Check,
};

class CalibrationSession {
public:
    static constexpr double kBeatMs = 600.0; // 100 beats a minute
    static constexpr int kLeadInBeats = 4;
    static constexpr int kCountedBeats = 20;

    // Starts the run with its first (lead-in) beat at firstBeatMs. Presses from an earlier run
    // are forgotten.
    void Start(CalibrationMode mode, double firstBeatMs);

    CalibrationMode Mode() const { return _mode; }
    bool Running() const { return _running; }
    double FirstBeatMs() const { return _firstBeatMs; }
    // Beat n (0 the first lead-in beat) is at FirstBeatMs() + n * kBeatMs.
    double BeatMs(int n) const { return _firstBeatMs + n * kBeatMs; }
    // The beat at or before nowMs (-1 before the first).
    int BeatAt(double nowMs) const;
    // Whether beat n is the first of its bar of four.
    static bool IsAccent(int n) { return n % 4 == 0; }
    // The beats counted: after the lead-in, up to kCountedBeats (the check counts them all).
    bool IsCounted(int n) const;

    // A press at pressMs: its offset from the beat aimed at, or none when it is not during the
    // counted beats (a lead-in press) or the run is not running.
    std::optional<double> Press(double pressMs);
    const std::vector<double>& Offsets() const { return _offsets; }

    // A timed run is over half a beat after its last counted beat; the check never ends.
    bool IsOver(double nowMs) const;
    // Ends the run and gives the estimate of its presses (none: too few or too uneven).
    std::optional<OffsetEstimate> Finish();

private:
    CalibrationMode _mode = CalibrationMode::Audio;
    bool _running = false;
    double _firstBeatMs = 0.0;
    std::vector<double> _offsets;
};

} // namespace Korvo::Game::Calibration

/*
 * Matches each press to its nearest beat and collects the offsets of a timed run, which Finish
 * hands to EstimateOffset.
 */
#include "screens/calibration/CalibrationSession.h"

#include <cmath>

namespace Korvo::Game::Calibration {

void CalibrationSession::Start(CalibrationMode mode, double firstBeatMs) {
    _mode = mode;
    _running = true;
    _firstBeatMs = firstBeatMs;
    _offsets.clear();
    _offsets.reserve(kCountedBeats * 2);
}

int CalibrationSession::BeatAt(double nowMs) const {
    if (nowMs < _firstBeatMs) return -1;
    return static_cast<int>(std::floor((nowMs - _firstBeatMs) / kBeatMs));
}

bool CalibrationSession::IsCounted(int n) const {
    if (n < kLeadInBeats) return false;
    return _mode == CalibrationMode::Check || n < kLeadInBeats + kCountedBeats;
}

std::optional<double> CalibrationSession::Press(double pressMs) {
    if (!_running) return std::nullopt;
    // With the first beat at 1000 ms, a press at 3430 is 4.05 beats in: it belongs to beat 4 at
    // 3400, offset +30.
    const double nearest = std::round((pressMs - _firstBeatMs) / kBeatMs);
    // The negated test also turns away NaN before the cast to int.
    if (!(nearest >= 0.0) || !IsCounted(static_cast<int>(nearest))) return std::nullopt;
    const double offset = pressMs - BeatMs(static_cast<int>(nearest));
    if (_mode != CalibrationMode::Check) _offsets.push_back(offset);
    return offset;
}

bool CalibrationSession::IsOver(double nowMs) const {
    if (!_running || _mode == CalibrationMode::Check) return false;
    // Beat 23 comes 13800 ms after the first, so the run ends past 14100.
    return nowMs > BeatMs(kLeadInBeats + kCountedBeats - 1) + kBeatMs / 2.0;
}

std::optional<OffsetEstimate> CalibrationSession::Finish() {
    _running = false;
    return EstimateOffset(_offsets);
}

} // namespace Korvo::Game::Calibration

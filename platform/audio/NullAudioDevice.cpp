/*
 * Converts a clock reading into a target frame count and mixes the shortfall against the mixer's
 * own counter, block by block, through one reused buffer. Progress lives in the mixer, so no
 * position is kept here.
 */
#include "platform/audio/NullAudioDevice.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioMixer.h"
#include "platform/core/Time.h"

namespace Quorlin::Platform {
namespace {
// The size of a typical device buffer; a long frame is consumed in several of them.
constexpr int64_t kBlockFrames = 1024;
} // namespace

NullAudioDevice::NullAudioDevice(AudioMixer& mixer, Clock clock)
    : _mixer(mixer), _clock(clock ? std::move(clock) : Clock([] { return Time::AudioTime(); })) {
    _buffer.resize(static_cast<size_t>(kBlockFrames * _mixer.Channels()));
}

NullAudioDevice::~NullAudioDevice() {
    Stop();
}

void NullAudioDevice::Start() {
    if (_handle != 0) return;
    // The callback captures this, so the destructor calls Stop to remove it.
    _handle = FrameLoop::Instance().Add(FramePhase::Timers, [this] { Pump(); });
}

void NullAudioDevice::Stop() {
    if (_handle == 0) return;
    FrameLoop::Instance().Remove(_handle);
    _handle = 0;
}

void NullAudioDevice::Pump() {
    PumpTo(_clock());
}

void NullAudioDevice::PumpTo(double audioTime) {
    // The negated comparison also rejects NaN; infinity must not reach the integer cast below.
    if (!(audioTime > 0.0) || !std::isfinite(audioTime)) return;
    const int64_t target = static_cast<int64_t>(std::floor(audioTime * _mixer.SampleRate()));
    const auto channels = static_cast<size_t>(_mixer.Channels());
    // At 48000 Hz and 0.0625 s the target is 3000; from zero, that mixes blocks of 1024, 1024 and
    // 952.
    for (int64_t left = target - _mixer.MixedFrames(); left > 0;) {
        const int64_t n = std::min(left, kBlockFrames);
        _mixer.Mix(_buffer.data(), static_cast<size_t>(n));
        if (_tap) _tap(std::span<const float>(_buffer.data(), static_cast<size_t>(n) * channels));
        left -= n;
    }
}

} // namespace Quorlin::Platform

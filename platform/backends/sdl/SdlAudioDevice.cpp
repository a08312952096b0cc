#include "platform/backends/sdl/SdlAudioDevice.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>

#include "platform/audio/AudioMixer.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace Quorlin::Platform {

namespace {

// Points standard error at /dev/null for its lifetime: the ALSA library reports every probe of a
// missing card there, bypassing SDL. Our own failure line is printed afterwards, from the reason
// SDL keeps.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        _saved = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (_saved >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (_saved >= 0) {
            ::dup2(_saved, STDERR_FILENO);
            ::close(_saved);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int _saved = -1;
};

} // namespace

SdlAudioDevice::SdlAudioDevice(AudioMixer& mixer, int bufferFrames)
    : _mixer(mixer), _bufferFrames(std::clamp(bufferFrames, 64, 16384)) {
    _fallbackStart = Now();
}

namespace {
std::atomic<const SdlAudioDevice*> g_installedClock{nullptr};
}

SdlAudioDevice::~SdlAudioDevice() {
    const SdlAudioDevice* self = this;
    g_installedClock.compare_exchange_strong(self, nullptr);
    Stop();
}

int SdlAudioDevice::InstalledClockOffsetMs() {
    const SdlAudioDevice* device = g_installedClock.load();
    return device != nullptr ? device->OutputOffsetMs() : 0;
}

double SdlAudioDevice::Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SdlAudioDevice::Start() {
    if (_device != 0) return;
    _problem.clear();
    SDL_AudioSpec want{};
    want.freq = _mixer.SampleRate();
    want.format = AUDIO_F32SYS;
    want.channels = static_cast<Uint8>(_mixer.Channels());
    want.samples = static_cast<Uint16>(_bufferFrames);
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    {
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            _problem = SDL_GetError();
        } else {
            // No changes allowed: SDL converts to whatever the hardware wants, so the mixer's
            // rate stays the clock's rate.
            _device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
            if (_device == 0) {
                _problem = SDL_GetError();
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            }
        }
    }
    if (_device == 0) {
        if (_problem.empty()) _problem = "no output device";
        Log::Warning("SdlAudioDevice >> no audio output: " + _problem);
        return;
    }
    {
        std::lock_guard lock(_mutex);
        _bufferFrames = have.samples > 0 ? have.samples : _bufferFrames;
    }
    _started = true;
    SDL_PauseAudioDevice(_device, 0);
}

void SdlAudioDevice::Stop() {
    if (_device == 0) return;
    // Closing waits for a running callback, so nothing touches the mixer after this.
    SDL_CloseAudioDevice(_device);
    _device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::InstallClock() {
    Time::SetAudioTimeSource([this] { return Clock(); });
    g_installedClock = this;
}

void SdlAudioDevice::SetOutputOffsetMs(int ms) {
    std::lock_guard lock(_mutex);
    _offsetMs = std::clamp(ms, -kMaxOffsetMs, kMaxOffsetMs);
}

int SdlAudioDevice::OutputOffsetMs() const {
    std::lock_guard lock(_mutex);
    return _offsetMs;
}

void SdlAudioDevice::Callback(void* self, uint8_t* stream, int len) {
    auto* d = static_cast<SdlAudioDevice*>(self);
    const size_t frames = static_cast<size_t>(len) / (sizeof(float) * static_cast<size_t>(d->_mixer.Channels()));
    d->Pull(reinterpret_cast<float*>(stream), frames, d->Now());
}

void SdlAudioDevice::Pull(float* out, size_t frames, double nowSeconds) {
    _mixer.Mix(out, frames);
    std::lock_guard lock(_mutex);
    _consumed += static_cast<int64_t>(frames);
    _callbackAt = nowSeconds;
}

double SdlAudioDevice::ClockAt(double nowSeconds) {
    std::lock_guard lock(_mutex);
    const double rate = _mixer.SampleRate();
    double frames;
    if (_callbackAt < 0) {
        // No callback yet: nothing has been played.
        frames = 0;
    } else {
        const double played = static_cast<double>(_consumed - _bufferFrames);
        const double elapsed = std::max(0.0, nowSeconds - _callbackAt) * rate;
        frames = std::min(static_cast<double>(_consumed), played + elapsed);
    }
    frames = std::max({frames, _lastClock, 0.0});
    _lastClock = frames;
    return frames / rate - _offsetMs / 1000.0;
}

double SdlAudioDevice::FallbackSeconds() const { return Now() - _fallbackStart; }

double SdlAudioDevice::Clock() {
    if (!_started) {
        // No device: real time keeps the music clock moving, so the game still plays (a null
        // device drains the mixer up to FallbackSeconds()).
        return FallbackSeconds() - OutputOffsetMs() / 1000.0;
    }
    return ClockAt(Now());
}

} // namespace Quorlin::Platform

#pragma once
// The mixer on a real output device. SDL's callback thread asks for a buffer; the mixer fills
// it and advances its sample clock by exactly that many frames. The audio clock is what the
// listener hears: the frames handed to the device minus the buffer still queued in it, moved
// on between callbacks by the real time elapsed (never past what was handed over, never
// backwards), then shifted back by the audio-output offset for outputs that lag (Bluetooth).
//
//   clock = (consumed - queued + elapsed since that callback x rate) / rate - offset
//
// A positive offset makes the play clock read earlier, so notes are judged and drawn against
// the moment their sound really comes out.
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/audio/AudioDevice.h"

namespace Quorlin::Platform {

class AudioMixer;

class SdlAudioDevice : public AudioDevice {
public:
    // Stored setting: the audio-output offset in milliseconds (default 0).
    static constexpr const char* kOffsetSetting = "audio_output_offset_ms";
    static constexpr int kMaxOffsetMs = 1000;

    explicit SdlAudioDevice(AudioMixer& mixer, int bufferFrames = 1024);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    // Opens and unpauses the default output device; logs and stays stopped on failure (the
    // clock then runs on real time so the game still plays, silently). What the sound
    // libraries print to standard error while the device is looked for (a machine without a
    // sound card fills the terminal with them) is held back; the reason is in Problem().
    void Start() override;
    void Stop() override;
    bool IsStarted() const override { return _device != 0; }
    // Why Start() found no output (SDL's reason), empty when it opened one.
    const std::string& Problem() const { return _problem; }
    AudioMixer& Mixer() override { return _mixer; }

    // Installs this device's clock as Time's audio source.
    void InstallClock();
    // The offset (ms) applied by the device whose clock Time reads, 0 when none is installed:
    // Time::AudioTime() plus this is the clock without the offset (what calibration measures on).
    static int InstalledClockOffsetMs();

    // Clamped to +-kMaxOffsetMs.
    void SetOutputOffsetMs(int ms);
    int OutputOffsetMs() const;

    // The callback body: mixes `frames` frames into `out` at `nowSeconds` (steady clock).
    void Pull(float* out, size_t frames, double nowSeconds);
    // The audio clock at `nowSeconds` (steady clock), offset applied.
    double ClockAt(double nowSeconds);
    // The same on the device's own steady clock.
    double Clock();
    // Seconds since the device object was made: the clock to drain the mixer by when no
    // output device could be opened.
    double FallbackSeconds() const;
    // Frames the device holds between a callback and its playing out (the buffer size).
    int QueuedFrames() const { return _bufferFrames; }

private:
    static void Callback(void* self, uint8_t* stream, int len);
    double Now() const;

    AudioMixer& _mixer;
    int _bufferFrames;
    uint32_t _device = 0;
    bool _started = false;
    mutable std::mutex _mutex;
    int64_t _consumed = 0;   // frames handed to the device so far
    double _callbackAt = -1; // steady seconds of the last callback; < 0 before the first
    double _lastClock = 0;   // frames; the clock never runs back
    int _offsetMs = 0;
    double _fallbackStart = 0;
    std::string _problem;
};

} // namespace Quorlin::Platform

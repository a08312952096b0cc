#pragma once
// A decoded sound: interleaved 16-bit PCM with its sample rate and channel count.
//
// 16-bit samples keep a song at half the size of float samples (a 5-minute stereo song at
// 44.1 kHz is about 53 MB instead of 106 MB) and are what an MP3 decoder produces natively, so
// decoding writes straight into the clip. The mixer converts to float as it plays.
//
// A clip is immutable once made and is shared by reference count: a voice in the mixer keeps
// the clip alive while it plays even if the game drops its own reference.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quorlin::Platform {

class AudioClip {
public:
    // Takes the samples (interleaved, frames × channels). Throws std::invalid_argument for a
    // rate of 0, a channel count other than 1 or 2, or a sample count that is not a whole number
    // of frames.
    AudioClip(std::vector<int16_t> samples, int sampleRate, int channels, std::string name = {});

    int SampleRate() const { return _sampleRate; }
    int Channels() const { return _channels; }
    // Number of frames (one sample per channel).
    int64_t Samples() const { return static_cast<int64_t>(_samples.size()) / _channels; }
    // Length in seconds.
    float Length() const;
    const std::string& Name() const { return _name; }

    const std::vector<int16_t>& Data() const { return _samples; }
    // Bytes of sample memory the clip holds.
    size_t MemoryBytes() const { return _samples.size() * sizeof(int16_t); }

private:
    std::vector<int16_t> _samples;
    int _sampleRate;
    int _channels;
    std::string _name;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

} // namespace Quorlin::Platform

#pragma once
// MPEG audio (MP3) -> AudioClip, keeping the stream's own sample rate and channel count.
//
// Input is untrusted (it comes from the content store through the file cache), so every way a
// file can be wrong ends in an Mp3DecodeError and never in a crash, a hang or unbounded memory:
// empty input, input that is not MPEG audio, a stream cut off before its end, a stream that
// changes format part-way, and input or output beyond the limits below.
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>

#include "platform/audio/AudioClip.h"

namespace Quorlin::Platform {

class Mp3DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Mp3DecodeLimits {
    // Larger files are refused before decoding. 64 MiB is more than an hour at 128 kbit/s.
    size_t maxInputBytes = 64u << 20;
    // Longer streams are refused as soon as their length is known, before their samples are held.
    // 20 minutes of stereo 48 kHz is about 230 MB of 16-bit PCM.
    double maxSeconds = 20.0 * 60.0;
};

class Mp3Decoder {
public:
    // Progress of a decode in [0, 1], by input consumed; called on the decoding thread.
    using Progress = std::function<void(float)>;

    static AudioClipPtr DecodeMemory(std::span<const uint8_t> bytes, std::string name = {},
                                     const Mp3DecodeLimits& limits = {}, const Progress& progress = {});

    // Reads the whole file (refusing it when it is larger than the input limit), then decodes it.
    static AudioClipPtr DecodeFile(const std::string& path, const Mp3DecodeLimits& limits = {},
                                   const Progress& progress = {});
};

} // namespace Quorlin::Platform

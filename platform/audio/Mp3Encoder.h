#pragma once
// PCM -> MP3 bytes. The content tool uses it to make the demo and tutorial songs; tests use it to
// make their own fixtures. Output is deterministic: the same samples and options give the same
// bytes, so generated content can be checked in and compared.
//
// The stream keeps the input's sample rate (the encoder never resamples) and carries an "Info"
// header frame with the exact frame count and encoder delay, which lets the decoder return
// exactly the samples that went in and notice a cut-off file.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace Quorlin::Platform {

class Mp3EncodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Mp3EncodeOptions {
    int bitrateKbps = 128; // constant bit rate
    int quality = 5;       // the encoder's 0 (best, slowest) .. 9 (fastest)
};

class Mp3Encoder {
public:
    // `samples` are interleaved frames of `channels` (1 or 2) at `sampleRate`. Throws
    // Mp3EncodeError for parameters the encoder refuses (a rate that is not an MPEG rate, a bit rate
    // the rate cannot carry).
    static std::vector<uint8_t> Encode(std::span<const int16_t> samples, int sampleRate, int channels,
                                       const Mp3EncodeOptions& options = {});
};

} // namespace Quorlin::Platform

#include "platform/audio/Mp3Encoder.h"

#include <lame/lame.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

namespace Quorlin::Platform {
namespace {

struct LameDeleter {
    void operator()(lame_global_flags* f) const { lame_close(f); }
};

// Input is fed in slices so the output buffer stays small and its bound is easy to state.
constexpr int kChunkFrames = 8192;
// The encoder's documented worst case for n frames: 1.25 n + 7200 bytes.
constexpr size_t kChunkOutBytes = kChunkFrames * 5 / 4 + 7200;

} // namespace

std::vector<uint8_t> Mp3Encoder::Encode(std::span<const int16_t> samples, int sampleRate, int channels,
                                        const Mp3EncodeOptions& options) {
    if (channels != 1 && channels != 2) throw Mp3EncodeError("Mp3Encoder: only mono and stereo input");
    if (samples.size() % static_cast<size_t>(channels) != 0)
        throw Mp3EncodeError("Mp3Encoder: sample count is not a whole number of frames");

    // The encoder would quietly resample any other rate to the nearest MPEG one; a song must
    // keep the rate it was made at.
    constexpr int kMpegRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
    if (std::find(std::begin(kMpegRates), std::end(kMpegRates), sampleRate) == std::end(kMpegRates))
        throw Mp3EncodeError("Mp3Encoder: " + std::to_string(sampleRate) + " Hz is not an MPEG audio rate");

    std::unique_ptr<lame_global_flags, LameDeleter> lame(lame_init());
    if (!lame) throw Mp3EncodeError("Mp3Encoder: out of memory");
    lame_set_in_samplerate(lame.get(), sampleRate);
    lame_set_out_samplerate(lame.get(), sampleRate);
    lame_set_num_channels(lame.get(), channels);
    lame_set_mode(lame.get(), channels == 1 ? MONO : JOINT_STEREO);
    lame_set_VBR(lame.get(), vbr_off);
    lame_set_brate(lame.get(), options.bitrateKbps);
    lame_set_quality(lame.get(), options.quality);
    lame_set_bWriteVbrTag(lame.get(), 1);
    if (lame_init_params(lame.get()) < 0)
        throw Mp3EncodeError("Mp3Encoder: unsupported parameters (rate " + std::to_string(sampleRate) + ", " +
                             std::to_string(options.bitrateKbps) + " kbit/s)");

    const size_t frames = samples.size() / static_cast<size_t>(channels);
    std::vector<uint8_t> out;
    // Constant bit rate: the size is known to within a frame.
    out.reserve(static_cast<size_t>(static_cast<double>(frames) / sampleRate * options.bitrateKbps * 125) + 8192);
    std::vector<uint8_t> buffer(kChunkOutBytes);
    std::vector<int16_t> left, right;

    for (size_t done = 0; done < frames;) {
        const int n = static_cast<int>(std::min<size_t>(kChunkFrames, frames - done));
        const int16_t* in = samples.data() + done * static_cast<size_t>(channels);
        int written;
        if (channels == 2) {
            // The interleaved entry point takes a non-const pointer but does not write to it.
            written = lame_encode_buffer_interleaved(lame.get(), const_cast<short*>(in), n, buffer.data(),
                                                     static_cast<int>(buffer.size()));
        } else {
            written = lame_encode_buffer(lame.get(), in, in, n, buffer.data(), static_cast<int>(buffer.size()));
        }
        if (written < 0) throw Mp3EncodeError("Mp3Encoder: encoding failed (" + std::to_string(written) + ")");
        out.insert(out.end(), buffer.begin(), buffer.begin() + written);
        done += static_cast<size_t>(n);
    }
    const int tail = lame_encode_flush(lame.get(), buffer.data(), static_cast<int>(buffer.size()));
    if (tail < 0) throw Mp3EncodeError("Mp3Encoder: flush failed (" + std::to_string(tail) + ")");
    out.insert(out.end(), buffer.begin(), buffer.begin() + tail);

    // The encoder left an empty frame at the start for the Info header; fill it in now that the
    // frame count is known.
    std::vector<uint8_t> tag(4096);
    const size_t tagBytes = lame_get_lametag_frame(lame.get(), tag.data(), tag.size());
    if (tagBytes > 0 && tagBytes <= tag.size() && tagBytes <= out.size())
        std::copy(tag.begin(), tag.begin() + static_cast<std::ptrdiff_t>(tagBytes), out.begin());
    return out;
}

} // namespace Quorlin::Platform

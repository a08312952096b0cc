// Decoding a 3-minute 128 kbit/s stereo song into a clip, against the decoder library decoding
// the same bytes into a preallocated buffer with nothing else around it. The clip load should
// cost at most 1.2x the raw decode.
#include <benchmark/benchmark.h>
#include <mpg123.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "platform/audio/Mp3Decoder.h"
#include "platform/audio/Mp3Encoder.h"

namespace {

using namespace Quorlin::Platform;

constexpr int kRate = 44100;
constexpr int kSeconds = 180;

// A chord with a slow tremolo, so the encoder has real work and the frames are not trivial.
const std::vector<uint8_t>& Song() {
    static const std::vector<uint8_t> mp3 = [] {
        std::vector<int16_t> pcm(static_cast<size_t>(kRate) * kSeconds * 2);
        for (size_t i = 0; i < pcm.size() / 2; ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double env = 0.6 + 0.4 * std::sin(2.0 * std::numbers::pi * 0.5 * t);
            const double l =
                std::sin(2 * std::numbers::pi * 220.0 * t) + 0.5 * std::sin(2 * std::numbers::pi * 330.0 * t);
            const double r =
                std::sin(2 * std::numbers::pi * 277.2 * t) + 0.5 * std::sin(2 * std::numbers::pi * 440.0 * t);
            pcm[2 * i] = static_cast<int16_t>(env * 0.3 * 32767.0 * l);
            pcm[2 * i + 1] = static_cast<int16_t>(env * 0.3 * 32767.0 * r);
        }
        return Mp3Encoder::Encode(pcm, kRate, 2, {128, 5});
    }();
    return mp3;
}

void ClipLoad(benchmark::State& state) {
    const auto& mp3 = Song();
    for (auto _ : state) {
        auto clip = Mp3Decoder::DecodeMemory(mp3);
        benchmark::DoNotOptimize(clip->Data().data());
        state.counters["seconds"] = clip->Length();
        state.counters["clip_MB"] = static_cast<double>(clip->MemoryBytes()) / 1e6;
    }
}

void RawDecode(benchmark::State& state) {
    const auto& mp3 = Song();
    mpg123_init();
    std::vector<int16_t> out(static_cast<size_t>(kRate) * (kSeconds + 1) * 2);
    for (auto _ : state) {
        mpg123_handle* mh = mpg123_new(nullptr, nullptr);
        mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        mpg123_format_none(mh);
        mpg123_format(mh, kRate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
        mpg123_open_feed(mh);
        mpg123_feed(mh, mp3.data(), mp3.size());
        size_t total = 0;
        for (;;) {
            size_t done = 0;
            const int rc = mpg123_read(mh, out.data() + total / 2, out.size() * 2 - total, &done);
            total += done;
            if (rc == MPG123_NEW_FORMAT) continue;
            if (rc != MPG123_OK || done == 0) break;
        }
        benchmark::DoNotOptimize(out.data());
        mpg123_delete(mh);
        if (total < static_cast<size_t>(kRate) * kSeconds * 4) throw std::runtime_error("raw decode came up short");
    }
}

BENCHMARK(RawDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(ClipLoad)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

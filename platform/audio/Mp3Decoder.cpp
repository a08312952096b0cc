#include "platform/audio/Mp3Decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

namespace Quorlin::Platform {
namespace {

struct MemoryStream {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

mpg123_ssize_t ReadMemory(void* handle, void* dst, size_t count) {
    auto* s = static_cast<MemoryStream*>(handle);
    const size_t n = std::min(count, s->size - s->pos);
    std::memcpy(dst, s->data + s->pos, n);
    s->pos += n;
    return static_cast<mpg123_ssize_t>(n);
}

off_t SeekMemory(void* handle, off_t offset, int whence) {
    auto* s = static_cast<MemoryStream*>(handle);
    off_t base = 0;
    switch (whence) {
    case SEEK_SET:
        base = 0;
        break;
    case SEEK_CUR:
        base = static_cast<off_t>(s->pos);
        break;
    case SEEK_END:
        base = static_cast<off_t>(s->size);
        break;
    default:
        return -1;
    }
    const off_t target = base + offset;
    if (target < 0 || target > static_cast<off_t>(s->size)) return -1;
    s->pos = static_cast<size_t>(target);
    return target;
}

struct HandleDeleter {
    void operator()(mpg123_handle* h) const {
        mpg123_close(h);
        mpg123_delete(h);
    }
};

void InitLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

[[noreturn]] void Fail(const std::string& name, const std::string& why) {
    throw Mp3DecodeError("Mp3Decoder: " + (name.empty() ? std::string("stream") : name) + ": " + why);
}

std::unique_ptr<mpg123_handle, HandleDeleter> OpenHandle(MemoryStream& stream, const std::string& name) {
    int err = MPG123_OK;
    std::unique_ptr<mpg123_handle, HandleDeleter> mh(mpg123_new(nullptr, &err));
    if (!mh) Fail(name, std::string("decoder unavailable: ") + mpg123_plain_strerror(err));
    // Quiet: the library must not print to the game's terminal. No resampling and no forced
    // channel layout: the clip keeps what the stream carries.
    mpg123_param(mh.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0);
    mpg123_param(mh.get(), MPG123_REMOVE_FLAGS, MPG123_AUTO_RESAMPLE, 0);
    mpg123_format_none(mh.get());
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(mh.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_replace_reader_handle(mh.get(), ReadMemory, SeekMemory, nullptr) != MPG123_OK ||
        mpg123_open_handle(mh.get(), &stream) != MPG123_OK)
        Fail(name, std::string("cannot open: ") + mpg123_strerror(mh.get()));
    return mh;
}

} // namespace

AudioClipPtr Mp3Decoder::DecodeMemory(std::span<const uint8_t> bytes, std::string name, const Mp3DecodeLimits& limits,
                                      const Progress& progress) {
    if (bytes.empty()) Fail(name, "empty input");
    if (bytes.size() > limits.maxInputBytes)
        Fail(name, "input of " + std::to_string(bytes.size()) + " bytes is over the limit of " +
                       std::to_string(limits.maxInputBytes));
    InitLibrary();

    MemoryStream stream{bytes.data(), bytes.size(), 0};
    auto mh = OpenHandle(stream, name);

    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(mh.get(), &rate, &channels, &encoding) != MPG123_OK)
        Fail(name, std::string("not MPEG audio: ") + mpg123_strerror(mh.get()));
    if (encoding != MPG123_ENC_SIGNED_16 || (channels != 1 && channels != 2) || rate <= 0)
        Fail(name, "unsupported output format");

    const double maxFramesD = limits.maxSeconds * static_cast<double>(rate);
    const int64_t maxFrames = maxFramesD > 9e15 ? INT64_MAX : static_cast<int64_t>(maxFramesD);
    // With an Info header the length is exact; otherwise it is estimated from the file size.
    // Either way it sizes the buffer so that decoding writes straight into the clip's storage.
    const off_t announced = mpg123_length(mh.get());
    // An encoder delay is known only from an Info header, and then the length is exact.
    long encoderDelay = -1;
    mpg123_getstate2(mh.get(), MPG123_ENC_DELAY, &encoderDelay, nullptr);
    const bool exactLength = encoderDelay >= 0 && announced > 0;
    if (announced > 0 && announced > maxFrames)
        Fail(name, "stream of " + std::to_string(announced / rate) + " s is over the limit");

    std::vector<int16_t> pcm;
    size_t capacityFrames = announced > 0 ? static_cast<size_t>(announced) + 1152 : 1u << 16;
    pcm.resize(capacityFrames * static_cast<size_t>(channels));
    size_t frames = 0;
    const size_t frameBytes = sizeof(int16_t) * static_cast<size_t>(channels);
    float lastProgress = -1.0f;

    for (;;) {
        if (frames == capacityFrames) {
            if (static_cast<int64_t>(frames) >= maxFrames) Fail(name, "stream is over the length limit");
            capacityFrames = std::min<size_t>(capacityFrames + capacityFrames / 2, static_cast<size_t>(maxFrames));
            pcm.resize(capacityFrames * static_cast<size_t>(channels));
        }
        size_t done = 0;
        const int rc = mpg123_read(mh.get(), pcm.data() + frames * static_cast<size_t>(channels),
                                   (capacityFrames - frames) * frameBytes, &done);
        frames += done / frameBytes;
        if (rc == MPG123_DONE) break;
        if (rc == MPG123_NEW_FORMAT) {
            long r = 0;
            int c = 0, e = 0;
            mpg123_getformat(mh.get(), &r, &c, &e);
            // One clip has one format; a stream that switches part-way is damaged or spliced.
            if (r != rate || c != channels || e != encoding) Fail(name, "format changes within the stream");
            continue;
        }
        if (rc != MPG123_OK) Fail(name, std::string("decoding failed: ") + mpg123_strerror(mh.get()));
        if (progress) {
            const float p = static_cast<float>(static_cast<double>(stream.pos) / static_cast<double>(stream.size));
            if (p - lastProgress >= 0.01f) {
                progress(p);
                lastProgress = p;
            }
        }
    }
    if (frames == 0) Fail(name, "no audio in the stream");
    // A cut-off file decodes cleanly up to the cut, so it is found by what is missing: fewer
    // samples than the Info header promised, or a frame header after the last whole frame (the
    // start of a frame whose body is gone). Trailing tags do not start with a frame sync.
    if (exactLength && static_cast<off_t>(frames) < announced)
        Fail(name, "truncated stream (" + std::to_string(frames) + " of " + std::to_string(announced) + " samples)");
    {
        mpg123_frameinfo2 info{};
        mpg123_info2(mh.get(), &info);
        const off_t end = mpg123_framepos(mh.get()) + info.framesize;
        if (end >= 0 && static_cast<size_t>(end) + 1 < bytes.size() && bytes[static_cast<size_t>(end)] == 0xFF &&
            (bytes[static_cast<size_t>(end) + 1] & 0xE0) == 0xE0)
            Fail(name, "truncated stream (partial frame at byte " + std::to_string(end) + ")");
    }
    pcm.resize(frames * static_cast<size_t>(channels));
    // Give back a large over-estimate (no Info header); a small slack is not worth a copy.
    if (pcm.capacity() - pcm.size() > pcm.size() / 8) pcm.shrink_to_fit();
    if (progress) progress(1.0f);
    return std::make_shared<const AudioClip>(std::move(pcm), static_cast<int>(rate), channels, std::move(name));
}

AudioClipPtr Mp3Decoder::DecodeFile(const std::string& path, const Mp3DecodeLimits& limits, const Progress& progress) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) Fail(path, "cannot open the file");
    const std::streamoff size = in.tellg();
    if (size < 0) Fail(path, "cannot read the file");
    if (static_cast<uint64_t>(size) > limits.maxInputBytes)
        Fail(path,
             "file of " + std::to_string(size) + " bytes is over the limit of " + std::to_string(limits.maxInputBytes));
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) Fail(path, "cannot read the file");
    return DecodeMemory(bytes, path, limits, progress);
}

} // namespace Quorlin::Platform

/*
 * Compresses and expands gzip data in memory through zlib's streaming interface. Both directions
 * hand over the input in slices that fit zlib's length type and collect the output through a fixed
 * chunk buffer. Decompress also carries on across concatenated members and checks the output limit
 * before each append.
 */
#include "platform/crypto/Gzip.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>

namespace Quorlin::Platform {
namespace {

// Window bits 15 plus 16 selects the gzip wrapper instead of zlib's own.
constexpr int GzipWindowBits = 15 + 16;
constexpr std::size_t ChunkSize = 64 * 1024;
// avail_in is a uInt, which is narrower than size_t on 64-bit platforms, so longer input has to be
// cut.
constexpr std::size_t MaxSlice = std::numeric_limits<uInt>::max();

std::string ZlibMessage(const z_stream& stream, int code) {
    // zlib leaves the message null for some errors; the numeric code then stands in.
    if (stream.msg != nullptr) {
        return stream.msg;
    }
    return "zlib error " + std::to_string(code);
}

} // namespace

Bytes Gzip::Compress(ByteView data, int level) {
    if (level < -1 || level > 9) {
        throw std::invalid_argument("gzip level must be -1..9");
    }
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, GzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw GzipError("cannot initialise gzip compression");
    }
    Bytes out;
    std::array<std::uint8_t, ChunkSize> chunk{};
    std::size_t offset = 0;
    int code = Z_OK;
    do {
        const std::size_t slice = std::min(MaxSlice, data.size() - offset);
        stream.next_in = const_cast<Bytef*>(data.data() + offset);
        stream.avail_in = static_cast<uInt>(slice);
        offset += slice;
        // Z_FINISH goes only with the last slice, since no new input may follow it. Empty data
        // finishes in the first pass and still yields a valid gzip stream.
        const int flush = offset == data.size() ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = chunk.data();
            stream.avail_out = static_cast<uInt>(chunk.size());
            code = deflate(&stream, flush);
            if (code == Z_STREAM_ERROR) {
                deflateEnd(&stream);
                throw GzipError("gzip compression failed");
            }
            // A chunk filled to the brim means more output may be pending, so deflate is called
            // again. Space left over means the slice has been consumed.
            out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - stream.avail_out));
        } while (stream.avail_out == 0);
    } while (code != Z_STREAM_END);
    deflateEnd(&stream);
    return out;
}

Bytes Gzip::Decompress(ByteView data, std::size_t maxOutput) {
    if (data.empty()) {
        throw GzipError("empty input is not a gzip stream");
    }
    z_stream stream{};
    if (inflateInit2(&stream, GzipWindowBits) != Z_OK) {
        throw GzipError("cannot initialise gzip decompression");
    }
    // Releases the inflate state on the normal return and on each throw below. It is declared
    // after the initialisation has succeeded, so there is a state to release.
    struct End {
        z_stream* s;
        ~End() { inflateEnd(s); }
    } end{&stream};

    Bytes out;
    std::array<std::uint8_t, ChunkSize> chunk{};
    std::size_t offset = 0;
    bool memberDone = false;
    while (true) {
        if (stream.avail_in == 0 && offset < data.size()) {
            const std::size_t slice = std::min(MaxSlice, data.size() - offset);
            stream.next_in = const_cast<Bytef*>(data.data() + offset);
            stream.avail_in = static_cast<uInt>(slice);
            offset += slice;
        }
        const bool inputLeft = stream.avail_in > 0 || offset < data.size();
        // The only normal way out: the input must end exactly where a member ends.
        if (memberDone) {
            if (!inputLeft) {
                return out;
            }
            // Another member follows; anything that is not one fails in inflate below.
            if (inflateReset(&stream) != Z_OK) {
                throw GzipError("cannot continue with the next gzip member");
            }
            memberDone = false;
        }

        stream.next_out = chunk.data();
        stream.avail_out = static_cast<uInt>(chunk.size());
        const uInt inBefore = stream.avail_in;
        const int code = inflate(&stream, Z_NO_FLUSH);
        const std::size_t produced = chunk.size() - stream.avail_out;
        // Z_BUF_ERROR is left out on purpose: it only says that no progress was possible, which
        // the test at the end of the loop judges.
        if (code == Z_NEED_DICT || code == Z_DATA_ERROR || code == Z_MEM_ERROR || code == Z_STREAM_ERROR) {
            throw GzipError("gzip stream is damaged: " + ZlibMessage(stream, code));
        }
        // out never grows past maxOutput, so this subtraction cannot wrap. With a limit of 100 and
        // 90 bytes held, 10 more pass and 11 throw.
        if (produced > maxOutput - out.size()) {
            throw GzipTooLargeError("gzip stream expands beyond " + std::to_string(maxOutput) + " bytes");
        }
        out.insert(out.end(), chunk.data(), chunk.data() + produced);
        if (code == Z_STREAM_END) {
            memberDone = true;
            continue;
        }
        // No progress at all: with the input used up the stream ends early; with input left the
        // library refuses it, and looping would never end.
        if (produced == 0 && stream.avail_in == inBefore) {
            throw GzipError(inputLeft ? "gzip stream is damaged" : "gzip stream is truncated");
        }
    }
}

} // namespace Quorlin::Platform

/*
 * Encodes an RGB image as a PNG in memory. EncodePng checks the dimensions, puts a filter byte
 * before each row, compresses all rows with zlib in one go and wraps the result in chunks through
 * PutChunk, which uses PutU32 for lengths and checksums.
 */
#include "content/pack/PngWriter.h"

#include "content/pack/PackError.h"

#include <zlib.h>

#include <array>
#include <string_view>

namespace Quorlin::Pack {
namespace {

// Most significant byte first, as PNG requires: 384 becomes 00 00 01 80.
void PutU32(Platform::Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void PutChunk(Platform::Bytes& out, std::string_view type, const Platform::Bytes& data) {
    PutU32(out, static_cast<uint32_t>(data.size()));
    // Kept as an offset, not a pointer, because the inserts below may reallocate the buffer. The
    // length field before it stays outside the CRC.
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the chunk type and its data.
    const uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(out.size() - typeAt));
    PutU32(out, static_cast<uint32_t>(crc));
}

} // namespace

Platform::Bytes EncodePng(const RgbImage& image) {
    // The cap of 16384 per side keeps the raw data at 805322752 bytes or less, which fits the
    // 32-bit lengths used by zlib and the chunks.
    if (image.width <= 0 || image.height <= 0 || image.width > 16384 || image.height > 16384 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 3) {
        throw PackError("cannot encode an image of " + std::to_string(image.width) + "x" +
                        std::to_string(image.height) + " pixels");
    }
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 3;
    Platform::Bytes raw;
    raw.reserve((rowBytes + 1) * image.height);
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0); // filter "none"
        const auto* row = image.pixels.data() + y * rowBytes;
        raw.insert(raw.end(), row, row + rowBytes);
    }
    // Goes in as the buffer's capacity and comes back from compress2 as the bytes used, hence the
    // resize afterwards.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    Platform::Bytes packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) {
        throw PackError("cannot compress the image");
    }
    packed.resize(packedSize);

    Platform::Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Platform::Bytes header;
    PutU32(header, static_cast<uint32_t>(image.width));
    PutU32(header, static_cast<uint32_t>(image.height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, no filter set, no interlace
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    return png;
}

} // namespace Quorlin::Pack

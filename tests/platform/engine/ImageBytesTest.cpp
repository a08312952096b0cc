/*
 * Checks that PNG and JPEG bytes become sprites, and that oversized or broken input yields a null
 * sprite with an error text. Real pictures are written with SDL_image and read back, while
 * hand-made headers claim any size without carrying pixels. The size can be read from the header
 * alone, apart from the full decode. The asynchronous variant is stepped by the headless backend
 * until its task is done.
 */
#include "platform/engine/ImageBytes.h"

#include "platform/backends/headless/HeadlessBackend.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace Quorlin::Platform::Testing {
namespace {

namespace fs = std::filesystem;

enum class Kind { Png, Jpeg };

// The bytes of a w x h picture, red on the left half, blue on the right, written by SDL_image.
std::string Encode(Kind kind, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    EXPECT_NE(s, nullptr);
    // The right part takes w - w / 2, so an odd width leaves no unpainted column.
    SDL_Rect left{0, 0, w / 2, h}, right{w / 2, 0, w - w / 2, h};
    SDL_FillRect(s, &left, SDL_MapRGBA(s->format, 255, 0, 0, 255));
    SDL_FillRect(s, &right, SDL_MapRGBA(s->format, 0, 0, 255, 255));
    // The process id keeps test processes running in parallel from overwriting each other's file.
    const fs::path path = fs::temp_directory_path() /
                          ("quorlin-image-" + std::to_string(::getpid()) + (kind == Kind::Png ? ".png" : ".jpg"));
    const int rc =
        kind == Kind::Png ? IMG_SavePNG(s, path.string().c_str()) : IMG_SaveJPG(s, path.string().c_str(), 95);
    SDL_FreeSurface(s);
    EXPECT_EQ(rc, 0) << IMG_GetError();
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    // Passing an error code keeps remove from throwing if the file cannot be deleted.
    std::error_code ec;
    fs::remove(path, ec);
    return bytes;
}

// A PNG signature and IHDR claiming w x h, and nothing else.
std::string PngHeader(uint32_t w, uint32_t h) {
    std::string b = "\x89PNG\r\n\x1a\n";
    // Big-endian length 13 counts the data after the chunk name: two 4-byte sizes and five more
    // bytes. The explicit string lengths are needed because of the embedded zeros.
    b += std::string("\0\0\0\x0d", 4) + "IHDR";
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8)
            b += static_cast<char>((v >> shift) & 0xFF);
    // Depth 8 and colour type 6, which is RGBA, then three zero bytes, then four zeros in the
    // checksum's place.
    b += std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0');
    return b;
}

// A JPEG start, an APP0 segment and a baseline frame header claiming w x h.
std::string JpegHeader(uint16_t w, uint16_t h) {
    std::string b = "\xFF\xD8";
    b += std::string("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
    // The segment length 0x11 is 17: its own two bytes, one for the sample depth, four for the
    // size and the ten filler bytes at the end.
    b += std::string("\xFF\xC0\x00\x11\x08", 5);
    // JPEG stores the height before the width, each with its high byte first.
    b += static_cast<char>(h >> 8);
    b += static_cast<char>(h & 0xFF);
    b += static_cast<char>(w >> 8);
    b += static_cast<char>(w & 0xFF);
    b += std::string(10, '\x01');
    return b;
}

TEST(ImageBytesTest, PngAndJpegDecodeToTheirPixels) {
    for (Kind kind : {Kind::Png, Kind::Jpeg}) {
        const std::string bytes = Encode(kind, 64, 32);
        int w = 0, h = 0;
        ASSERT_TRUE(ImageHeaderSize(bytes, w, h));
        EXPECT_EQ(w, 64);
        EXPECT_EQ(h, 32);
        std::string error;
        const auto sprite = DecodeImageBytes("cover", bytes, {}, error);
        ASSERT_NE(sprite, nullptr) << error;
        EXPECT_EQ(sprite->Width(), 64);
        EXPECT_EQ(sprite->Height(), 32);
        const auto& px = sprite->Pixels();
        // Row 16, columns 8 and 56, four bytes per pixel; offset 0 is red and 2 is blue. Both
        // points lie far from the edge at column 32, and the loose bound of 200 allows for JPEG
        // loss.
        EXPECT_GT(px[(16 * 64 + 8) * 4 + 0], 200) << "left half red";
        EXPECT_GT(px[(16 * 64 + 56) * 4 + 2], 200) << "right half blue";
    }
}

TEST(ImageBytesTest, CapsAndBadBytesAreRefusedBeforeDecoding) {
    struct Case {
        std::string bytes;
        ImageLimits limits;
        const char* why;
    };
    ImageLimits small;
    small.maxBytes = 100;
    const std::string png = Encode(Kind::Png, 300, 10);
    // 8192 * 8192 * 4 bytes is 256 MiB, although the header itself is tiny. 2049 is one past the
    // side limit. A JPEG segment length includes its own two bytes, so a value of 1 cannot occur.
    const Case cases[] = {
        {PngHeader(8192, 8192), {}, "a cover of 8192x8192 would take 256 MiB"},
        {PngHeader(2049, 16), {}, "one side above 2048"},
        {JpegHeader(4000, 100), {}, "a JPEG frame above the cap"},
        {png, small, "more bytes than the cap"},
        {"GIF89a....", {}, "neither PNG nor JPEG"},
        {"", {}, "no bytes"},
        {PngHeader(16, 16), {}, "a header without pixels"},
        {std::string("\xFF\xD8\xFF\xE0\x00\x01", 6), {}, "a JPEG segment of impossible length"},
        {png.substr(0, png.size() / 2), {}, "a PNG cut in half"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(DecodeImageBytes("x", c.bytes, c.limits, error), nullptr) << c.why;
        EXPECT_FALSE(error.empty()) << c.why;
    }
    int w = 0, h = 0;
    // A plausible size in the same kind of header is read correctly, so the oversized JPEG above
    // is not refused merely for an unreadable header.
    ASSERT_TRUE(ImageHeaderSize(JpegHeader(640, 480), w, h));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
}

TEST(ImageBytesTest, TheAsyncDecodeRunsOnAWorkerAndResumesOnTheMainThread) {
    HeadlessBackend backend{60.0};
    auto task = DecodeImageBytesAsync("cover", Encode(Kind::Png, 20, 20));
    ASSERT_TRUE(backend.RunUntil([&] { return task.IsDone(); }, 10));
    const DecodedImage image = task.Result();
    ASSERT_NE(image.sprite, nullptr) << image.error;
    EXPECT_EQ(image.sprite->Width(), 20);
    // A failed decode finishes its task normally and reports through a null sprite.
    auto bad = DecodeImageBytesAsync("bad", PngHeader(9000, 9000));
    ASSERT_TRUE(backend.RunUntil([&] { return bad.IsDone(); }, 10));
    EXPECT_EQ(bad.Result().sprite, nullptr);
}

} // namespace
} // namespace Quorlin::Platform::Testing

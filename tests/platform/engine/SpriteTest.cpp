/*
 * Writes small PNG files into a temporary assets folder and loads them through the sprite cache.
 * Loading reads just the header, which gives the size or rejects the file; the pixels are decoded
 * when they are first asked for. A file can therefore load and still have a body that does not
 * decode, and then it yields transparent pixels of the promised size.
 */
#include "platform/engine/Sprite.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/platform/engine/EngineTestSupport.h"

namespace Quorlin::Platform::Testing {
namespace {

namespace fs = std::filesystem;

// A 3x2 RGBA PNG. Top row: opaque red, transparent green, half-transparent blue; bottom row:
// opaque, transparent, opaque.
const std::vector<unsigned char> kPng = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x9d, 0x74, 0x66, 0x1a, 0x00,
    0x00, 0x00, 0x1c, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x08, 0x81,
    0xe0, 0x7f, 0x03, 0x03, 0x97, 0x88, 0x1c, 0x98, 0xc9, 0xc8, 0xc4, 0xfc, 0x1f, 0x00, 0x65, 0x4e, 0x06,
    0xbd, 0x07, 0x81, 0x27, 0x76, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Gives each test an assets root of its own on disk, and removes it afterwards.
class SpriteFiles : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        _root = fs::temp_directory_path() / ("quorlin-sprites-" + std::to_string(::getpid()));
        fs::create_directories(_root / "Sprites");
        Engine::Instance().SetAssetsRoot(_root);
    }
    void TearDown() override {
        EngineTest::TearDown();
        std::error_code ec;
        // The overload taking an error code does not throw, so a failed clean-up cannot break the
        // teardown.
        fs::remove_all(_root, ec);
    }
    void Write(const std::string& name, const std::vector<unsigned char>& bytes) {
        // The stream closes when it goes out of scope, so the file is complete on disk before a
        // test asks the cache for it.
        std::ofstream out(_root / "Sprites" / (name + ".png"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    fs::path _root;
};

TEST_F(SpriteFiles, APngIsSizedFromItsHeaderAndDecodedWhenItsPixelsAreFirstAskedFor) {
    Write("Dot", kPng);
    auto sprite = SpriteCache::Instance().Get("Dot");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->Width(), 3);
    EXPECT_EQ(sprite->Height(), 2);
    // This has to come before any AlphaAt or Pixels call, as either one would trigger the
    // decoding.
    EXPECT_FALSE(sprite->PixelsDecoded());

    // v = 0 is the bottom edge: the top row is v in (0.5, 1].
    EXPECT_FLOAT_EQ(sprite->AlphaAt(0.1f, 0.9f), 1.0f);
    EXPECT_TRUE(sprite->PixelsDecoded());
    // u = 0.5 of 3 columns is 1.5, so column 1, the transparent one; 0.1 falls in column 0 and 0.9
    // in column 2.
    EXPECT_FLOAT_EQ(sprite->AlphaAt(0.5f, 0.9f), 0.0f);
    EXPECT_NEAR(sprite->AlphaAt(0.9f, 0.9f), 128.0f / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(sprite->AlphaAt(0.5f, 0.1f), 0.0f);
    const auto& px = sprite->Pixels();
    ASSERT_EQ(px.size(), 3u * 2u * 4u);
    EXPECT_EQ(px[0], 255); // red
    EXPECT_EQ(px[1], 0);
    // Rows are stored top first, although v counts from the bottom. A row takes 3 * 4 = 12 bytes,
    // so the bottom row starts at index 12.
    EXPECT_EQ(px[3 * 4 + 0], 10); // bottom left
    EXPECT_EQ(px[3 * 4 + 2], 30);
}

TEST_F(SpriteFiles, FilesThatAreNotSoundPngsFailOrDecodeAsBefore) {
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        bool loads;
    };
    std::vector<unsigned char> huge = kPng;
    // PNG stores the width with its highest byte first, in bytes 16 to 19, so this gives
    // 0x7f000003, over two billion.
    huge[16] = 0x7f; // width far beyond the largest side accepted
    std::vector<unsigned char> zero = kPng;
    // Byte 19 is the lowest byte of the width and the only one set, so clearing it leaves 0.
    zero[19] = 0; // width 0
    const std::vector<unsigned char> text = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    const std::vector<Case> cases = {
        {"Huge", huge, false},
        {"Zero", zero, false},
        {"Text", text, false},
        {"Empty", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.name, c.bytes);
        EXPECT_EQ(SpriteCache::Instance().Get(c.name) != nullptr, c.loads);
    }
}

TEST_F(SpriteFiles, ABodyThatCannotBeDecodedGivesTransparentPixelsOfTheHeaderSize) {
    // The signature and header chunk take 8 + 25 = 33 bytes, so the size can be read in full and
    // only 7 bytes of the next chunk remain.
    std::vector<unsigned char> cut(kPng.begin(), kPng.begin() + 40); // header, then half a chunk
    Write("Cut", cut);
    auto sprite = SpriteCache::Instance().Get("Cut");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->Width(), 3);
    EXPECT_EQ(sprite->Height(), 2);
    const auto& px = sprite->Pixels();
    // The buffer has its full 24 bytes even after a failed decode, so code that indexes by width
    // and height stays in bounds.
    ASSERT_EQ(px.size(), 3u * 2u * 4u);
    for (unsigned char b : px)
        EXPECT_EQ(b, 0);
    // The complete picture is opaque at this point, as the first test shows, so 0 can only come
    // from the fallback.
    EXPECT_FLOAT_EQ(sprite->AlphaAt(0.1f, 0.9f), 0.0f);
}

} // namespace
} // namespace Quorlin::Platform::Testing

/*
 * Checks the bytes and files that leave the synthesizer: a WAV header read back byte by byte, then
 * a full render into a directory holding one song and three beatmaps. The fixture gives each test
 * a path of its own that doesn't exist yet, so the tests can also see whether a refused
 * description left anything behind.
 */
#include "tools/synth/SongFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>

using namespace Quorlin::Synth;
namespace fs = std::filesystem;

namespace {

class SongFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        _dir = fs::temp_directory_path() /
               ("quorlin_synth_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears leftovers but doesn't create the directory: rendering must do that itself, and
        // BadDescriptionWritesNothing relies on its absence.
        fs::remove_all(_dir);
    }
    void TearDown() override { fs::remove_all(_dir); }

    static std::vector<uint8_t> Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path _dir;
};

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    // The top byte is widened first, because shifting a promoted int by 24 would overflow for
    // values from 0x80 up.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

} // namespace

TEST(WavTest, HeaderDescribesTheSamples) {
    const std::vector<int16_t> pcm = {1, -1, 32767, -32768};
    const auto wav = EncodeWav(pcm, 44100, 2);
    ASSERT_EQ(wav.size(), 44u + 8u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    // The RIFF size leaves out the first 8 bytes of the file: 52 - 8 = 44.
    EXPECT_EQ(Le32(wav, 4), 36u + 8u);
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(wav[22], 2);                 // channels
    EXPECT_EQ(Le32(wav, 24), 44100u);      // rate
    EXPECT_EQ(Le32(wav, 28), 44100u * 4u); // bytes per second
    EXPECT_EQ(wav[34], 16);                // bits
    EXPECT_EQ(Le32(wav, 40), 8u);
    EXPECT_EQ(wav[44 + 2], 0xFF);
    EXPECT_EQ(wav[44 + 3], 0xFF); // -1, little-endian
    EXPECT_EQ(wav[44 + 6], 0x00);
    EXPECT_EQ(wav[44 + 7], 0x80); // -32768
}

TEST_F(SongFilesTest, WritesTheSongAndThreeBeatmaps) {
    const SongFileSet files = RenderSongFiles("style=chiptune; length=8; seed=3; title=../../escape", _dir);
    EXPECT_EQ(files.wav, _dir / "song.wav");
    ASSERT_EQ(files.beatmaps.size(), 3u);
    EXPECT_EQ(files.beatmaps[0], _dir / "easy.json");
    EXPECT_EQ(files.beatmaps[2], _dir / "hard.json");
    // A 44-byte header, then 8 s of 44100 frames with 4 bytes each: 1411244 bytes.
    EXPECT_EQ(Read(files.wav).size(), 44u + 8u * 44100u * 4u);
    size_t previous = 0;
    for (const fs::path& p : files.beatmaps) {
        const auto bytes = Read(p);
        const auto j = nlohmann::json::parse(bytes.begin(), bytes.end());
        EXPECT_EQ(j.at("total_time"), 8000);
        // Harder maps may tie with easier ones but not have fewer actions.
        EXPECT_GE(j.at("actions").size(), previous);
        previous = j.at("actions").size();
    }
    // Nothing but the four files: no temporaries left, nothing named after the title.
    size_t entries = 0;
    for (const auto& e : fs::directory_iterator(_dir)) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 4u);
    EXPECT_FALSE(fs::exists(_dir.parent_path().parent_path() / "escape"));
}

TEST_F(SongFilesTest, BadDescriptionWritesNothing) {
    EXPECT_THROW(RenderSongFiles("style=opera", _dir), SongDescriptionError);
    EXPECT_FALSE(fs::exists(_dir));
}

TEST_F(SongFilesTest, UnwritableDestinationIsAnError) {
    fs::create_directories(_dir);
    // The temporary stream closes at the end of the statement, so a regular file stands where the
    // next line needs a directory.
    std::ofstream(_dir / "file") << "x";
    EXPECT_THROW(RenderSongFiles("style=pop; length=8", _dir / "file" / "sub"), std::runtime_error);
}

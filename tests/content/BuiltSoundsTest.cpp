// The interface sounds the build renders: the renderer gives the same bytes every time, the
// game plays the build's files, and a file it cannot use is made in memory instead.
#include "content/music/BuiltSounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "../platform/audio/AudioFixtures.h"
#include "../support/RunCommand.h"
#include "content/music/SoundManager.h"
#include "content/music/SoundSynth.h"
#include "platform/core/Uuid.h"

namespace Korvo::Game {
namespace {

namespace P = Quorlin::Platform;
namespace fs = std::filesystem;

// A missing file reads as empty, so a comparison of two files needs a separate check that there
// was something to compare.
std::vector<uint8_t> ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces earlier content, and the temporary stream closes at the end of the statement, so the
// file is complete when the next line reads it.
void WriteAll(const fs::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// How alike two signals are, -1..1 (1: the same shape).
double Correlation(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
    // Only the common length counts, and dividing by both energies cancels loudness: if b is twice
    // a, then ab is 2aa and bb is 4aa, which gives 2 / sqrt(4) = 1.
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        ab += double(a[i]) * b[i];
        aa += double(a[i]) * a[i];
        bb += double(b[i]) * b[i];
    }
    // Silence or an empty signal has no energy and gives 0 instead of a division by zero.
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

class BuiltSoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        _root = fs::temp_directory_path() / ("quorlin-built-sounds-" + P::Uuid::NewString());
        fs::create_directories(_root);
    }
    void TearDown() override {
        // The directory is static state, so it is reset before the folder a test may have chosen
        // is deleted.
        BuiltSounds::SetDirectory({});
        std::error_code ec;
        // The overload with an error code does not throw, so a failed delete cannot break the
        // tear-down.
        fs::remove_all(_root, ec);
    }
    fs::path _root;
};

TEST_F(BuiltSoundsTest, TheRendererWritesTheSameBytesEveryTimeAndTheBuildShipsThem) {
    // Two separate processes write into two folders that do not exist yet, so the renderer must
    // create them, and nothing can carry over from the first run to the second.
    for (const char* run : {"a", "b"}) {
        const auto r = QuorlinTest::RunCommand(QUORLIN_SOUNDS_EXE, {(_root / run).string()});
        ASSERT_EQ(r.status, 0) << run;
    }
    for (const std::string& name : BuiltSounds::FileNames()) {
        const auto a = ReadAll(_root / "a" / name);
        // Without this check, two missing files would both read as empty and compare equal.
        ASSERT_GT(a.size(), 500u) << name;
        EXPECT_EQ(a, ReadAll(_root / "b" / name)) << name;
        EXPECT_EQ(a, ReadAll(fs::path(QUORLIN_BUILT_SOUNDS_DIR) / name)) << name << ": the build's file is stale";
    }
    // A finished run must not leave its temporary file beside the result.
    EXPECT_FALSE(fs::exists(_root / "a" / "se_back.mp3.tmp"));
}

// The exit status separates the two kinds of failure: 2 for wrong arguments, 1 for a directory
// that cannot be made.
TEST_F(BuiltSoundsTest, TheRendererRefusesAMissingOrOddDirectoryArgument) {
    EXPECT_EQ(QuorlinTest::RunCommand(QUORLIN_SOUNDS_EXE, {}).status, 2);
    EXPECT_EQ(QuorlinTest::RunCommand(QUORLIN_SOUNDS_EXE, {"--help"}).status, 2);
    // A plain file standing where a parent folder is needed makes the creation fail whatever
    // rights the user has.
    WriteAll(_root / "file", {1, 2, 3});
    EXPECT_EQ(QuorlinTest::RunCommand(QUORLIN_SOUNDS_EXE, {(_root / "file" / "sub").string()}).status, 1)
        << "a directory that cannot be made is an error, not a silent success";
}

TEST_F(BuiltSoundsTest, TheGamePlaysTheBuildsFilesAndTheyAreTheSynthesisersSounds) {
    EXPECT_EQ(BuiltSounds::Directory(), fs::path(QUORLIN_BUILT_SOUNDS_DIR));
    // Four effects and the menu music make five.
    EXPECT_EQ(SoundManager::Instance().soundsFromFiles, 5);
    for (auto type : {SoundType::Back, SoundType::CountDown, SoundType::Next, SoundType::Play}) {
        // One clip is decoded from the build's MP3, the other synthesised on the spot. MP3 is
        // lossy, so the samples are compared by shape, while their number must match exactly.
        const P::AudioClipPtr built = BuiltSounds::LoadEffect(type), made = SoundSynth::Effect(type);
        ASSERT_TRUE(built) << BuiltSounds::EffectFile(type);
        EXPECT_EQ(built->Samples(), made->Samples()) << "the decoder gives back exactly the frames encoded";
        EXPECT_GT(Correlation(built->Data(), made->Data()), 0.99) << BuiltSounds::EffectFile(type);
        // The clips are indexed by the value of the sound type, so the enum and the array have to
        // stay in step.
        EXPECT_EQ(SoundManager::Instance().audioClips[static_cast<size_t>(type)]->Data(), built->Data());
    }
    const P::AudioClipPtr music = BuiltSounds::LoadMenuMusic();
    ASSERT_TRUE(music);
    EXPECT_EQ(music->Samples(), SoundSynth::MenuMusic()->Samples());
    EXPECT_EQ(SoundManager::Instance().menuMusic->Data(), music->Data());
}

TEST_F(BuiltSoundsTest, AFileTheGameCannotUseIsSynthesisedInstead) {
    std::string error;
    // A complete, good set is written first, so each case below spoils just one file.
    ASSERT_TRUE(BuiltSounds::WriteAll(_root, error)) << error;
    BuiltSounds::SetDirectory(_root);
    // Kept in memory because the file is overwritten, and its first half serves as the cut-off
    // case.
    const auto good = ReadAll(_root / "se_next.mp3");
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes; // empty vector with `remove`: no file at all
        bool remove;
    };
    // The last two are ordinary MP3s, so they must be turned down for what they hold: 44100 Hz in
    // two channels, and 8 seconds of sound.
    const Case cases[] = {
        {"missing", {}, true},
        {"empty", {}, false},
        {"not MP3", std::vector<uint8_t>(4000, 0x41), false},
        {"cut off", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2)), false},
        {"someone else's sound (stereo, 44.1 kHz)", P::Fixtures::SineMp3(44100, 2, 0.2), false},
        {"far too long for a click", P::Fixtures::SineMp3(22050, 1, 8.0), false},
    };
    for (const Case& c : cases) {
        fs::remove(_root / "se_next.mp3");
        if (!c.remove) WriteAll(_root / "se_next.mp3", c.bytes);
        EXPECT_EQ(BuiltSounds::LoadEffect(SoundType::Next), nullptr) << c.what;
        EXPECT_NE(BuiltSounds::LoadEffect(SoundType::Back), nullptr) << c.what << ": the other files still load";
    }
    fs::remove(_root / "menu_music.mp3");
    EXPECT_EQ(BuiltSounds::LoadMenuMusic(), nullptr);

    // The player made now has the three good files and synthesises the other two.
    SoundManager sound;
    // se_next.mp3 still holds the overlong sound of the last case and the menu music is gone, so 5
    // - 2 = 3. A manager of its own is needed, as the shared instance may already hold the build's
    // sounds.
    EXPECT_EQ(sound.soundsFromFiles, 3);
    EXPECT_EQ(sound.audioClips[static_cast<size_t>(SoundType::Next)]->Data(),
              SoundSynth::Effect(SoundType::Next)->Data());
    EXPECT_EQ(sound.menuMusic->Data(), SoundSynth::MenuMusic()->Data());
    EXPECT_EQ(sound.audioClips[static_cast<size_t>(SoundType::Back)]->Data(),
              BuiltSounds::LoadEffect(SoundType::Back)->Data());
}

} // namespace
} // namespace Korvo::Game

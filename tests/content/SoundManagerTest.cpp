/*
 * Checks which song paths SoundManager accepts from the cache directory, how a stored song is
 * decoded and looped as background music, and what the sound synthesiser produces. The playback
 * cases write real bytes to disk, hand over the path by call or by setting, and then run the
 * headless backend's frames until the task or the playing state changes. SoundManager and
 * SettingsStore are singletons shared by the whole process, so these cases rely on the fixture to
 * reset the one and reopen the other.
 */
#include "content/music/SoundManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../platform/audio/AudioFixtures.h"
#include "SoundFixture.h"
#include "content/music/SoundSynth.h"

namespace Korvo::Game {
namespace {

namespace P = Quorlin::Platform;
namespace fs = std::filesystem;

// The cache directory and a directory beside it.
class SoundManagerTest : public Testing::SoundFixture {
protected:
    SoundManagerTest() : SoundFixture("quorlin-sound-") {}
    void SetUp() override {
        // The base set-up comes first because it creates _root, which the next path is built from.
        SoundFixture::SetUp();
        _outside = _root / "outside";
        fs::create_directories(_outside);
    }
    static fs::path Write(const fs::path& file, const std::vector<uint8_t>& bytes) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before its path is returned.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return file;
    }
    void Finish(P::Task<void>& task) {
        // The decode finishes on the main thread, so frames have to run or the task would never be
        // done. A failed ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(_backend->RunUntil([&] { return task.IsDone(); }, 2'000'000));
        task.Result();
    }

    fs::path _outside;
};

TEST_F(SoundManagerTest, OnlyARegularFileInsideTheCacheCountsAsACachedSong) {
    const fs::path inside = Write(_cache / "song.mp3", {1, 2, 3});
    const fs::path outside = Write(_outside / "song.mp3", {1, 2, 3});
    // By name the link lies inside the cache, but its target does not, so comparing the path's
    // text alone would accept it.
    fs::create_symlink(outside, _cache / "link.mp3");
    fs::create_directories(_cache / "sub");
    struct Case {
        std::string path;
        bool accepted;
    };
    // The path through "sub" and ".." comes back to the cached song and is accepted, while the one
    // through "outside" leaves the cache and is refused. "cache-twin" begins with the same
    // characters as "cache", so a plain string prefix test would let it through.
    const Case cases[] = {
        {inside.string(), true},
        {"file://" + inside.string(), true},
        {(_cache / "sub" / ".." / "song.mp3").string(), true},
        {outside.string(), false},
        {(_cache / ".." / "outside" / "song.mp3").string(), false},
        {(_cache / "link.mp3").string(), false},
        {(_cache / "sub").string(), false},
        {_cache.string(), false},
        {(_cache / "missing.mp3").string(), false},
        {"", false},
        {"file://remote-host/etc/passwd", false},
        {(_root / "cache-twin" / "song.mp3").string(), false},
    };
    // The twin's song has to exist when the loop runs. Otherwise its row would be refused as a
    // missing file and would show nothing about the shared prefix.
    fs::create_directories(_root / "cache-twin");
    Write(_root / "cache-twin" / "song.mp3", {1});
    for (const Case& c : cases)
        EXPECT_EQ(SoundManager::IsInsideDirectory(c.path, _cache), c.accepted) << c.path;
}

TEST_F(SoundManagerTest, TheLatestCachedSongPlaysAndLoops) {
    // The name has no extension, so the decoder cannot rely on one to recognise the format.
    const fs::path song = Write(_cache / "korvobpmdtmp", P::Fixtures::SineMp3(22050, 1, 0.5));
    auto& sound = SoundManager::Instance();
    sound.SaveLatestSongFilePath("file://" + song.string());
    sound.SaveLatestSongFilePath(""); // an empty path never replaces the song
    EXPECT_EQ(P::SettingsStore::Instance().GetString(SoundManager::bgmKey), "file://" + song.string());

    auto task = sound.TryPlayBGM(P::SettingsStore::Instance().GetString(SoundManager::bgmKey));
    EXPECT_FALSE(sound.IsBGMPlaying()) << "nothing plays while music is not wanted";
    Finish(task);
    EXPECT_FALSE(sound.IsBGMPlaying());

    sound.PlayBGM();
    ASSERT_TRUE(_backend->RunUntil([&] { return sound.IsBGMPlaying(); }, 2'000'000));
    // IsBGMPlaying is also true for the menu loop, so the clip itself has to show that the song
    // was chosen.
    ASSERT_NE(sound.BGMClip(), sound.menuMusic);
    EXPECT_NEAR(sound.BGMClip()->Length(), 0.5f, 0.05f);
    // At 60 frames a second this is one second, twice the length of the 0.5 s clip.
    _backend->RunFrames(60); // past the clip's end
    EXPECT_TRUE(sound.IsBGMPlaying()) << "the song starts over while the music is wanted";
    sound.StopBGM();
    _backend->RunFrames(60);
    EXPECT_FALSE(sound.IsBGMPlaying());
}

TEST_F(SoundManagerTest, ASongOutsideTheCacheOrOneThatDoesNotDecodeFallsBackToTheMenuMusic) {
    const fs::path outside = Write(_outside / "song.mp3", P::Fixtures::SineMp3(22050, 1, 0.5));
    const fs::path broken = Write(_cache / "broken.mp3", {'n', 'o', 't', ' ', 'm', 'p', '3'});
    auto& sound = SoundManager::Instance();
    // The two files reach the fallback by different routes: the first would decode but lies
    // outside the cache, the second lies inside but does not decode.
    for (const fs::path& p : {outside, broken}) {
        sound.Reset();
        sound.PlayBGM(); // nothing stored: the menu loop at once
        ASSERT_EQ(sound.BGMClip(), sound.menuMusic);
        auto task = sound.TryPlayBGM(p.string());
        Finish(task);
        EXPECT_TRUE(sound.IsBGMPlaying()) << p;
        EXPECT_EQ(sound.BGMClip(), sound.menuMusic) << p;
    }
}

TEST_F(SoundManagerTest, AStopWhileTheSongDecodesKeepsItSilent) {
    const fs::path song = Write(_cache / "korvobpmdtmp", P::Fixtures::SineMp3(22050, 1, 0.5));
    P::SettingsStore::Instance().SetString(SoundManager::bgmKey, song.string());
    auto& sound = SoundManager::Instance();
    sound.PlayBGM();
    // No frame runs between the two calls, so a decode that finishes on the main thread can only
    // complete after the stop, and must not start the music then.
    sound.StopBGM();
    _backend->RunFrames(30);
    EXPECT_FALSE(sound.IsBGMPlaying());
}

TEST_F(SoundManagerTest, TheSynthesisedSoundsAreTheSameOnEveryRunAndAudible) {
    for (auto type : {SoundType::Back, SoundType::CountDown, SoundType::Next, SoundType::Play}) {
        const auto a = SoundSynth::Effect(type), b = SoundSynth::Effect(type);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->Data(), b->Data());
        EXPECT_LT(a->Length(), 0.5f) << "an interface sound is short";
        EXPECT_GT(*std::max_element(a->Data().begin(), a->Data().end()), 20000);
    }
    const auto music = SoundSynth::MenuMusic();
    EXPECT_EQ(music->Data(), SoundSynth::MenuMusic()->Data());
    EXPECT_GT(music->Length(), 15.0f);
    // The loop ends in silence and starts from it, so its seam never clicks.
    EXPECT_LT(std::abs(music->Data().front()), 200);
    // The end is held to a looser bound than the start, 2000 against 200.
    EXPECT_LT(std::abs(music->Data().back()), 2000);
}

TEST(SoundSettingsTest, KeysOfTheSwitches) {
    EXPECT_EQ(SoundManager::SettingKeyStr(SettingItem::Effect), "effect");
    EXPECT_EQ(SoundManager::SettingKeyStr(SettingItem::Voice), "voice");
    EXPECT_EQ(SoundManager::SettingKeyStr(SettingItem::Shake), "shake");
    // A value that is none of the three switches gives an empty key, not the key of another
    // switch.
    EXPECT_EQ(SoundManager::SettingKeyStr(static_cast<SettingItem>(7)), "");
}

} // namespace
} // namespace Korvo::Game

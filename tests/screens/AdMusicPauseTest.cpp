#include "screens/AdMusicPause.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ads/ADHelper.h"
#include "content/fetch/CacheManager.h"
#include "content/music/SoundManager.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/Uuid.h"

namespace Korvo::Game {
namespace {

namespace P = Quorlin::Platform;
namespace fs = std::filesystem;

// The menu loop plays at once when no song is stored, so each case starts from a known state.
class AdMusicPauseTest : public ::testing::Test {
protected:
    void SetUp() override {
        _root = fs::temp_directory_path() / ("quorlin-adpause-" + P::Uuid::NewString());
        fs::create_directories(_root);
        P::FrameLoop::Instance().Clear();
        _backend = std::make_unique<P::HeadlessBackend>(60.0);
        P::SettingsStore::Instance().Open(_root);
        CacheManager::SetPersistentDataPath(_root.string());
        SoundManager::Instance().Reset();
        AdMusicPause::Install();
    }
    void TearDown() override {
        Korvo::Ads::ADHelper::BGMSilenceHook = nullptr;
        AdMusicPause::OnSilence(false); // let go of any held music between cases
        SoundManager::Instance().Reset();
        CacheManager::SetPersistentDataPath("");
        _backend.reset();
        P::FrameLoop::Instance().Clear();
        std::error_code ec;
        fs::remove_all(_root, ec);
    }
    fs::path _root;
    std::unique_ptr<P::HeadlessBackend> _backend;
};

TEST_F(AdMusicPauseTest, MusicPlayingBeforeTheAdStopsUnderItAndComesBackAfter) {
    auto& sound = SoundManager::Instance();
    sound.PlayBGM();
    ASSERT_TRUE(sound.NeedBGMPlaying());
    Korvo::Ads::ADHelper::BGMSilenceHook(true);
    EXPECT_FALSE(sound.NeedBGMPlaying());
    EXPECT_FALSE(sound.IsBGMPlaying());
    Korvo::Ads::ADHelper::BGMSilenceHook(false);
    EXPECT_TRUE(sound.NeedBGMPlaying());
}

TEST_F(AdMusicPauseTest, AnAdClosingNeverStartsMusicThatWasNotPlaying) {
    auto& sound = SoundManager::Instance();
    Korvo::Ads::ADHelper::BGMSilenceHook(true);
    Korvo::Ads::ADHelper::BGMSilenceHook(false);
    EXPECT_FALSE(sound.NeedBGMPlaying());
    // Only the resume is posted when nothing could be shown.
    Korvo::Ads::ADHelper::BGMSilenceHook(false);
    EXPECT_FALSE(sound.NeedBGMPlaying());
}

} // namespace
} // namespace Korvo::Game

#include "screens/AdMusicPause.h"

#include <gtest/gtest.h>

#include "../content/SoundFixture.h"
#include "ads/ADHelper.h"

namespace Korvo::Game {
namespace {

// The menu loop plays at once when no song is stored, so each case starts from a known state.
class AdMusicPauseTest : public Testing::SoundFixture {
protected:
    AdMusicPauseTest() : SoundFixture("quorlin-adpause-") {}
    void SetUp() override {
        SoundFixture::SetUp();
        AdMusicPause::Install();
    }
    void TearDown() override {
        Korvo::Ads::ADHelper::BGMSilenceHook = nullptr;
        AdMusicPause::OnSilence(false); // let go of any held music between cases
        SoundFixture::TearDown();
    }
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

// A play's replay played back headless gives the recorded play again, frame for frame and cell
// for cell; a replay that does not fit the beatmap it is played on is refused before it plays.
#include <gtest/gtest.h>

#include "PlayTestSupport.h"
#include "app/play/HeadlessPlay.h"
#include "app/play/PlayInputs.h"
#include "app/play/ReplayCommand.h"
#include "playroom/replay/ReplayFile.h"

namespace Quorlin::Play {
namespace {

using Testing::kSmallBeatmap;
using Testing::TempFiles;

// Records a headless play, then feeds its replay back through HeadlessPlay::RunReplay with the
// options PlayOptionsForReplay derives from it. The parameterised cases send the replay through a
// file on disk and demand that both outcomes agree. The refusal tests spoil the replay or the
// beatmap file after recording and before playback, so the recording has to come first. A misfit
// surfaces as a PlayInputError, while an edited summary still plays and shows up only in
// DifferenceFromRecording.
struct PlayCase {
    const char* name;
    const char* inputs; // "" with autoplay
    bool autoplay;
    int hp;
    PlayOptions::Ads ads;
    PlayOptions::Revive revive;
    double fps;
};

class ReplayPlaybackTest : public ::testing::TestWithParam<PlayCase> {
protected:
    TempFiles files;
};

TEST_P(ReplayPlaybackTest, PlaysBackToTheRecordedOutcome) {
    const PlayCase& c = GetParam();
    PlayOptions o = Testing::OptionsFor(files.Write("stage.json", kSmallBeatmap));
    o.headless = true;
    o.hp = c.hp;
    o.ads = c.ads;
    o.revive = c.revive;
    o.fps = c.fps;
    std::vector<InputEvent> inputs;
    if (c.autoplay) {
        o.input = PlayOptions::Input::Autoplay;
    } else {
        std::string error;
        inputs = *ParsePlayInputs(c.inputs, error);
        o.input = PlayOptions::Input::File;
    }
    const PlayOutcome recorded = HeadlessPlay::Run(o, QUORLIN_ASSETS_DIR, inputs);
    ASSERT_EQ(recorded.exitStatus, 0);

    // Through the file, as a player would keep it.
    const std::string path = files.Write("play.qrpl", "");
    // The empty write above only obtains a path inside the temporary directory; the replay itself
    // goes into the file here.
    Korvo::Replay::ReplayFile::Write(path, recorded.replay);
    const auto replay = Korvo::Replay::ReplayFile::Read(path);
    const PlayOutcome played = HeadlessPlay::RunReplay(replay, PlayOptionsForReplay(replay), QUORLIN_ASSETS_DIR);

    EXPECT_EQ(DifferenceFromRecording(replay, played), std::nullopt);
    EXPECT_EQ(HeadlessPlay::ToJson(played).dump(), HeadlessPlay::ToJson(recorded).dump());
    EXPECT_EQ(played.frames, recorded.frames);
    // What the playback recorded is the recorded play's fingers again.
    EXPECT_EQ(played.replay.events.size(), recorded.replay.events.size());
}

using Ads = PlayOptions::Ads;
using Revive = PlayOptions::Revive;

// The small beatmap has taps at 1000, 1500, 2000 and 2500 and a hold from 3000 to 4000. In
// OffTimePresses the press at 2400 is thus 100 ms early, and the release at 3500 leaves half the
// hold unplayed. OddFrameRate steps by about 21.28 ms (1000 / 47), so its frames rarely fall on
// whole milliseconds.
INSTANTIATE_TEST_SUITE_P(
    Plays, ReplayPlaybackTest,
    ::testing::Values(PlayCase{"Autoplay", "", true, 100, Ads::None, Revive::Decline, 60},
                      // Early and late presses, a lane pressed twice at once, a hold let go early, a stray tap.
                      PlayCase{"OffTimePresses",
                               "980 down 0\n1010 up 0\n1560 down 1\n1561 down 1\n1600 up 1\n1600 up 1\n2400 down 3\n"
                               "2440 up 3\n3020 down 2\n3500 up 2\n",
                               false, 100, Ads::None, Revive::Decline, 60},
                      PlayCase{"NoInputRunsOutOfBlood", "", false, 2, Ads::None, Revive::Decline, 60},
                      PlayCase{"ReviveAccepted", "", false, 2, Ads::Fill, Revive::Accept, 30},
                      PlayCase{"OddFrameRate", "1000 down 0\n1100 up 0\n3000 down 2\n4000 up 2\n", false, 100,
                               Ads::None, Revive::Decline, 47}),
    [](const auto& info) { return std::string(info.param.name); });

class ReplayRefusalTest : public ::testing::Test {
protected:
    Korvo::Replay::Replay Recorded() {
        PlayOptions o = Testing::OptionsFor(beatmap);
        o.headless = true;
        o.input = PlayOptions::Input::Autoplay;
        return HeadlessPlay::Run(o, QUORLIN_ASSETS_DIR).replay;
    }
    // FAIL returns from the function, which is why this has to be void. Only PlayInputError counts
    // as a refusal; another exception type escapes the catch and fails the test.
    void ExpectRefused(const Korvo::Replay::Replay& replay, const std::string& message) {
        try {
            HeadlessPlay::RunReplay(replay, PlayOptionsForReplay(replay), QUORLIN_ASSETS_DIR);
            FAIL() << "played";
        } catch (const PlayInputError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
    TempFiles files;
    // Must stay declared after files: members are initialised in declaration order, and this one
    // writes through files.
    std::string beatmap = files.Write("stage.json", kSmallBeatmap);
};

TEST_F(ReplayRefusalTest, AnotherBeatmapIsRefused) {
    auto replay = Recorded();
    // The same path is overwritten, so the contents alone tell the two beatmaps apart.
    files.Write("stage.json", R"({"bpm": 120, "actions": [{"ts": 1000, "key": 1}]})");
    ExpectRefused(replay, "not the one the replay was recorded on");
}

TEST_F(ReplayRefusalTest, ImpossibleInputsAreRefused) {
    auto replay = Recorded();
    ASSERT_GE(replay.events.size(), 2u);
    std::swap(replay.events[0].frame, replay.events[1].frame);
    // With the swap alone, two events of the same frame would still be in order. The extra one
    // makes the first strictly later: frames 60 and 60 become 61 and 60.
    replay.events[0].frame += 1;
    ExpectRefused(replay, "cannot be a real play");
}

TEST_F(ReplayRefusalTest, ATamperedSummaryPlaysBackToADifference) {
    auto replay = Recorded();
    replay.summary.score += 1;
    const PlayOutcome played = HeadlessPlay::RunReplay(replay, PlayOptionsForReplay(replay), QUORLIN_ASSETS_DIR);
    const auto difference = DifferenceFromRecording(replay, played);
    ASSERT_TRUE(difference.has_value());
    EXPECT_NE(difference->find("score"), std::string::npos) << *difference;
}

} // namespace
} // namespace Quorlin::Play

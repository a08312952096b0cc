// The verification of a reported result by its replay: an honest report is verified; a tampered
// summary, a replay of another stage or beatmap, impossible inputs and unreadable replays are
// rejected, each with its reason.
#include <gtest/gtest.h>

#include "PlayTestSupport.h"
#include "app/play/HeadlessPlay.h"
#include "app/play/PlayInputs.h"
#include "app/play/ReplayVerification.h"
#include "platform/crypto/Gzip.h"
#include "playroom/replay/ReplayFile.h"

namespace Quorlin::Play {
namespace {

using Quorlin::Platform::Bytes;
using Quorlin::Platform::Gzip;

// Checks a reported result by playing its replay again and comparing. SetUp records one play from
// scripted inputs and keeps its replay and summary in the fixture. Each test then changes the
// claim, the replay, the stage id or the beatmap file, or hands in raw bytes of its own.
// VerifyBytes builds the report from the fixture's fields at the moment it is called, so a change
// has to be made before verifying. A rejection is matched by a fragment of its reason, which shows
// that the intended check answered.
class ReplayVerificationTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayOptions o = Testing::OptionsFor(beatmap);
        o.headless = true;
        // Has to equal the sid member below, or the honest report would be rejected as one of
        // another stage.
        o.sid = "stage-7";
        o.input = PlayOptions::Input::File;
        std::string error;
        const auto inputs =
            *ParsePlayInputs("990 down 0\n1030 up 0\n1540 down 1\n1580 up 1\n3000 down 2\n3900 up 2\n", error);
        const PlayOutcome outcome = HeadlessPlay::Run(o, QUORLIN_ASSETS_DIR, inputs);
        // A fatal failure in SetUp keeps the test body from running, so no test works on a replay
        // that was never recorded.
        ASSERT_EQ(outcome.exitStatus, 0);
        recorded = outcome.replay;
        claimed = outcome.summary;
    }
    // Encoding happens after a test has edited the replay, so the file's checksum matches the
    // edited contents and the rejection has to come from a later check.
    ReplayVerdict Verify(const Korvo::Replay::Replay& replay) {
        return VerifyBytes(Gzip::Compress(Korvo::Replay::ReplayFile::Encode(replay)));
    }
    ReplayVerdict VerifyBytes(const Bytes& gzipped) {
        ReplayToVerify report;
        report.gzipped = gzipped;
        report.sid = sid;
        report.claimed = claimed;
        report.beatmapPath = beatmap;
        return ReplayVerification::Verify(report, QUORLIN_ASSETS_DIR);
    }
    void ExpectRejected(const ReplayVerdict& verdict, const std::string& reason) {
        EXPECT_FALSE(verdict.verified);
        EXPECT_NE(verdict.reason.find(reason), std::string::npos) << verdict.reason;
    }

    Testing::TempFiles files;
    // Depends on files being declared first. Every test gets a fresh fixture, so overwriting this
    // beatmap in one test does not reach another.
    std::string beatmap = files.Write("stage.json", Testing::kSmallBeatmap);
    std::string sid = "stage-7";
    Korvo::Replay::Replay recorded;
    Korvo::Game::ResultSummary claimed;
};

TEST_F(ReplayVerificationTest, AnHonestReportIsVerified) {
    const auto verdict = Verify(recorded);
    EXPECT_TRUE(verdict.verified) << verdict.reason;
    EXPECT_EQ(verdict.replayed.ToDict(), claimed.ToDict());
}

TEST_F(ReplayVerificationTest, TamperedSummariesAreRejected) {
    // Each round starts again from this copy; otherwise the edits would pile up and a later case
    // would no longer show that its own field is compared. The unary plus turns the lambdas, each
    // of its own type, into one function pointer type that a braced list can hold.
    const auto honest = claimed;
    for (auto tamper :
         {+[](Korvo::Game::ResultSummary& s) { s.score += 1; }, +[](Korvo::Game::ResultSummary& s) { s.perfect += 1; },
          +[](Korvo::Game::ResultSummary& s) {
              // The scripted inputs never touch the taps at 2000 and 2500, so a claim without
              // misses contradicts the replay.
              s.progress = 100;
              s.miss = 0;
          },
          +[](Korvo::Game::ResultSummary& s) { s.allCombo = !s.allCombo; }}) {
        claimed = honest;
        tamper(claimed);
        ExpectRejected(Verify(recorded), "the reported");
    }
}

TEST_F(ReplayVerificationTest, AReplayWhoseOwnSummaryWasEditedIsRejected) {
    // The claim and the replay's recorded summary agree, but neither is what the fingers give.
    claimed.score += 2;
    // Makes the claim match the recorded summary, so only replaying the fingers can expose the two
    // extra points.
    recorded.summary = claimed;
    ExpectRejected(Verify(recorded), "does not give its own result");
}

TEST_F(ReplayVerificationTest, AReplayOfAnotherStageIsRejected) {
    sid = "stage-8";
    ExpectRejected(Verify(recorded), "another stage");
}

TEST_F(ReplayVerificationTest, AReplayOnAnotherBeatmapIsRejected) {
    files.Write("stage.json", R"({"bpm": 120, "actions": [{"ts": 1000, "key": 0}]})");
    ExpectRejected(Verify(recorded), "not the one the replay was recorded on");
}

struct ImpossibleCase {
    const char* name;
    void (*spoil)(Korvo::Replay::Replay&);
    const char* reason;
};

// The base already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ImpossibleReplayTest : public ReplayVerificationTest, public ::testing::WithParamInterface<ImpossibleCase> {};

TEST_P(ImpossibleReplayTest, IsRejected) {
    GetParam().spoil(recorded);
    ExpectRejected(Verify(recorded), GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ImpossibleReplayTest,
                         ::testing::Values(ImpossibleCase{"ElevenFingers",
                                                          [](Korvo::Replay::Replay& r) {
                                                              // The events go in at the front with frame 1 to keep
                                                              // the frames in order. Their ids, 100 to 110, are
                                                              // distinct, so the eleventh press breaks the finger
                                                              // limit and not the rule against pressing a finger
                                                              // that is already down.
                                                              for (uint32_t f = 0; f < 11; ++f)
                                                                  r.events.insert(
                                                                      r.events.begin(),
                                                                      {1, Korvo::Replay::FingerEventKind::Down, 100 + f,
                                                                       100.0f + 10.0f * static_cast<float>(f), 100.0f});
                                                          },
                                                          "more than 10 fingers"},
                                           ImpossibleCase{"OutOfOrder",
                                                          [](Korvo::Replay::Replay& r) {
                                                              std::swap(r.events.front().frame, r.events.back().frame);
                                                          },
                                                          "comes before"},
                                           ImpossibleCase{"OutsideTheSong",
                                                          [](Korvo::Replay::Replay& r) {
                                                              // The frame count grows along with the event: 215999
                                                              // stays below 216000, so the event is still within
                                                              // the play's frames and only the song's length rules
                                                              // it out. At 60 fps this is an hour.
                                                              r.frames = 3600 * 60;
                                                              r.events.back().frame = 3600 * 60 - 1;
                                                          },
                                                          "outside the song"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReplayVerificationTest, UnreadableReplaysAreRejected) {
    ExpectRejected(VerifyBytes({}), "no replay");
    ExpectRejected(VerifyBytes(Quorlin::Platform::ToBytes("plain text")), "not gzip");
    // A truncated replay inside sound gzip.
    Bytes file = Korvo::Replay::ReplayFile::Encode(recorded);
    // Takes off the 16-byte digest and the last 4 bytes of the body.
    file.resize(file.size() - 20);
    ExpectRejected(VerifyBytes(Gzip::Compress(file)), "truncated");
    // A small body that expands past the replay file's cap.
    ExpectRejected(VerifyBytes(Gzip::Compress(Bytes(Korvo::Replay::ReplayFile::kMaxFileBytes + 1, 0), 9)),
                   "larger than");
}

} // namespace
} // namespace Quorlin::Play

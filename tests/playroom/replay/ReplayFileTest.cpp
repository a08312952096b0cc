// The replay file: what is written reads back the same, and every kind of bad file is refused
// with a message that says what is wrong with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/crypto/Md5.h"
#include "playroom/replay/ReplayChecks.h"
#include "playroom/replay/ReplayFile.h"
#include "playroom/rules/RulesVersion.h"

namespace Korvo::Replay {
namespace {

using Quorlin::Platform::Bytes;

// Round-trips one sample replay through the file format, then spoils it at two levels. File cases
// edit encoded bytes and expect ReplayFile::Decode to throw; play cases edit the Replay itself and
// expect ReplayChecks::FindImpossible to name the problem. The byte edits rely on the layout: a
// 12-byte head with the format version at 4, the rules version at 6 and the body length at 8, then
// the body, then a 16-byte MD5 digest. An edit meant to get past the outer checks must correct the
// length first and reseal last.
Replay SampleReplay() {
    Replay r;
    r.rulesVersion = Korvo::Game::kRulesVersion;
    r.sid = "s-1";
    r.aid = "a-1";
    r.beatmapDigest = Quorlin::Platform::Md5::Compute(Quorlin::Platform::AsBytes("beatmap"));
    r.beatmapPath = "stage.json";
    r.hp = 80;
    r.fps = 60;
    r.inputOffsetMs = -23;
    r.reviveAccepted = true;
    // HugeEventCount finds the event count by searching for the bytes of this 400, and the spoiled
    // plays below count on frames ending at 399. Change them together.
    r.frames = 400;
    // Finger 70000 does not fit in 16 bits, so a narrower field would lose it. It is also never
    // lifted, which a real play may end with.
    r.events = {{10, FingerEventKind::Down, 1, 100.5f, 200.25f},
                {12, FingerEventKind::Move, 1, 300.0f, 200.0f},
                {300, FingerEventKind::Down, 70000, 10.0f, 20.0f},
                {390, FingerEventKind::Up, 1, 300.0f, 200.0f}};
    r.summary.sid = "s-1";
    r.summary.perfect = 3;
    r.summary.score = 9;
    r.summary.allCombo = true;
    r.summary.progress = 100;
    r.ending = "finish";
    return r;
}

// The digest at the end of a file recomputed, for a change that must get past it.
void Reseal(Bytes& bytes) {
    // The digest covers the head as well as the body, everything but its own 16 bytes, so any edit
    // made after this call invalidates it again.
    const auto digest = Quorlin::Platform::Md5::Compute(Quorlin::Platform::ByteView(bytes).first(bytes.size() - 16));
    std::copy(digest.begin(), digest.end(), bytes.end() - 16);
}

TEST(ReplayFileTest, WhatIsWrittenReadsBackTheSame) {
    const Replay r = SampleReplay();
    const Replay back = ReplayFile::Decode(ReplayFile::Encode(r));
    EXPECT_EQ(back.sid, r.sid);
    EXPECT_EQ(back.beatmapDigest, r.beatmapDigest);
    EXPECT_EQ(back.hp, 80);
    EXPECT_EQ(back.inputOffsetMs, -23);
    EXPECT_TRUE(back.reviveAccepted);
    EXPECT_EQ(back.frames, 400u);
    EXPECT_EQ(back.events, r.events);
    EXPECT_EQ(back.summary.ToDict(), r.summary.ToDict());
    EXPECT_EQ(back.ending, "finish");
}

// A version-1 file: the same play without the input offset, which follows the frame rate.
Bytes AsVersionOne(const Replay& r) {
    Bytes b = ReplayFile::Encode(r);
    const uint8_t fps60[] = {0, 0, 0, 0, 0, 0, 0x4E, 0x40};
    // The search starts behind the head and finds the frame rate by its stored bytes, so it suits
    // only a replay recorded at 60 fps, as the sample is.
    auto at = std::search(b.begin() + 12, b.end(), std::begin(fps60), std::end(fps60));
    EXPECT_NE(at, b.end());
    // The frame rate takes eight bytes and the input offset the next four, so exactly those four
    // are cut out.
    b.erase(at + 8, at + 12);
    b[4] = 1;
    // The length counts neither the head nor the digest and is stored low byte first. With the
    // four bytes gone, a file of 228 bytes and a body of 200 becomes 224 and 196; the old length
    // would make the file look truncated.
    const uint32_t body = static_cast<uint32_t>(b.size() - 12 - 16);
    for (int k = 0; k < 4; ++k)
        b[8 + k] = static_cast<uint8_t>(body >> (8 * k));
    Reseal(b);
    return b;
}

TEST(ReplayFileTest, AVersionOneFileWasPlayedWithoutAnInputOffset) {
    const Replay back = ReplayFile::Decode(AsVersionOne(SampleReplay()));
    EXPECT_EQ(back.inputOffsetMs, 0);
    EXPECT_EQ(back.events, SampleReplay().events);
    EXPECT_EQ(back.ending, "finish");
}

TEST(ReplayFileTest, AnInputOffsetOutsideTheRangeIsRefused) {
    // One step past either end is refused, while -1000 itself is accepted below, so the limit is
    // inclusive there.
    for (int32_t offset : {1001, -1001}) {
        Replay r = SampleReplay();
        r.inputOffsetMs = offset;
        EXPECT_THROW(ReplayFile::Decode(ReplayFile::Encode(r)), ReplayError) << offset;
    }
    Replay edge = SampleReplay();
    edge.inputOffsetMs = -1000;
    EXPECT_EQ(ReplayFile::Decode(ReplayFile::Encode(edge)).inputOffsetMs, -1000);
}

struct BadFile {
    const char* name;
    void (*spoil)(Bytes&);
    const char* message;
};

class ReplayFileRefusalTest : public ::testing::TestWithParam<BadFile> {};

TEST_P(ReplayFileRefusalTest, IsRefusedWithItsReason) {
    // Every case spoils its own fresh encoding, so the edits cannot affect one another.
    Bytes bytes = ReplayFile::Encode(SampleReplay());
    GetParam().spoil(bytes);
    try {
        ReplayFile::Decode(bytes);
        FAIL() << "accepted";
    } catch (const ReplayError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

// The cases also pin the order of the checks in Decode. Cut, extended and wrong-format files keep
// a stale digest yet must be refused for their own reason, so those checks come before the
// checksum. FlippedBit leaves size and head alone and therefore reaches the checksum.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ReplayFileRefusalTest,
    ::testing::Values(BadFile{"Empty", [](Bytes& b) { b.clear(); }, "not a replay file"},
                      BadFile{"OtherMagic", [](Bytes& b) { b[0] = 'X'; }, "not a replay file"},
                      BadFile{"HeadOnly", [](Bytes& b) { b.resize(9); }, "truncated"},
                      BadFile{"CutInTheBody", [](Bytes& b) { b.resize(b.size() / 2); }, "truncated"},
                      BadFile{"CutInTheChecksum", [](Bytes& b) { b.pop_back(); }, "truncated"},
                      BadFile{"TrailingBytes", [](Bytes& b) { b.push_back(0); }, "after its end"},
                      BadFile{"FlippedBit", [](Bytes& b) { b[b.size() / 2] ^= 0x04; }, "checksum"},
                      BadFile{"OtherFormatVersion", [](Bytes& b) { b[4] = 9; }, "format version 9"},
                      BadFile{"OtherRulesVersion",
                              [](Bytes& b) {
                                  // Without the reseal, the checksum would answer before the rules
                                  // version is looked at. The cast may wrap round, but the byte
                                  // still differs from the current one.
                                  b[6] = static_cast<uint8_t>(Korvo::Game::kRulesVersion + 1);
                                  Reseal(b);
                              },
                              "rules version"},
                      BadFile{"HugeEventCount",
                              [](Bytes& b) {
                                  // The body length field claims the whole file; the event count is a lie
                                  // that must not be allocated for.
                                  Replay r = SampleReplay();
                                  // Without events the count is a single zero byte, which the
                                  // search below can recognise.
                                  r.events.clear();
                                  b = ReplayFile::Encode(r);
                                  // Find the zero event count: it directly follows the frames field, whose
                                  // value (400) is unique in the file.
                                  for (size_t i = 12; i + 5 < b.size(); ++i)
                                      if (b[i] == 0x90 && b[i + 1] == 0x01 && b[i + 2] == 0 && b[i + 3] == 0 &&
                                          b[i + 4] == 0) {
                                          b[i + 4] = 0xFF;
                                          // The count grows from one byte to three, which
                                          // lengthens the body by two. The loop stops here, since
                                          // the insertion has shifted the bytes behind it.
                                          b.insert(b.begin() + static_cast<std::ptrdiff_t>(i + 5), {0xFF, 0x7F});
                                          break;
                                      }
                                  // The length has to include the inserted bytes, or the file
                                  // would be refused for bytes after its end before the event
                                  // count is read.
                                  const uint32_t body = static_cast<uint32_t>(b.size() - 12 - 16);
                                  for (int k = 0; k < 4; ++k)
                                      b[8 + k] = static_cast<uint8_t>(body >> (8 * k));
                                  Reseal(b);
                              },
                              "finger events"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReplayFileTest, AFileLargerThanTheCapIsRefusedUnread) {
    Bytes bytes(ReplayFile::kMaxFileBytes + 1, 0);
    EXPECT_THROW(ReplayFile::Decode(bytes), ReplayError);
}

struct Impossible {
    const char* name;
    void (*spoil)(Replay&);
    const char* message;
};

class ReplayChecksTest : public ::testing::TestWithParam<Impossible> {};

// A plain TEST takes no parameter and runs once as ReplayChecksTest, apart from the spoiled plays,
// which run under the Kinds prefix.
TEST(ReplayChecksTest, AnHonestReplayIsPossible) {
    EXPECT_EQ(ReplayChecks::FindImpossible(SampleReplay(), 5000.0), std::nullopt);
}

TEST_P(ReplayChecksTest, IsFound) {
    Replay r = SampleReplay();
    GetParam().spoil(r);
    const auto why = ReplayChecks::FindImpossible(r, 5000.0);
    // Stops the test here when nothing was found, because the next line dereferences the answer.
    ASSERT_TRUE(why.has_value());
    EXPECT_NE(why->find(GetParam().message), std::string::npos) << *why;
}

// Each case breaks one rule against the sample. Frame 400 is one too far, since 400 frames run
// from 0 to 399. Finger 1 is down from 10 to 390, so a second press at 300 finds it already down.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ReplayChecksTest,
    ::testing::Values(Impossible{"ElevenFingers",
                                 [](Replay& r) {
                                     // Starts from no fingers, so ten presses are allowed and the
                                     // eleventh is the one found.
                                     r.events.clear();
                                     for (uint32_t f = 1; f <= 11; ++f)
                                         r.events.push_back({5, FingerEventKind::Down, f, 1, 1});
                                 },
                                 "more than 10 fingers"},
                      Impossible{"OutOfOrder", [](Replay& r) { r.events[1].frame = 5; }, "comes before"},
                      Impossible{"AfterTheLastFrame", [](Replay& r) { r.events.back().frame = 400; }, "last frame"},
                      Impossible{"OutsideTheSong",
                                 [](Replay& r) {
                                     // Raised together with the event, so that 999999 passes the
                                     // last-frame check and fails on the song's length.
                                     r.frames = 1000000;
                                     r.events.back().frame = 999999;
                                 },
                                 "outside the song"},
                      Impossible{"LiftedTwice",
                                 [](Replay& r) {
                                     // Finger 1 was lifted at 390. Frame 395 is later than that
                                     // and still below 400, so order and range hold and only the
                                     // second lift is wrong.
                                     r.events.push_back({395, FingerEventKind::Up, 1, 1, 1});
                                 },
                                 "not down"},
                      Impossible{"DownTwice", [](Replay& r) { r.events[2].finger = 1; }, "already down"},
                      Impossible{"OffTheScreen", [](Replay& r) { r.events[0].x = -3; }, "off the screen"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace Korvo::Replay

/*
 * Checks how a play is asked for on the command line, from the argument list to the exit status.
 * Both parsers hand back a result that tests false when the input is refused, and put the reason
 * into an error string given by the caller. RunPlayCommand takes the same kind of argument list
 * and writes to two streams passed in, so results and messages can be checked apart. The failing
 * commands must be turned down before they print any result, while the successful ones are judged
 * by the JSON they print.
 */
#include <gtest/gtest.h>

#include <sstream>

#include <nlohmann/json.hpp>

#include "app/play/PlayCommand.h"
#include "app/play/PlayInputs.h"
#include "app/play/PlayOptions.h"
#include "PlayTestSupport.h"

namespace Quorlin::Play {
namespace {

TEST(PlayOptionsTest, DefaultsAndEveryOption) {
    std::string error;
    // A beatmap and --headless are enough; the values checked below are what the options left out
    // fall back to.
    auto o = ParsePlayOptions({"--headless", "--beatmap", "b.json"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->sid, "headless");
    EXPECT_EQ(o->aid, "headless");
    EXPECT_EQ(o->hp, 100);
    EXPECT_EQ(o->fps, 60.0);
    EXPECT_EQ(o->ads, PlayOptions::Ads::None);
    EXPECT_EQ(o->revive, PlayOptions::Revive::Decline);
    EXPECT_EQ(o->input, PlayOptions::Input::None);

    o = ParsePlayOptions({"--headless", "--beatmap", "b", "--music", "m.mp3", "--hp", "7", "--sid", "s", "--aid", "a",
                          "--fps", "120", "--inputs", "i", "--ads", "fill", "--revive", "accept", "--json"},
                         error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->hp, 7);
    EXPECT_EQ(o->fps, 120.0);
    // --inputs sets two fields at once: the kind of input and the path to read it from.
    EXPECT_EQ(o->input, PlayOptions::Input::File);
    EXPECT_EQ(o->inputsPath, "i");
    EXPECT_EQ(o->ads, PlayOptions::Ads::Fill);
    EXPECT_EQ(o->revive, PlayOptions::Revive::Accept);
    EXPECT_TRUE(o->json);
    // One argument list carries one --ads value, so "fail" needs a parse of its own beside "fill"
    // and the default.
    o = ParsePlayOptions({"--headless", "--beatmap", "b", "--ads", "fail"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->ads, PlayOptions::Ads::Fail);
}

TEST(PlayOptionsTest, WithoutHeadlessThePlayIsInTheWindow) {
    std::string error;
    auto o = ParsePlayOptions({"--beatmap", "b.json"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_FALSE(o->headless);
    // The option itself refuses 0, so -1 lies outside the values it takes and marks a frame count
    // that was not given. The negative pause time below works the same way, as --pause-at -1 is
    // refused.
    EXPECT_EQ(o->frames, -1);
    EXPECT_LT(o->pauseAtMs, 0);
    EXPECT_FALSE(o->software);

    // --tutorial takes the place of --beatmap as the choice of stage, and without --headless the
    // window options are accepted together.
    o = ParsePlayOptions({"--tutorial", "--autoplay", "--frames", "300", "--screenshot", "s.png", "--software",
                          "--pause-at", "4500.5"},
                         error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->tutorial);
    EXPECT_EQ(o->frames, 300);
    EXPECT_EQ(o->screenshot, "s.png");
    EXPECT_TRUE(o->software);
    EXPECT_DOUBLE_EQ(o->pauseAtMs, 4500.5);
}

TEST(PlayOptionsTest, BadArgumentsAreRefused) {
    // Each list breaks a rule while the rest of it stays plausible. "1x" shows that a number must
    // use up its whole text, and "nan" that a value which reads as a floating-point number can
    // still be no frame rate.
    const std::vector<std::vector<std::string>> cases = {
        {},                                                  // no beatmap
        {"--headless"},                                      // no beatmap
        {"--tutorial", "--beatmap", "b"},                    // two stages
        {"--headless", "--beatmap", "b", "--frames", "5"},   // window only
        {"--headless", "--beatmap", "b", "--screenshot", "s.png"},
        {"--headless", "--beatmap", "b", "--software"},
        {"--headless", "--beatmap", "b", "--pause-at", "100"},
        {"--beatmap", "b", "--frames", "0"},
        {"--beatmap", "b", "--pause-at", "-1"},
        {"--beatmap", "b", "--screenshot"},
        {"--headless", "--beatmap"},                         // missing value
        {"--headless", "--beatmap", "b", "--hp", "0"},
        {"--headless", "--beatmap", "b", "--hp", "1x"},
        {"--headless", "--beatmap", "b", "--fps", "0"},
        {"--headless", "--beatmap", "b", "--fps", "nan"},
        {"--headless", "--beatmap", "b", "--ads", "some"},
        {"--headless", "--beatmap", "b", "--revive", "maybe"},
        {"--headless", "--beatmap", "b", "--autoplay", "--inputs", "i"},
        {"--headless", "--beatmap", "b", "--frobnicate"},
    };
    for (const auto& args : cases) {
        // Fresh for each case, so a message left by the case before cannot pass for this one's.
        std::string error;
        EXPECT_FALSE(ParsePlayOptions(args, error)) << args.back();
        EXPECT_FALSE(error.empty());
    }
}

TEST(PlayInputsTest, ReadsEventsSkippingBlanksAndComments) {
    std::string error;
    // Five lines give three events: the comment and the blank line are dropped. The others cover a
    // carriage return before the line end, leading spaces, a tab as separator and a last line
    // without a newline.
    const auto events = ParsePlayInputs("# warm up\n\n1000 down 0\r\n  1000.5\tup 0\n2000 down 3", error);
    ASSERT_TRUE(events) << error;
    ASSERT_EQ(events->size(), 3u);
    EXPECT_EQ((*events)[1].ms, 1000.5);
    EXPECT_FALSE((*events)[1].down);
    EXPECT_EQ((*events)[2].lane, 3);
}

TEST(PlayInputsTest, MalformedLineNamesItsNumber) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1000 down 4", "line 1: "},       {"1000 press 1", "line 1: "},   {"# c\nabc down 1", "line 2: "},
        {"1000 down", "line 1: "},         {"1000 down 1 2", "line 1: "},  {"\n\n1e999 up 0", "line 3: "},
        {"1000 down -1", "line 1: "},
    };
    for (const auto& [text, prefix] : cases) {
        std::string error;
        EXPECT_FALSE(ParsePlayInputs(text, error)) << text;
        // With a start position of 0, rfind can match only at the very beginning, so this tests
        // for a prefix.
        EXPECT_EQ(error.rfind(prefix, 0), 0u) << text << " -> " << error;
    }
}

TEST(PlayCommandTest, ErrorsExitWithStatusTwoAndPlayNothing) {
    Testing::TempFiles files;
    const auto beatmap = files.Write("b.json", Testing::kSmallBeatmap);
    const auto broken = files.Write("broken.json", "{\"actions\": [ {\"ts\": \"soon\"} ]}");
    // The first line is valid and the second is not: one bad line refuses the whole file, and
    // nothing is played from the good part.
    const auto inputs = files.Write("in.txt", "1000 down 0\n1100 sideways 0\n");
    struct Case {
        std::vector<std::string> args;
        std::string stderrStart;
    };
    // A bad line in the inputs file is reported by its line number at the start of the message;
    // the other failures, from options, files or beatmap, begin with the command's name.
    const std::vector<Case> cases = {
        {{"--headless", "--beatmap", beatmap, "--inputs", inputs}, "line 2: "},
        {{"--headless", "--beatmap", broken}, "quorlin play: "},
        {{"--headless", "--beatmap", beatmap + ".missing"}, "quorlin play: "},
        {{"--headless", "--beatmap", beatmap, "--inputs", inputs + ".missing"}, "quorlin play: "},
        {{"--headless", "--beatmap", beatmap, "--music", beatmap}, "quorlin play: "}, // not an MP3
        {{"--headless", "--beatmap", beatmap, "--frames", "5"}, "quorlin play: "}, // window only
        {{"--tutorial", "--beatmap", beatmap}, "quorlin play: "},
    };
    for (const auto& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(RunPlayCommand(c.args, QUORLIN_ASSETS_DIR, out, err), 2) << err.str();
        EXPECT_EQ(err.str().rfind(c.stderrStart, 0), 0u) << err.str();
        // Errors go to the error stream alone, so a program reading the output never takes a
        // message for a result.
        EXPECT_TRUE(out.str().empty());
    }
}

TEST(PlayCommandTest, TutorialPlaysTheBuiltInStageWithItsMusic) {
    // The tutorial's own beatmap, music and stage ids come from the assets: autoplay strikes
    // every cell of it, and the stage is booked under the tutorial's sid.
    std::ostringstream out, err;
    ASSERT_EQ(RunPlayCommand({"--headless", "--tutorial", "--autoplay", "--json"}, QUORLIN_ASSETS_DIR, out, err), 0)
        << err.str();
    // Parsing throws unless the output is a single JSON document, so stray text around it would
    // fail the test too.
    const auto doc = nlohmann::json::parse(out.str());
    EXPECT_EQ(doc["ending"], "finish");
    EXPECT_EQ(doc["summary"]["sid"], "beginner_guider");
    // Without this, an empty cell list would pass the loop below with nothing checked.
    EXPECT_GT(doc["cells"].size(), 0u);
    for (const auto& cell : doc["cells"]) EXPECT_EQ(cell["result"], "Perfect") << cell.dump();
}

TEST(PlayCommandTest, JsonOutputCarriesSummaryEndingAndCells) {
    Testing::TempFiles files;
    const auto beatmap = files.Write("b.json", Testing::kSmallBeatmap);
    std::ostringstream out, err;
    ASSERT_EQ(RunPlayCommand({"--headless", "--beatmap", beatmap, "--autoplay", "--json"}, QUORLIN_ASSETS_DIR, out, err),
              0)
        << err.str();
    const auto j = nlohmann::json::parse(out.str());
    EXPECT_EQ(j["ending"], "finish");
    // Four taps and a hold of eight checkpoints plus its head: 13 scoring units, 3 each.
    EXPECT_EQ(j["summary"]["score"], "39");
    // Must stop the test on failure: j is const, and reading index 4 of a shorter const array is
    // undefined in nlohmann::json.
    ASSERT_EQ(j["cells"].size(), 5u);
    EXPECT_EQ(j["cells"][4]["node_id"], 4);
    EXPECT_EQ(j["cells"][4]["result"], "Perfect");
    // The head is not counted among the checkpoints. With the head at 3000 and a checkpoint each
    // 125 ms, the eight run from 3125 to 4000.
    EXPECT_EQ(j["cells"][4]["checkpoints"], 8);
}

} // namespace
} // namespace Quorlin::Play

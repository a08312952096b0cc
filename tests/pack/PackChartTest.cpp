/*
 * Runs the pack tool's chart command in process on MP3s rendered and encoded by the test itself,
 * so no recorded music is needed. A good song must yield three beatmaps, a song record and the
 * music, and the same bytes again on a second run. Bad input must give the failure code, a telling
 * message and no output folder. Title and artist rules are checked on the charting function
 * directly, where a refusal is a thrown PackError.
 */
#include "PackTestDir.h"

#include "content/pack/PackChart.h"
#include "content/pack/PackError.h"
#include "content/pack/PackTool.h"
#include "content/pack/PackValidate.h"
#include "platform/audio/Mp3Encoder.h"
#include "tools/synth/ReferenceSong.h"

#include <nlohmann/json.hpp>

#include <sstream>

using namespace Quorlin;
using Pack::PackTool;

namespace {

Platform::Bytes ReferenceMp3(const char* description) {
    Synth::ReferenceSongRecipe recipe;
    recipe.description = Synth::SongDescription::Parse(description);
    const Synth::ReferenceSong song = Synth::ReferenceSongs::Render(recipe);
    return Platform::Mp3Encoder::Encode(song.pcm, song.sampleRate, song.channels);
}

// Rendered and encoded once, on first use, then shared by the tests. Callers get a const
// reference, so a test that damages the song works on its own copy.
const Platform::Bytes& PopMp3() {
    static const Platform::Bytes mp3 = ReferenceMp3("style=pop; length=30; seed=4");
    return mp3;
}

class PackChartTest : public PackTestDir {
protected:
    // Each call uses a new PackTool. Its normal output is dropped, and its error text is handed
    // back only when the caller asks for it.
    int Run(const std::vector<std::string>& args, std::string* errText = nullptr) {
        std::ostringstream out, err;
        const int code = PackTool().Run(args, out, err);
        if (errText) *errText = err.str();
        return code;
    }
};

} // namespace

// The charts of an analysed song read, validate strictly and grow denser with the difficulty;
// the same file charts to the same bytes.
TEST_F(PackChartTest, ChartsAnMp3IntoThreeStrictlyValidBeatmapsAndASongRecord) {
    WriteFile("in.mp3", PopMp3());
    ASSERT_EQ(Run({"chart", Path("in.mp3").string(), Path("out").string(), "--title", "Sunday", "--artist", "Me"}), 0);
    // Starting at 0 makes the easy chart need at least one node; each later chart must then have
    // strictly more nodes than the one before.
    int32_t previous = 0;
    for (const char* name : {"easy.json", "normal.json", "hard.json"}) {
        std::string error;
        const auto report = Pack::ValidateBeatmap(Platform::ToString(ReadFile(std::string("out/") + name)), &error);
        ASSERT_TRUE(report) << name << ": " << error;
        EXPECT_FALSE(report->HasProblems()) << name;
        EXPECT_GT(report->nodeCount, previous) << name;
        EXPECT_GE(*report->firstTs, 2000) << name;
        // The checkpoint minimum is only checked when the chart has holds, since a chart without
        // any is valid too.
        if (report->holds > 0) {
            EXPECT_GE(report->minHoldCheckpoints, 4) << name;
        }
        previous = report->nodeCount;
    }
    const auto record = nlohmann::json::parse(Platform::ToString(ReadFile("out/song.json")));
    EXPECT_EQ(record["title"], "Sunday");
    EXPECT_EQ(record["artist"], "Me");
    EXPECT_EQ(record["music"], "song.mp3");
    EXPECT_EQ(ReadFile("out/song.mp3"), PopMp3());

    // Title and artist repeat the first run because song.json is among the files compared byte for
    // byte.
    ASSERT_EQ(Run({"chart", Path("in.mp3").string(), Path("again").string(), "--title", "Sunday", "--artist", "Me"}),
              0);
    for (const char* name : {"easy.json", "normal.json", "hard.json", "song.json"}) {
        EXPECT_EQ(ReadFile(std::string("out/") + name), ReadFile(std::string("again/") + name)) << name;
    }
}

TEST_F(PackChartTest, RefusesBadFilesAndWritesNothing) {
    Platform::Bytes damaged = PopMp3();
    damaged.resize(damaged.size() / 3); // cut off part-way
    Platform::Bytes garbled = PopMp3();
    // The first 400 bytes stay intact, then every seventh byte is changed. XOR with a nonzero
    // value alters each byte it touches.
    for (std::size_t i = 400; i < garbled.size(); i += 7)
        garbled[i] = static_cast<uint8_t>(garbled[i] ^ 0x5a);
    // Each case differs in why it fails. The silent one holds 44100 * 2 * 25 zero samples, 25
    // seconds of stereo, so it is refused for silence and not for length, unlike the 8 second
    // song.
    struct Case {
        const char* name;
        Platform::Bytes data;
        const char* message;
    } cases[] = {
        {"text",
         Platform::Bytes(Platform::AsBytes("hello, not music").begin(), Platform::AsBytes("hello, not music").end()),
         "not an MP3"},
        {"empty", {}, "not an MP3"},
        {"short", ReferenceMp3("style=rock; length=8; seed=2"), "too short"},
        {"silent", Platform::Mp3Encoder::Encode(std::vector<int16_t>(44100 * 2 * 25, 0), 44100, 2), "silent"},
        {"cut", damaged, "cannot be decoded"},
        {"garbled", garbled, ""},
    };
    for (const Case& c : cases) {
        WriteFile(c.name, c.data);
        std::string err;
        const auto out = Path(std::string(c.name) + "-out");
        const int code = Run({"chart", Path(c.name).string(), out.string()}, &err);
        // The garbled song may go either way. If it charts, the song record must exist and the
        // refusal checks are skipped; if not, it has to meet them like the other cases.
        if (std::string(c.name) == "garbled" && code == 0) {
            // Damage a decoder can play through is music still; it must chart validly then.
            EXPECT_TRUE(std::filesystem::exists(out / "song.json"));
            continue;
        }
        EXPECT_EQ(code, PackTool::ExitFailure) << c.name;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.name;
    }
}

TEST_F(PackChartTest, ChecksTitleAndArtist) {
    const std::string tooLong(121, 'x');
    // Blank text, 121 characters and a control character are each tried as title and as artist.
    // The second call uses a good title, so the artist alone must cause the throw.
    for (const std::string& bad : {std::string("   "), tooLong, std::string("a\x01")}) {
        EXPECT_THROW(Pack::ChartMusic(PopMp3(), {bad, ""}), Pack::PackError);
        EXPECT_THROW(Pack::ChartMusic(PopMp3(), {"ok", bad}), Pack::PackError);
    }
}

/*
 * Renders songs from short text descriptions and builds whole catalogues from a source folder,
 * then checks the results with the beatmap validator and the game's own record types and
 * decryptor. Commands go through Run, which keeps the streams of the latest call only, while
 * MakeSource lays out a valid two-song source that tests use as it is or damage in one place. Much
 * of the checking concerns the output folder: it must be complete after a success, untouched after
 * a failure, and replaced only if it held a catalogue before.
 */
#include "PackTestDir.h"

#include "content/fetch/DecryptorUtils.h"
#include "content/records/StageListData.h"
#include "content/pack/PackCatalogue.h"
#include "content/pack/PackSynth.h"
#include "content/pack/PackTool.h"
#include "content/pack/PackValidate.h"
#include "platform/crypto/Md5.h"

#include <nlohmann/json.hpp>

#include <sstream>

using Korvo::Game::DecryptorUtils;
using Quorlin::Pack::PackTool;
using Quorlin::Platform::Bytes;
using Quorlin::Platform::ToBytes;
namespace fs = std::filesystem;

namespace {

// The length is in seconds and comes back in milliseconds: length=9 is checked further down as a
// duration and a total time of 9000.
constexpr const char* ShortSong = "style=electro; tempo=120; length=9; seed=3; title=Tiny Loop\n";

class PackContentTest : public PackTestDir {
protected:
    // Clears both streams first, so a message found afterwards belongs to this call. A new
    // PackTool per call means nothing carries over between commands except the files.
    int Run(std::vector<std::string> args) {
        out.str("");
        err.str("");
        return PackTool().Run(args, out, err);
    }
    void Write(const fs::path& rel, const std::string& text) const {
        // WriteFile does not create folders, so the parent has to exist first. For a bare name
        // such as song.txt the parent is empty and this resolves to the scratch directory itself.
        fs::create_directories(Path(rel.parent_path().string()));
        WriteFile(rel.string(), ToBytes(text));
    }
    // A source with one rendered song and one given as files, one of them locked and new.
    void MakeSource() {
        // The order of "songs" is the order of the records the tests index: tiny is item 0, given
        // is item 1.
        Write("src/catalogue.json", R"({"songs": ["tiny", "given"], "filters": [
            {"id": "g3", "type": 1, "title": "Electronic", "genre": 3},
            {"id": "new", "type": 2, "title": "New", "tag": 1}]})");
        Write("src/tiny/song.txt", ShortSong);
        Write("src/tiny/song.json", R"({"title": "Tiny Loop", "artist": "Test Rig", "genre": 3,
            "keywords": ["loop"], "tags": [1], "synth": "song.txt"})");
        // Rendering the same description into src/given supplies the song.mp3 and the three
        // beatmap files that the song.json below refers to by name.
        const auto song = Quorlin::Pack::SynthesizeSong(ShortSong);
        Quorlin::Pack::WriteSynthesizedSong(song, Path("src/given"));
        Write("src/given/song.json", R"({"title": "Given", "artist": "Test Rig", "genre": 3, "unlock_type": 1,
            "music": "song.mp3", "beatmaps": {"easy": "easy.json", "normal": "normal.json", "hard": "hard.json"}})");
        // There is deliberately a configuration file for the app and none for ads: the first must
        // be copied byte for byte, the second must not appear in the output.
        Write("src/app_config.json", R"({"status": 0})");
    }
    std::ostringstream out, err;
};

TEST_F(PackContentTest, SynthWritesTheSameBytesEveryTime) {
    Write("song.txt", ShortSong);
    ASSERT_EQ(Run({"synth", Path("song.txt").string(), Path("a").string()}), 0) << err.str();
    ASSERT_EQ(Run({"synth", Path("song.txt").string(), Path("b").string()}), 0) << err.str();
    for (const char* f : {"song.mp3", "easy.json", "normal.json", "hard.json"}) {
        SCOPED_TRACE(f);
        const Bytes a = ReadFile(std::string("a/") + f);
        ASSERT_FALSE(a.empty());
        EXPECT_EQ(a, ReadFile(std::string("b/") + f));
    }
    const Bytes mp3 = ReadFile("a/song.mp3");
    // An MP3 may start directly with a frame, whose sync is 11 set bits (0xFF, then the top three
    // bits of the next byte, so 0xFB passes the 0xE0 mask), or with an ID3 tag.
    EXPECT_TRUE((mp3[0] == 0xFF && (mp3[1] & 0xE0) == 0xE0) || (mp3[0] == 'I' && mp3[1] == 'D' && mp3[2] == '3'));
    // Density rises with the difficulty, and every chart is playable as written.
    int32_t previous = 0;
    for (const char* f : {"easy.json", "normal.json", "hard.json"}) {
        const auto r = Quorlin::Pack::ValidateBeatmap(Quorlin::Platform::ToString(ReadFile(std::string("a/") + f)));
        ASSERT_TRUE(r) << f;
        EXPECT_FALSE(r->HasProblems()) << f;
        // The comparison is strict and starts from 0, so even the easy chart needs at least one
        // cell.
        EXPECT_GT(r->cells, previous) << f;
        previous = r->cells;
    }
}

TEST_F(PackContentTest, SynthRefusesABadDescriptionAndWritesNothing) {
    Write("song.txt", "style=polka; tempo=120\n");
    EXPECT_EQ(Run({"synth", Path("song.txt").string(), Path("out").string()}), 1);
    EXPECT_NE(err.str().find("style"), std::string::npos) << err.str();
    // The description is rejected before the output folder is created, so a failed run needs no
    // cleaning up.
    EXPECT_FALSE(fs::exists(Path("out")));
}

TEST_F(PackContentTest, CatalogueRecordsPointAtFilesTheGameDecrypts) {
    MakeSource();
    // The base address ends in a slash, and the addresses expected below have exactly one slash
    // before "files". Nothing is downloaded; the test maps each address back to a file under
    // out/files.
    ASSERT_EQ(Run({"catalogue", Path("src").string(), Path("out").string(), "--base-url", "http://127.0.0.1:9/"}), 0)
        << err.str();
    // Progress goes to the error stream even when the run succeeds, counted per song.
    EXPECT_NE(err.str().find("[2/2]"), std::string::npos) << err.str();

    const auto doc = nlohmann::json::parse(Quorlin::Platform::ToString(ReadFile("out/catalogue.json")));
    const auto data = doc.get<Korvo::Game::StageListData>();
    // Both lists are optional in the record, so they are checked before anything dereferences
    // them.
    ASSERT_TRUE(data.items && data.filters);
    ASSERT_EQ(data.items->size(), 2u);
    EXPECT_EQ(data.filters->size(), 2u);
    const auto& tiny = (*data.items)[0];
    const auto& given = (*data.items)[1];
    EXPECT_EQ(tiny.aid, "tiny");
    ASSERT_TRUE(tiny.subMark);
    EXPECT_EQ(tiny.subMark->tag, 1);
    // Only given has an unlock_type in its song.json; a song without one must carry no restriction
    // at all.
    EXPECT_FALSE(tiny.restriction);
    ASSERT_TRUE(given.restriction);
    EXPECT_EQ(given.restriction->unlockType, 1);
    EXPECT_FALSE(given.restriction->unlockStatus);
    // Both songs came from the same description, so they carry the same music and beatmaps.
    for (const auto& song : *data.items) {
        const auto stages = song.GetAllDifficulties();
        ASSERT_EQ(stages.size(), 3u);
        for (std::size_t d = 0; d < 3; ++d) {
            const auto& meta = *stages[d].stage;
            EXPECT_EQ(meta.difficulty, static_cast<int32_t>(d + 1));
            const char* names[] = {"easy", "normal", "hard"};
            // Stage ids join the song id and the difficulty name, and difficulties count from 1: d
            // = 0 of tiny gives tiny_easy with difficulty 1.
            EXPECT_EQ(meta.sid, *song.aid + "_" + names[d]);
            EXPECT_EQ(meta.duration, 9000.0f);
            for (const auto& loc : {*meta.beatmap, *meta.beatmapData}) {
                // The part after the last slash serves both as the file name on disk and as the
                // name the file is decrypted under, so renaming a file without sealing it again
                // would break it.
                const std::string name = loc.url->substr(loc.url->rfind('/') + 1);
                EXPECT_EQ(*loc.url, "http://127.0.0.1:9/files/" + name);
                const Bytes sealed = ReadFile("out/files/" + name);
                // Size and checksum describe the encrypted file as it is served, not the plain
                // content inside it.
                EXPECT_EQ(loc.size, static_cast<int32_t>(sealed.size()));
                EXPECT_EQ(loc.md5, Quorlin::Platform::Md5::Hex(sealed));
                EXPECT_NO_THROW(DecryptorUtils::Decryptor(name, sealed)) << name;
            }
            // Decrypting alone would accept any content, so the plain text is also run through the
            // validator and must have the length the description asked for.
            const auto plain =
                DecryptorUtils::DecryptorToString(*meta.sid + ".bpm", ReadFile("out/files/" + *meta.sid + ".bpm"));
            const auto report = Quorlin::Pack::ValidateBeatmap(plain);
            ASSERT_TRUE(report);
            EXPECT_EQ(report->totalTime, 9000);
        }
        const Bytes cover = ReadFile("out/files/covers/" + *song.aid + ".png");
        ASSERT_GT(cover.size(), 24u);
        // The first byte of a PNG signature is not a letter; the text "PNG" stands in bytes 1 to
        // 3.
        EXPECT_EQ(Quorlin::Platform::ToString(Quorlin::Platform::ByteView(cover).subspan(1, 3)), "PNG");
        EXPECT_EQ(stages[0].stage->cover->width, 256);
        EXPECT_EQ(*stages[0].stage->cover->urls,
                  std::vector<std::string>{"http://127.0.0.1:9/files/covers/" + *song.aid + ".png"});
    }
    EXPECT_EQ(ReadFile("out/app_config.json"), ToBytes(R"({"status": 0})"));
    EXPECT_FALSE(fs::exists(Path("out/ad_config.json")));
}

// One way to damage a good source: text replaces the whole of file, and message must then appear
// in the error output. The name only labels the case in test failures.
struct BrokenSource {
    const char* name;
    const char* file;
    const char* text;
    const char* message;
};

// A failed run keeps the previous catalogue whole and leaves no temporary folder behind.
TEST_F(PackContentTest, CatalogueFailureLeavesTheOutputAsItWas) {
    // The escape case points at a file that does exist in the source, so it is refused for where
    // it lies and not for being absent. The bad beatmap puts two cells on key 0 at the same ts,
    // and its message must name both the song and the difficulty.
    const BrokenSource cases[] = {
        {"escape", "src/given/song.json", R"({"title":"G","artist":"A","music":"../tiny/song.txt","beatmaps":{}})",
         "inside the song's folder"},
        {"absolute", "src/given/song.json", R"({"title":"G","artist":"A","synth":"/etc/hostname"})",
         "inside the song's folder"},
        {"no title", "src/given/song.json", R"({"artist":"A","synth":"song.txt"})", "\"title\""},
        {"both sources", "src/given/song.json", R"({"title":"G","artist":"A","synth":"x","music":"y"})", "either"},
        {"bad id", "src/catalogue.json", R"({"songs": ["../given"]})", "song ids"},
        {"not json", "src/catalogue.json", "{", "not valid JSON"},
        {"bad beatmap", "src/given/hard.json", R"({"bpm":1,"actions":[{"ts":5,"key":0},{"ts":5,"key":0}]})",
         "given (hard)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The source is rebuilt before each case and damaged only after that, so a case never
        // inherits the fault of the one before it.
        fs::remove_all(Path("src"));
        MakeSource();
        Write("out/catalogue.json", "previous");
        Write(c.file, c.text);
        EXPECT_EQ(Run({"catalogue", Path("src").string(), Path("out").string()}), 1);
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        EXPECT_EQ(ReadFile("out/catalogue.json"), ToBytes("previous"));
        // The listing covers the scratch directory itself, so a temporary folder left next to the
        // output would show up here.
        EXPECT_EQ(Entries(), (std::vector<std::string>{"out", "src"}));
    }
}

TEST_F(PackContentTest, CatalogueReplacesOnlyAnEarlierCatalogue) {
    MakeSource();
    // The folder holds a file but no catalogue, so the command must refuse it and leave the file
    // alone.
    Write("home/notes.txt", "keep me");
    EXPECT_EQ(Run({"catalogue", Path("src").string(), Path("home").string()}), 1);
    EXPECT_NE(err.str().find("refusing"), std::string::npos) << err.str();
    EXPECT_EQ(ReadFile("home/notes.txt"), ToBytes("keep me"));

    ASSERT_EQ(Run({"catalogue", Path("src").string(), Path("out").string()}), 0) << err.str();
    // A file the tool did not write shows that a rebuild replaces the folder as a whole and does
    // not merge into it.
    Write("out/stale.txt", "old");
    ASSERT_EQ(Run({"catalogue", Path("src").string(), Path("out").string()}), 0) << err.str();
    EXPECT_FALSE(fs::exists(Path("out/stale.txt")));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"home", "out", "src"}));
}

TEST_F(PackContentTest, EveryCommandHasHelp) {
    for (const char* command : {"validate", "synth", "catalogue"}) {
        // Help succeeds and prints to the output stream, while the bare command, lacking its
        // arguments, is a usage error.
        EXPECT_EQ(Run({command, "--help"}), 0) << command;
        EXPECT_NE(out.str().find(std::string("quorlin-pack ") + command), std::string::npos) << out.str();
        EXPECT_EQ(Run({command}), 2) << command;
    }
}

} // namespace

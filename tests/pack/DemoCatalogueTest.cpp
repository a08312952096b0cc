// Checks the demo catalogue the release build makes from assets/demo.
#include <gtest/gtest.h>

#include "content/fetch/DecryptorUtils.h"
#include "content/records/StageListData.h"
#include "content/pack/PackValidate.h"
#include "platform/crypto/Md5.h"
#include "playroom/rules/StageJsonParser.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;
using Korvo::Game::DecryptorUtils;

namespace {

#ifdef QUORLIN_DEMO_CATALOGUE_DIR
const fs::path Dir = QUORLIN_DEMO_CATALOGUE_DIR;
#else
// With no catalogue folder defined the path stays empty, and the test's first check turns that
// into a skip.
const fs::path Dir;
#endif

// A file that cannot be opened reads as an empty vector, not as an error, so a missing file shows
// up in the size and checksum comparisons of the caller.
std::vector<uint8_t> Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DemoCatalogueTest, EveryStageIsComplete) {
    if (Dir.empty() || !fs::exists(Dir / "catalogue.json")) GTEST_SKIP() << "no demo catalogue in this build";
    const auto bytes = Read(Dir / "catalogue.json");
    const auto data = nlohmann::json::parse(bytes.begin(), bytes.end()).get<Korvo::Game::StageListData>();
    ASSERT_TRUE(data.items && data.filters);
    EXPECT_GE(data.items->size(), 8u);

    int locked = 0, tagged = 0;
    // Genres are gathered from the songs and from the filters separately, so the two sets can be
    // compared once all songs have been walked.
    std::set<int32_t> genres, genreFilters, tagFilters;
    for (const auto& f : *data.filters) {
        if (f.CurrentFilterType() == Korvo::Game::FilterModel::FilterType::Genre) genreFilters.insert(f.genre);
        if (f.CurrentFilterType() == Korvo::Game::FilterModel::FilterType::Tag) tagFilters.insert(f.tag);
    }
    for (const auto& song : *data.items) {
        SCOPED_TRACE(song.aid.value_or("?"));
        genres.insert(song.genre);
        // Counts a song only when its restriction has unlockType 1 and its unlockStatus is not
        // set; a song without a restriction is not counted.
        if (song.restriction && song.restriction->unlockType == 1 && !song.restriction->unlockStatus) locked++;
        if (song.subMark && song.subMark->tag == 1) tagged++;
        const auto stages = song.GetAllDifficulties();
        ASSERT_EQ(stages.size(), 3u);
        for (std::size_t d = 0; d < stages.size(); ++d) {
            const auto& meta = *stages[d].stage;
            SCOPED_TRACE(meta.sid.value_or("?"));
            // Difficulties count from 1 in list order: the stage at index 0 must say 1, the one at
            // index 2 must say 3.
            EXPECT_EQ(meta.difficulty, static_cast<int32_t>(d + 1));
            EXPECT_GE(meta.duration, 60000.0f);
            EXPECT_LE(meta.duration, 120000.0f);
            for (const auto& loc : {*meta.beatmap, *meta.beatmapData}) {
                // The file name is what follows the last slash of the URL. It finds the file under
                // files/ and is also passed to the decryptor, so a stored file must keep the name
                // its URL ends in.
                const std::string name = loc.url->substr(loc.url->rfind('/') + 1);
                const auto sealed = Read(Dir / "files" / name);
                // Size and MD5 describe the file as stored, before decryption, so they are
                // compared with the sealed bytes and not with the plain text.
                EXPECT_EQ(loc.size, static_cast<int32_t>(sealed.size()));
                EXPECT_EQ(loc.md5, Quorlin::Platform::Md5::Hex(sealed));
                EXPECT_FALSE(DecryptorUtils::Decryptor(name, sealed).empty());
            }
            const std::string name = meta.beatmap->url->substr(meta.beatmap->url->rfind('/') + 1);
            const std::string plain = DecryptorUtils::DecryptorToString(name, Read(Dir / "files" / name));
            // The decrypted beatmap has to satisfy two readers: the game's own parser, and the
            // pack validator, which also reports lane overlaps and other problems.
            EXPECT_TRUE(Korvo::Game::StageJsonParser::ParseFromJsonString(plain));
            const auto report = Quorlin::Pack::ValidateBeatmap(plain);
            ASSERT_TRUE(report);
            EXPECT_TRUE(report->laneOverlaps.empty());
            EXPECT_FALSE(report->HasProblems());
            EXPECT_GT(report->cells, 0);
        }
        EXPECT_TRUE(fs::exists(Dir / "files" / "covers" / (*song.aid + ".png")));
    }
    EXPECT_EQ(locked, 2);
    EXPECT_EQ(tagged, 1);
    EXPECT_GE(genres.size(), 5u);
    // Equality works both ways: a genre filter that no song matches fails, and so does a song
    // whose genre has no filter.
    EXPECT_EQ(genreFilters, genres);
    EXPECT_EQ(tagFilters, std::set<int32_t>{1});
}

} // namespace

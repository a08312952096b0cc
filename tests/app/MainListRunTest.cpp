// The main list in the real program's window (SDL's dummy drivers, the software renderer): a
// start after the guide shows the catalogue's songs, the run stops there cleanly and its frame
// is saved as a picture, in English and in Japanese.
#include <filesystem>

#include "AppTestSupport.h"

namespace QuorlinAppTest {
namespace {

using MainListRunTest = DemoCatalogueAppTest;

TEST_F(MainListRunTest, AStartAfterTheGuideShowsTheSongsAndEndsCleanly) {
    const struct { const char* lang; } cases[] = {{"en_US.UTF-8"}, {"ja_JP.UTF-8"}};
    for (const auto& c : cases) {
        // A player who has seen the guide: the start opens on the main list.
        const std::string data = SeenGuide(std::string("window-") + c.lang);
        const std::map<std::string, std::optional<std::string>> env = {
            {"LC_ALL", c.lang}, {"LC_MESSAGES", std::nullopt}, {"LANG", c.lang}};

        const std::string picture = (root / (std::string("songs-") + c.lang + ".png")).string();
        const ProgramResult r =
            Run({"--start", "--software", "--data-dir", data, "--quit-at", "songs", "--screenshot", picture}, env);
        EXPECT_TRUE(r.exited) << r.Describe();
        EXPECT_EQ(r.status, 0) << r.Describe();
        EXPECT_FALSE(HasSanitizerReport(r.err)) << r.Describe();
        ASSERT_TRUE(std::filesystem::exists(picture)) << r.Describe();
        EXPECT_EQ(PictureKind(picture), "PNG") << c.lang;
    }
}

} // namespace
} // namespace QuorlinAppTest

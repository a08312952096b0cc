// The search bar in the real program: the window's main list opens it with a typed text, the run
// stops once the field is in place, and its frame is saved as a picture; in English and in
// Japanese (the system's language), with a text that finds a song and one that finds none.
#include <filesystem>

#include "AppTestSupport.h"

namespace QuorlinAppTest {
namespace {

class SearchRunTest : public AppTest {};

struct SearchRun {
    const char* name;
    const char* text;
    const char* lang;
};

TEST_F(SearchRunTest, TheMainListSearchesInTheWindowAndTheRunEndsCleanly) {
    const std::string data = DataDir("window");
    // The first start plays the guide; the next ones go to the main list.
    const ProgramResult guide = Run({"--start", "--software", "--data-dir", data, "--quit-at", "loading"});
    ASSERT_TRUE(guide.exited && guide.status == 0) << guide.Describe();

    for (const SearchRun& run :
         {SearchRun{"en-found", "sunlit", "en_US.UTF-8"}, SearchRun{"ja-none", "ないきょく", "ja_JP.UTF-8"}}) {
        SCOPED_TRACE(run.name);
        const std::string picture = (root / (std::string(run.name) + ".png")).string();
        const ProgramResult r = Run({"--start", "--software", "--search", run.text, "--data-dir", data, "--quit-at",
                                     "search", "--screenshot", picture},
                                    {{"LC_ALL", run.lang}, {"LANG", run.lang}});
        EXPECT_TRUE(r.exited) << r.Describe();
        EXPECT_EQ(r.status, 0) << r.Describe();
        EXPECT_FALSE(HasSanitizerReport(r.err)) << r.Describe();
        ASSERT_TRUE(std::filesystem::exists(picture)) << r.Describe();
        EXPECT_EQ(PictureKind(picture), "PNG");
    }
}

TEST_F(SearchRunTest, TheSearchSwitchIsOnlyForTheWindowAndWantsAText) {
    const ProgramResult headless = Run({"--headless", "--autoplay", "--search", "x", "--data-dir", DataDir("h")});
    EXPECT_TRUE(headless.exited) << headless.Describe();
    EXPECT_EQ(headless.status, 2) << headless.Describe();
    const ProgramResult empty = Run({"--start", "--software", "--search", "", "--data-dir", DataDir("e")});
    EXPECT_TRUE(empty.exited) << empty.Describe();
    EXPECT_EQ(empty.status, 2) << empty.Describe();
}

} // namespace
} // namespace QuorlinAppTest

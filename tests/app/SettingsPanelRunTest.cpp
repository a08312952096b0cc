// The settings panel in the real program: the window's main list opens it, the run stops once
// it shows, and its frame is saved as a picture.
#include <filesystem>
#include <fstream>

#include "AppTestSupport.h"

namespace QuorlinAppTest {
namespace {

class SettingsPanelRunTest : public AppTest {};

TEST_F(SettingsPanelRunTest, TheMainListOpensThePanelInTheWindowAndTheRunEndsCleanly) {
    const std::string data = DataDir("window");
    // The first start plays the guide; the next one goes to the main list.
    const ProgramResult guide = Run({"--start", "--software", "--data-dir", data, "--quit-at", "loading"});
    ASSERT_TRUE(guide.exited && guide.status == 0) << guide.Describe();

    const std::string picture = (root / "settings.png").string();
    const ProgramResult r = Run(
        {"--start", "--software", "--settings", "--data-dir", data, "--quit-at", "settings", "--screenshot", picture});
    EXPECT_TRUE(r.exited) << r.Describe();
    EXPECT_EQ(r.status, 0) << r.Describe();
    EXPECT_FALSE(HasSanitizerReport(r.err)) << r.Describe();
    ASSERT_TRUE(std::filesystem::exists(picture)) << r.Describe();
    char signature[8] = {};
    std::ifstream(picture, std::ios::binary).read(signature, sizeof signature);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
}

TEST_F(SettingsPanelRunTest, TheSettingsSwitchIsOnlyForTheWindow) {
    const ProgramResult r = Run({"--headless", "--autoplay", "--settings", "--data-dir", DataDir("h")});
    EXPECT_TRUE(r.exited) << r.Describe();
    EXPECT_EQ(r.status, 2) << r.Describe();
}

} // namespace
} // namespace QuorlinAppTest

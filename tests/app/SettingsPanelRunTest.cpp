// The settings panel in the real program: the window's main list opens it, the run stops once
// it shows, and its frame is saved as a picture.
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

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
    EXPECT_EQ(PictureKind(picture), "PNG");
}

TEST_F(SettingsPanelRunTest, ThePanelOpensOverHandEditedKeysAndOffsetWithTheBuiltSounds) {
    const std::string data = DataDir("edited");
    const ProgramResult guide = Run({"--start", "--software", "--data-dir", data, "--quit-at", "loading"});
    ASSERT_TRUE(guide.exited && guide.status == 0) << guide.Describe();
    // The settings file as a player might have edited it: odd key names, an offset out of range.
    const auto file = std::filesystem::path(data) / "settings.json";
    ASSERT_TRUE(std::filesystem::exists(file));
    nlohmann::json settings = nlohmann::json::parse(std::ifstream(file));
    auto& values = settings["values"];
    values["keyboard_lane_1"] = {{"string", "a"}};
    values["keyboard_lane_2"] = {{"string", "a"}};
    values["keyboard_lane_3"] = {{"string", "Keypad 4"}};
    values["keyboard_lane_4"] = {{"string", ""}};
    values["audio_output_offset_ms"] = {{"int", 99999}};
    std::ofstream(file) << settings.dump();
    const ProgramResult r = Run({"--start", "--software", "--settings", "--data-dir", data, "--quit-at", "settings"},
                                {{"QUORLIN_LOG", "1"}});
    EXPECT_TRUE(r.exited) << r.Describe();
    EXPECT_EQ(r.status, 0) << r.Describe();
    EXPECT_FALSE(HasSanitizerReport(r.err)) << r.Describe();
    EXPECT_EQ(r.err.find("BuiltSounds >>"), std::string::npos) << "the game plays the build's sound files\n" << r.err;
}

TEST_F(SettingsPanelRunTest, TheSettingsSwitchIsOnlyForTheWindow) {
    const ProgramResult r = Run({"--headless", "--autoplay", "--settings", "--data-dir", DataDir("h")});
    EXPECT_TRUE(r.exited) << r.Describe();
    EXPECT_EQ(r.status, 2) << r.Describe();
}

} // namespace
} // namespace QuorlinAppTest

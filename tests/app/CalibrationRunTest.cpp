// The calibration panel in the real program: `quorlin calibrate` opens it over the main list,
// a scripted player uses it, and the run ends cleanly; the panel's frame is saved as a picture.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "AppTestSupport.h"

namespace QuorlinAppTest {
namespace {

class CalibrationRunTest : public AppTest {};

TEST_F(CalibrationRunTest, CalibrateOpensThePanelAndAScriptedPlayerUsesIt) {
    const std::string data = DataDir("d");
    const std::string scripts = QUORLIN_SCRIPTS_DIR;
    // The first launch plays the guide; the next one stays on the main list.
    const ProgramResult first =
        Run({"--data-dir", data, "--headless", "--autoplay", "--script", scripts + "/first_launch.script"});
    ASSERT_EQ(first.status, 0) << first.Describe();

    std::ifstream in(scripts + "/calibration.script");
    std::stringstream text;
    text << in.rdbuf();
    std::string script = text.str();
    const std::string picture = (root / "calibration.png").string();
    script.replace(script.find("calibration.png"), std::string("calibration.png").size(), picture);
    const auto path = root / "calibration.script";
    std::ofstream(path, std::ios::binary) << script;

    const ProgramResult r = Run({"calibrate", "--data-dir", data, "--headless", "--script", path.string()});
    EXPECT_TRUE(r.exited) << r.Describe();
    EXPECT_EQ(r.status, 0) << r.Describe();
    EXPECT_FALSE(HasSanitizerReport(r.err)) << r.Describe();
    ASSERT_TRUE(std::filesystem::exists(picture)) << r.Describe();
    EXPECT_EQ(PictureKind(picture), "PNG");
}

} // namespace
} // namespace QuorlinAppTest

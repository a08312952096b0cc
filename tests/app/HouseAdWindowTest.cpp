// The revive's house advertisement in the window (SDL's dummy drivers, software renderer): the
// offer's continue plays the ad as a full-screen card over the play room, and the run ends
// cleanly with the card on screen.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "AppTestSupport.h"

namespace QuorlinAppTest {
namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class HouseAdWindowTest : public AppTest {};

TEST_F(HouseAdWindowTest, TheReviveOfferPlaysTheCardOverThePlayRoom) {
    const std::string beatmap = Asset("Data/defbpm_en.json");
    const std::string music = Asset("Data/defbpmd_en.bytes");
    std::filesystem::create_directories(DataDir("shots"));
    const std::string withAd = DataDir("shots") + "/ad.png";
    const std::string withoutAd = DataDir("shots") + "/offer.png";
    auto run = [&](const std::string& revive, const std::string& shot) {
        return Run({"play", "--beatmap", beatmap, "--music", music, "--hp", "1", "--ads", "fill", "--revive", revive,
                    "--software", "--frames", "2300", "--screenshot", shot},
                   {{"QUORLIN_LOG", std::string("1")}});
    };
    const ProgramResult accepted = run("accept", withAd);
    const ProgramResult declined = run("decline", withoutAd);
    for (const auto* r : {&accepted, &declined}) {
        EXPECT_TRUE(r->exited) << r->Describe();
        EXPECT_EQ(r->status, 0) << r->Describe();
        EXPECT_FALSE(HasSanitizerReport(r->err)) << r->Describe();
    }
    // The ad was shown (its impression is in the event log) and drawn: the two pictures differ.
    EXPECT_NE(accepted.err.find("rewarded_video_impression"), std::string::npos) << accepted.Describe();
    EXPECT_EQ(declined.err.find("rewarded_video_impression"), std::string::npos) << declined.Describe();
    const std::string a = ReadAll(withAd);
    const std::string b = ReadAll(withoutAd);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_NE(a, b);
}

} // namespace
} // namespace QuorlinAppTest

// The revive's house advertisement in the window (SDL's dummy drivers, software renderer): with
// --ads the game's own server serves it. The offer's continue plays the served card over the
// play room, its impression and reward are recorded on the server, the play comes back to its
// countdown, and every run ends cleanly.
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

class HouseAdWindowTest : public AppTest {
protected:
    ProgramResult Play(const std::string& data, std::vector<std::string> extra) {
        std::vector<std::string> args = {"play",
                                         "--beatmap",
                                         Asset("Data/defbpm_en.json"),
                                         "--music",
                                         Asset("Data/defbpmd_en.bytes"),
                                         "--hp",
                                         "1",
                                         "--ads",
                                         "fill",
                                         "--software",
                                         "--data-dir",
                                         DataDir(data)};
        args.insert(args.end(), extra.begin(), extra.end());
        return Run(args, {{"QUORLIN_LOG", std::string("1")}});
    }
    static void ExpectClean(const ProgramResult& r) {
        EXPECT_TRUE(r.exited) << r.Describe();
        EXPECT_EQ(r.status, 0) << r.Describe();
        EXPECT_FALSE(HasSanitizerReport(r.err)) << r.Describe();
    }
};

TEST_F(HouseAdWindowTest, TheReviveOfferPlaysAServedCardAndComesBackToTheCountdown) {
    std::filesystem::create_directories(DataDir("shots"));
    const std::string withAd = DataDir("shots") + "/ad.png";
    const std::string offer = DataDir("shots") + "/offer.png";

    // The card, the moment it is on screen.
    const ProgramResult card = Play("card", {"--revive", "accept", "--quit-at", "ad", "--screenshot", withAd});
    // The offer alone (declined: no ad is asked for).
    const ProgramResult declined = Play("offer", {"--revive", "decline", "--quit-at", "revive", "--screenshot", offer});
    for (const auto* r : {&card, &declined})
        ExpectClean(*r);
    EXPECT_NE(card.err.find("POST /house_ads/request 200"), std::string::npos) << card.Describe();
    EXPECT_NE(card.err.find("GET /files/house_ads/"), std::string::npos) << "the picture was downloaded";
    EXPECT_NE(card.err.find("rewarded_video_impression"), std::string::npos) << card.Describe();
    EXPECT_EQ(declined.err.find("rewarded_video_impression"), std::string::npos) << declined.Describe();
    const std::string a = ReadAll(withAd);
    const std::string b = ReadAll(offer);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_NE(a, b);

    // Watched to its end: the reward is granted and recorded, and the play room's countdown
    // starts again after the card closes.
    const ProgramResult watched = Play("watched", {"--revive", "accept", "--frames", "3000"});
    ExpectClean(watched);
    const std::string& log = watched.err;
    const size_t finished = log.find("rewarded_video_finish");
    ASSERT_NE(finished, std::string::npos) << watched.Describe();
    EXPECT_NE(log.find("ShowCountDownStartNode", finished), std::string::npos)
        << "the countdown after the revive: " << watched.Describe();
    EXPECT_NE(log.find("POST /house_ads/impression 200"), std::string::npos) << watched.Describe();
    EXPECT_NE(log.find("POST /house_ads/reward 200"), std::string::npos) << watched.Describe();
}

} // namespace
} // namespace QuorlinAppTest

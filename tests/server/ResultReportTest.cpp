// What the server keeps of a result report: only a report whose integrity value matches, of a
// stage of difficulty 1 to 3 with something to score; and the best score per device and stage,
// which the catalogue gives back as the achievement.
#include "ServerFixture.h"

#include "server/ServerDatabase.h"

using namespace ServerTest;

namespace {

// A report for song "a1" with a full score of 300. The defaults pass the server's checks, so each
// test changes only the field it is about.
Json Play(const std::string& sid, int score, const std::string& clientId, int progress = 80) {
    return {{"client_id", clientId},
            {"sid", sid},
            {"aid", "a1"},
            {"progress", progress},
            {"score", score},
            {"perfect", 10},
            {"great", 0},
            {"good", 0},
            {"miss", 0},
            {"has_full_combo", true},
            {"blood", 100},
            {"full_score", 300}};
}

} // namespace

TEST_F(ServerFixture, AReportWhoseIntegrityValueDoesNotMatchIsRefusedAndNotKept) {
    StartServer();
    const Json honest = Play("s1e", 120, "play-1");
    struct Case {
        const char* name;
        std::function<std::string(Json&)> tamper; // changes the body, returns the target to post to
    };
    const Case cases[] = {
        {"score raised after signing",
         [&](Json& b) {
             // The target is made before the body changes, so "rjm" still covers 120. PostJson
             // then signs "jms" again for the changed body, which leaves the integrity value as
             // the only mismatch. The new score of 299 stays below 300, so the full score rule
             // does not interfere.
             const std::string target = ReportTarget(b);
             b["score"] = 299;
             return target;
         }},
        {"full score changed",
         [&](Json& b) {
             const std::string target = ReportTarget(b);
             // 121 is still above the score of 120, so again only the integrity value can be the
             // reason for the refusal.
             b["full_score"] = 121;
             return target;
         }},
        {"another play's id",
         [&](Json& b) {
             const std::string target = ReportTarget(b);
             b["client_id"] = "play-2";
             return target;
         }},
        {"made for another device",
         [&](Json&) {
             // The request itself is signed for dev-A; only the device inside "rjm" differs.
             const std::string forB = Korvo::Netwrok::ResultIntegrity::Rjm(120, 300, "dev-B", "play-1", "s1e");
             return Signed("/quorlin/result/report", "dev-A", {{"rjm", forB}});
         }},
        {"no rjm", [&](Json&) { return Signed("/quorlin/result/report"); }},
    };
    for (const auto& c : cases) {
        Json body = honest;
        // Must run before PostJson, because it also changes the body that is posted.
        const std::string target = c.tamper(body);
        ExpectFailure(PostJson(target, body), 400, c.name);
    }
    // Checked once after all the cases: none of them may have left a result behind.
    EXPECT_TRUE(server->Database().BestProgress("dev-A").empty());
    // The honest report passes.
    EXPECT_EQ(Data(PostJson(ReportTarget(honest), honest))["achievement"],
              Json({{"top_progress", 80}, {"top_score", 120}}));
}

TEST_F(ServerFixture, ReportsWithNothingToScoreOrAScoreAboveTheFullScoreAreRefused) {
    StartServer();
    // A score of 0 does not exceed a full score of 0, so this case reaches the "nothing to score"
    // rule and not the other one. ReportTarget computes a matching "rjm" for both bodies.
    Json noFullScore = Play("s1e", 0, "p1");
    noFullScore["full_score"] = 0;
    Json overFull = Play("s1e", 301, "p2");
    const Json cases[] = {noFullScore, overFull};
    for (const Json& body : cases)
        ExpectFailure(PostJson(ReportTarget(body), body), 400, body.dump());
    EXPECT_TRUE(server->Database().BestProgress("dev-A").empty());
}

TEST_F(ServerFixture, AReportOfAStageWithoutADifficultyOfOneToThreeIsRefused) {
    Json catalogue = DefaultCatalogue();
    // Item 1 is "a2", whose only stage is "s2n". The catalogue is rewritten before StartServer so
    // that the server loads the changed difficulty.
    catalogue["items"][1]["normal"]["stage"]["difficulty"] = 4;
    WriteText(content / "catalogue.json", catalogue.dump());
    StartServer();
    Json body = Play("s2n", 100, "p1");
    // Play() always names "a1"; with the song corrected, the difficulty is what remains to refuse.
    body["aid"] = "a2";
    ExpectFailure(PostJson(ReportTarget(body), body), 400);
    EXPECT_TRUE(server->Database().BestProgress("dev-A").empty());
}

TEST_F(ServerFixture, TheBestScoreIsKeptPerDeviceAndStageAndReachesTheCatalogue) {
    StartServer();
    // Takes the body by value and adds the replay before signing. The answer already counts the
    // new play although its replay is still pending.
    auto report = [&](Json body, const std::string& udid = "dev-A") {
        body["replay"] = kSomeReplay;
        return Data(PostJson(ReportTarget(body, udid), body))["achievement"];
    };
    EXPECT_EQ(report(Play("s1h", 150, "p1", 90)), Json({{"top_progress", 90}, {"top_score", 150}}));
    // Best score and best progress are each the best of any play, not of one play.
    EXPECT_EQ(report(Play("s1h", 210, "p2", 60)), Json({{"top_progress", 90}, {"top_score", 210}}));
    // 100 points do not beat 210, but progress 95 beats 90, so only one of the two values moves.
    EXPECT_EQ(report(Play("s1h", 100, "p3", 95)), Json({{"top_progress", 95}, {"top_score", 210}}));
    EXPECT_EQ(report(Play("s1e", 40, "p4", 20)), Json({{"top_progress", 20}, {"top_score", 40}}));
    EXPECT_EQ(report(Play("s1h", 5, "q1", 5), "dev-B"), Json({{"top_progress", 5}, {"top_score", 5}}));
    // The fixture configures no working verifier, so all five reports are still pending here. The
    // catalogue checks below run on settled results.
    SettlePendingAsVerified();

    const Json mine = Data(Get(Signed("/quorlin/stage/list", "dev-A")));
    // Song() returns a pointer into the list, so "mine" has to stay a named variable while it is
    // used.
    EXPECT_EQ((*Song(mine, "a1"))["hard"]["achievement"], Json({{"top_progress", 95}, {"top_score", 210}}));
    EXPECT_EQ((*Song(mine, "a1"))["easy"]["achievement"], Json({{"top_progress", 20}, {"top_score", 40}}));
    const Json info = Data(Get(Signed("/quorlin/stage/info", "dev-B", {{"aid", "a1"}})));
    EXPECT_EQ(info["item"]["hard"]["achievement"], Json({{"top_progress", 5}, {"top_score", 5}}));
    // dev-B never played the easy stage: the member is left out, not sent with zeros, and dev-A's
    // result does not show through.
    EXPECT_FALSE(info["item"]["easy"].contains("achievement"));
}

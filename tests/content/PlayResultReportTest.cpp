// The result report of a play as the game builds it, and which plays are reported.
#include "content/local/PlayResultReport.h"
#include "content/hub/BeginnerGuiderHelper.h"

#include <gtest/gtest.h>

using Korvo::Game::PlayResultReport;
using Korvo::Game::ResultSummary;

namespace {

// A complete play that counts as reported: it has a stage id and a full score above zero. Other
// tests change one field at a time from here.
ResultSummary Summary() {
    ResultSummary s;
    s.sid = "s1h";
    s.aid = "a1";
    s.perfect = 30;
    s.great = 5;
    s.good = 2;
    s.miss = 1;
    s.blood = 60;
    s.score = 102;
    s.allCombo = false;
    s.maxScore = 120;
    s.progress = 88;
    return s;
}

} // namespace

TEST(PlayResultReport, TheBodyHasItsKeysInOrderAndRaidsOnlyWithSuggestions) {
    const auto body = PlayResultReport::Body(Summary(), "play-1");
    // Comparing the dumped text checks the key order too, which comparing plain JSON objects would
    // not. It also pins the renamed fields: `allCombo` goes out as "has_full_combo" and `maxScore`
    // as "full_score".
    EXPECT_EQ(body.dump(), R"({"client_id":"play-1","sid":"s1h","aid":"a1","progress":88,"score":102,"perfect":30,)"
                           R"("great":5,"good":2,"miss":1,"has_full_combo":false,"blood":60,"full_score":120})");
    const auto withRaids = PlayResultReport::Body(Summary(), "play-1", {"a7", "a3", "a9"});
    EXPECT_EQ(withRaids["raids"], nlohmann::ordered_json({"a7", "a3", "a9"}));
    EXPECT_EQ(withRaids.items().begin().key(), "client_id");
}

TEST(PlayResultReport, TheReplayGoesAlongAsBase64UnlessItIsTooLargeToSend) {
    const Quorlin::Platform::Bytes replay{0x1f, 0x8b, 0x08, 0x00};
    // Four bytes make one full group of three and one byte over, so the text is eight characters
    // ending in two padding signs.
    EXPECT_EQ(PlayResultReport::Body(Summary(), "play-1", {}, replay)["replay"], "H4sIAA==");
    EXPECT_FALSE(PlayResultReport::Body(Summary(), "play-1").contains("replay"));
    // Base64 writes four characters for every started group of three bytes, so this is the
    // smallest size that goes over the limit. With a limit of 400, 301 bytes would need 101
    // groups, or 404 characters.
    const Quorlin::Platform::Bytes tooLarge(PlayResultReport::kMaxReplayTextBytes / 4 * 3 + 1, 0);
    const auto body = PlayResultReport::Body(Summary(), "play-1", {}, tooLarge);
    EXPECT_FALSE(body.contains("replay")) << "sent without it";
    EXPECT_EQ(body["score"], Summary().score);
}

TEST(PlayResultReport, TheTutorialAndAPlayWithNothingToScoreAreNotReported) {
    struct Case {
        const char* name;
        void (*change)(ResultSummary&);
        bool reported;
    };
    // A score of 0 is still a result and is reported; a full score of 0 means there was nothing to
    // score, and that play is left out.
    const Case cases[] = {
        {"a stage of the catalogue", [](ResultSummary&) {}, true},
        {"a play that scored nothing", [](ResultSummary& s) { s.score = 0; }, true},
        {"the tutorial", [](ResultSummary& s) { s.sid = Korvo::Game::BeginnerGuiderHelper::SID; }, false},
        {"no full score", [](ResultSummary& s) { s.maxScore = 0; }, false},
        {"no stage", [](ResultSummary& s) { s.sid.clear(); }, false},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh summary, so one change cannot carry over into the next.
        ResultSummary s = Summary();
        c.change(s);
        EXPECT_EQ(PlayResultReport::IsReported(s), c.reported) << c.name;
    }
}

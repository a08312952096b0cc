// A new record: a score above the best score of the difficulty from before the play.
#include "content/records/NewRecord.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using Korvo::Game::Achievement;
using Korvo::Game::NewRecord;

TEST(NewRecord, IsAScoreAboveTheBestFromBeforeThePlay) {
    struct Case {
        const char* name;
        std::optional<Achievement> before;
        int score;
        bool shows;
    };
    const Case cases[] = {
        // The full score is the most a play can score; comparing with it never showed a record.
        {"first play of the difficulty", std::nullopt, 300, true},
        {"first play that scored nothing", std::nullopt, 0, false},
        {"an earlier best progress without a score", Achievement{40, 0}, 1, true},
        {"above the best", Achievement{100, 299}, 300, true},
        {"equal to the best", Achievement{100, 300}, 300, false},
        {"below the best", Achievement{100, 300}, 120, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NewRecord::Shows(c.before, c.score), c.shows) << c.name;
}

TEST(NewRecord, APlayRaisesBestProgressAndBestScoreEachOnItsOwn) {
    std::optional<Achievement> best;
    Korvo::Game::ResultSummary s;
    s.progress = 90;
    s.score = 100;
    NewRecord::Raise(best, s);
    EXPECT_EQ(best, (Achievement{90, 100}));
    s.progress = 60;
    s.score = 200;
    NewRecord::Raise(best, s);
    EXPECT_EQ(best, (Achievement{90, 200}));
    // The stored record and the server's answer carry both.
    EXPECT_EQ(nlohmann::json(*best), nlohmann::json::parse(R"({"top_progress": 90, "top_score": 200})"));
    EXPECT_EQ(nlohmann::json::parse(R"({"top_progress": 5, "top_score": 7})").get<Achievement>(), (Achievement{5, 7}));
    EXPECT_EQ(nlohmann::json::parse(R"({"top_progress": 5})").get<Achievement>(), (Achievement{5, 0}));
}

TEST(NewRecord, TheServersBestIsRaisedToTheOneTheDeviceKnowsFieldByField) {
    struct Case {
        const char* name;
        std::optional<Achievement> server, known, merged;
    };
    const Case cases[] = {
        // The play's result still waits for its verification: the server has none yet.
        {"the server has none", std::nullopt, Achievement{100, 489}, Achievement{100, 489}},
        {"the device knows none", Achievement{60, 120}, std::nullopt, Achievement{60, 120}},
        {"neither", std::nullopt, std::nullopt, std::nullopt},
        {"each field its higher", Achievement{90, 100}, Achievement{60, 200}, Achievement{90, 200}},
    };
    for (const auto& c : cases) {
        std::optional<Achievement> best = c.server;
        NewRecord::Raise(best, c.known);
        EXPECT_EQ(best, c.merged) << c.name;
    }
}

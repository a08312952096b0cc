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

TEST(NewRecord, AServerRecordThatLagsBehindTheDeviceLowersNothing) {
    struct Case {
        const char* name;
        std::optional<Achievement> server;
        std::optional<Achievement> device;
        std::optional<Achievement> kept;
    };
    const Case cases[] = {
        {"the device's play is not verified yet", std::nullopt, Achievement{100, 300}, Achievement{100, 300}},
        {"the server's record is higher", Achievement{100, 300}, Achievement{40, 120}, Achievement{100, 300}},
        {"each higher on its own", Achievement{90, 100}, Achievement{60, 200}, Achievement{90, 200}},
        {"neither has one", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        std::optional<Achievement> best = c.server;
        NewRecord::Raise(best, c.device);
        EXPECT_EQ(best, c.kept) << c.name;
    }
}

/*
 * Runs StageInfoFetcher against the fixture's HTTP server and checks the pair it returns, the
 * requested stage and the song that lists it. A test sets stageInfoBody, and stageInfoStatus where
 * it matters, before the fetcher runs, because the server answers from them. Afterwards the
 * server's request log shows what was sent, if anything. An empty pair alone does not tell the
 * reason, so hasError is checked beside it.
 */
#include "content/fetch/StageInfoFetcher.h"

#include "FetchFixture.h"

#include <nlohmann/json.hpp>

namespace Korvo::Game {
namespace {

using QuorlinTest::FetchFixture;

class StageInfoFetcherTest : public FetchFixture {
protected:
    // The requested stage has hp 3, a value that no answer uses (they have 4, 8 and 12), so hp
    // shows whether a stage came from the request or from the server.
    static StageModel Requested(const char* sid = "s-normal") {
        StageModel m;
        m.stage.emplace();
        m.stage->sid = sid;
        m.stage->aid = "a-9";
        m.stage->hp = 3;
        return m;
    }
    static nlohmann::json Stage(const char* sid, int hp) {
        return {{"stage", {{"sid", sid}, {"aid", "a-9"}, {"hp", hp}}}};
    }
    StageInfoFetcher::Result Run(StageInfoFetcher& fetcher) {
        auto task = fetcher.StartAsync();
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(Finish(task));
        return task.Result();
    }
};

TEST_F(StageInfoFetcherTest, TakesTheStageWithTheRequestedSidFromTheFreshSong) {
    const nlohmann::json item = {{"aid", "a-9"},
                                 {"easy", Stage("s-easy", 4)},
                                 {"normal", Stage("s-normal", 8)},
                                 {"hard", Stage("s-hard", 12)}};
    stageInfoBody = nlohmann::json{{"status", 1}, {"data", {{"item", item}}}}.dump();

    // The sid "s-normal" matches the song's normal stage, so hp goes from the requested 3 to 8,
    // both in the result and in the fetcher's own model.
    StageInfoFetcher fetcher(Requested());
    auto [stage, song] = Run(fetcher);
    ASSERT_TRUE(stage && song);
    EXPECT_EQ(stage->stage->hp, 8);
    EXPECT_EQ(fetcher.model, *stage);
    EXPECT_EQ(song->hard->stage->sid, "s-hard");
    EXPECT_FALSE(fetcher.hasError);
    // Read before the second fetcher runs, since that one sends its own request to the same server
    // and the count would no longer be one.
    const auto requests = server->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/quorlin/stage/info");
    ASSERT_EQ(requests[0].params.count("aid"), 1u);
    EXPECT_EQ(requests[0].params.find("aid")->second, "a-9");
    EXPECT_EQ(requests[0].params.count("appname"), 1u) << "the common parameters travel too";

    // A song that no longer lists the stage: the requested stage stays, with the fresh song.
    StageInfoFetcher missing(Requested("s-gone"));
    // The server still answers with the same song, but "s-gone" matches none of its three stages,
    // so the kept stage equals the request, hp 3 included.
    auto [kept, fresh] = Run(missing);
    ASSERT_TRUE(kept && fresh);
    EXPECT_EQ(*kept, Requested("s-gone"));
    EXPECT_EQ(fresh->normal->stage->hp, 8);
}

// Answers that carry no song: (none, none). An HTTP failure sets hasError; an envelope that is
// unreadable or reports a failure does not, and none of them throws.
TEST_F(StageInfoFetcherTest, AnswersWithoutASongYieldNothing) {
    struct Case {
        const char* what;
        int status;
        const char* body;
        bool hasError;
    };
    // The 500 row has a readable envelope, so it is the HTTP status that sets hasError there. The
    // rows with status 200 fail only in the envelope and leave it false.
    const Case cases[] = {
        {"500", 500, R"({"status":1,"data":{}})", true},
        {"404", 404, "", true},
        {"no item", 200, R"({"status":1,"data":{"other":{}}})", false},
        {"failure status", 200, R"({"status":0,"data":{"item":{"aid":"a-9"}}})", false},
        {"not JSON", 200, "<html>", false},
        {"truncated envelope", 200, R"({"status":1,"data":{"item":)", false},
        {"status as text", 200, R"({"status":"1","data":{"item":{}}})", false},
        {"data not an object", 200, R"({"status":1,"data":[1,2]})", false},
        {"item not an object", 200, R"({"status":1,"data":{"item":7}})", false},
    };
    for (const Case& c : cases) {
        stageInfoStatus = c.status;
        stageInfoBody = c.body;
        // A new fetcher for each row keeps hasError from carrying over from the row before.
        StageInfoFetcher fetcher(Requested());
        auto [stage, song] = Run(fetcher);
        EXPECT_FALSE(stage) << c.what;
        EXPECT_FALSE(song) << c.what;
        EXPECT_EQ(fetcher.hasError, c.hasError) << c.what;
    }
}

TEST_F(StageInfoFetcherTest, StageWithoutAidFailsWithoutARequestAndACancelStopsTheRequest) {
    StageModel noAid = Requested();
    noAid.stage->aid.reset();
    StageInfoFetcher fetcher(noAid);
    auto [stage, song] = Run(fetcher);
    EXPECT_FALSE(stage || song);
    EXPECT_TRUE(fetcher.hasError);
    EXPECT_TRUE(server->Requests().empty());

    StageInfoFetcher cancelled(Requested());
    // The cancel comes before the start, so the fetcher has to notice it before it sends anything.
    // The log is still empty from the first fetcher, so one check at the end covers both.
    cancelled.Cancel();
    auto result = Run(cancelled);
    EXPECT_FALSE(result.first || result.second);
    EXPECT_TRUE(cancelled.hasError);
    EXPECT_TRUE(server->Requests().empty());
}

} // namespace
} // namespace Korvo::Game

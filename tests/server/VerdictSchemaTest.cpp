// The verdicts table arrives in an existing database: a file of the version before gets it on
// open, keeps its results, and those results (reported without a replay) do not count for the
// best; a verified one does.
#include "server/ServerDatabase.h"
#include "server/storage/SqliteConnection.h"
#include "server/verify/VerdictStore.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace Quorlin::Server {
namespace {

namespace fs = std::filesystem;

TEST(VerdictSchemaTest, AnOlderFileGetsTheVerdictsAndItsOldResultsDoNotCount) {
    const fs::path dir = fs::temp_directory_path() / ("quorlin-verdict-schema-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "server.db").string();
    ServerDatabase::ResultReport old;
    old.clientId = "before";
    old.sid = "s1h";
    old.aid = "a1";
    old.progress = 90;
    old.score = 200;
    old.fullScore = 300;
    {
        ServerDatabase db(path);
        db.RecordResult("dev-A", old, 1);
    }
    {
        // What the version before verdicts left: no table, user_version 1, and no numbered
        // versions yet.
        SqliteConnection c(path);
        c.Exec("DROP TABLE result_verdicts");
        c.Exec("DROP TABLE schema_version");
        c.Exec("PRAGMA user_version = 1");
    }
    ServerDatabase db(path);
    VerdictStore verdicts(db);
    EXPECT_FALSE(verdicts.OfPlay("dev-A", "before")) << "an old result has no verdict";
    EXPECT_TRUE(db.BestProgress("dev-A").empty());
    EXPECT_EQ(db.BestScore("dev-A", "s1h"), 200) << "the report's answer counts it as before";

    ServerDatabase::ResultReport now = old;
    now.clientId = "after";
    now.progress = 40;
    now.score = 100;
    now.replayBase64 = "AAAA";
    int64_t id = 0;
    db.RecordResult("dev-A", now, 2, &id);
    ASSERT_NE(id, 0);
    EXPECT_EQ(verdicts.OfPlay("dev-A", "after")->status, VerdictStore::kPending);
    EXPECT_EQ(verdicts.Pending(10), std::vector<int64_t>{id});
    verdicts.Decide(id, true, "", 3);
    EXPECT_EQ(db.BestProgress("dev-A"), (std::map<std::string, int32_t>{{"s1h", 40}}));
    // A settled verdict stays as it is.
    verdicts.Decide(id, false, "late", 4);
    EXPECT_EQ(verdicts.OfPlay("dev-A", "after")->status, VerdictStore::kVerified);
    fs::remove_all(dir);
}

} // namespace
} // namespace Quorlin::Server

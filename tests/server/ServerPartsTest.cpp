// The server's pure parts: nesting checks, request bodies and their typed members, the replay
// cache, and the storage's schema migration.
#include "server/ApiEnvelope.h"
#include "server/ServerDatabase.h"
#include "server/auth/ReplayCache.h"
#include "server/body/BodyReader.h"
#include "server/body/RequestBody.h"
#include "platform/core/JsonDepth.h"
#include "server/storage/SqliteConnection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace Quorlin::Server;
using Quorlin::Platform::JsonDepth;
using Json = nlohmann::json;

TEST(JsonDepth, CountsNestingOutsideStringsAndStopsEarly) {
    const std::pair<std::string, std::size_t> cases[] = {
        {"1", 0},
        {"[]", 1},
        {"[[],{}]", 2},
        {R"({"a":{"b":[1]}})", 3},
        {R"(["[[[[", "\"[["])", 1}, // brackets inside strings, escaped quotes
        {"]]]][[", 2},              // malformed text is measured, the parser refuses it
    };
    for (const auto& [text, depth] : cases)
        EXPECT_EQ(JsonDepth::Of(text), depth) << text;
    const std::string deep(1'000'000, '[');
    EXPECT_EQ(JsonDepth::Of(deep, 64), 65u);
}

TEST(RequestBody, ParsesOnlyWithinTheDepthCap) {
    const auto nested = [](std::size_t n) { return std::string(n, '[') + std::string(n, ']'); };
    EXPECT_NO_THROW(RequestBody::Parse(nested(JsonDepth::kMaxDepth)));
    try {
        RequestBody::Parse(nested(100'000));
        FAIL() << "no refusal";
    } catch (const ApiFailure& e) {
        EXPECT_EQ(e.Status(), ApiStatus::Malformed);
    }
    EXPECT_THROW(RequestBody::Parse(R"({"a":)"), ApiFailure);
}

TEST(RequestBody, DecodesTheContentEncodingUnderItsCap) {
    Quorlin::Server::Http::HttpRequest request;
    request.body = R"({"a":1})";
    EXPECT_EQ(RequestBody::Text(request, 100, false), request.body);
    EXPECT_THROW(RequestBody::Text(request, 3, false), ApiFailure) << "plain body over the cap";
    EXPECT_THROW(RequestBody::Text(request, 100, true), ApiFailure) << "the event log must be gzip";
    request.headers.emplace_back("Content-Encoding", "br");
    try {
        RequestBody::Text(request, 100, false);
        FAIL();
    } catch (const ApiFailure& e) {
        EXPECT_EQ(e.Status(), ApiStatus::Unsupported);
    }
}

TEST(BodyReader, StrictMembersKeepTheirRangesAndLengths) {
    const Json body = {{"n", 5}, {"neg", -5}, {"big", 5'000'000'000LL}, {"s", "abc"}, {"f", 1.5}, {"b", true}};
    EXPECT_EQ(BodyReader::Int(body, "n", 0, 0, 100), 5);
    EXPECT_EQ(BodyReader::Int(body, "missing", 7, 0, 100), 7);
    EXPECT_EQ(BodyReader::Int(body, "neg", 0, -10, 10), -5);
    for (const char* key : {"neg", "big", "s", "f"})
        EXPECT_THROW(BodyReader::Int(body, key, 0, 0, 100), ApiFailure) << key;
    EXPECT_EQ(BodyReader::String(body, "s", 3), "abc");
    EXPECT_THROW(BodyReader::String(body, "s", 2), ApiFailure);
    EXPECT_THROW(BodyReader::RequiredString(body, "missing"), ApiFailure);
    EXPECT_TRUE(BodyReader::Bool(body, "b", false));
    // Loose readers never throw: a wrong type or an over-long text is just absent.
    EXPECT_EQ(BodyReader::LooseString(body, "s", 2), std::nullopt);
    EXPECT_EQ(BodyReader::LooseString(body, "n", 10), std::nullopt);
    EXPECT_EQ(BodyReader::LooseInt64(body, "big"), 5'000'000'000LL);
    EXPECT_EQ(BodyReader::LooseBool(body, "n"), std::nullopt);
}

TEST(ReplayCache, AcceptsASaltOncePerDeviceAndNeverForgetsTooEarly) {
    constexpr int64_t kWindow = 1000;
    ReplayCache cache(16 * 2, kWindow); // two entries per shard
    const int64_t now = 10'000;
    EXPECT_TRUE(cache.Admit("dev-A", 1, now, now));
    EXPECT_FALSE(cache.Admit("dev-A", 1, now, now)) << "a replay";
    EXPECT_TRUE(cache.Admit("dev-B", 1, now, now)) << "another device may draw the same salt";
    // Once the time stamp is out of the window the entry may go (freshness refuses it anyway).
    EXPECT_TRUE(cache.Admit("dev-A", 1, now + 2 * kWindow, now + 2 * kWindow));

    // Full: the oldest entries make room, and nothing as old as them is accepted any more.
    ReplayCache tiny(16, kWindow); // one entry per shard
    EXPECT_TRUE(tiny.Admit("dev-C", 1, now, now));
    EXPECT_TRUE(tiny.Admit("dev-C", 2, now + 1, now + 1)); // evicts salt 1
    EXPECT_FALSE(tiny.Admit("dev-C", 1, now, now + 1)) << "an evicted entry cannot be replayed";
    EXPECT_FALSE(tiny.Admit("dev-C", 3, now, now + 1)) << "nor anything as old";
    EXPECT_TRUE(tiny.Admit("dev-C", 4, now + 2, now + 2));
}

namespace {

std::filesystem::path TempDb(const char* name) {
    auto path = std::filesystem::temp_directory_path() /
                ("quorlin-server-parts-" + std::to_string(::getpid()) + "-" + name + ".db");
    std::filesystem::remove(path);
    return path;
}

} // namespace

TEST(ServerDatabaseSchema, MigratesAnOldFileKeepingItsEvents) {
    const auto path = TempDb("migrate");
    {
        // A database as the previous server wrote it: log_id unique across all devices.
        SqliteConnection old(path.string());
        old.Exec("CREATE TABLE event_uploads (id INTEGER PRIMARY KEY, udid TEXT NOT NULL, header TEXT NOT NULL, "
                 "received_ms INTEGER NOT NULL);"
                 "CREATE TABLE events (id INTEGER PRIMARY KEY, upload_id INTEGER NOT NULL REFERENCES event_uploads "
                 "(id), udid TEXT NOT NULL, log_id TEXT UNIQUE, label TEXT, session_id TEXT, is_active INTEGER, "
                 "event TEXT, ts INTEGER, refer TEXT, extra TEXT);"
                 "CREATE INDEX events_by_device ON events (udid, id);"
                 "INSERT INTO event_uploads VALUES (1, 'dev-A', '{}', 5);"
                 "INSERT INTO events (upload_id, udid, log_id, event) VALUES (1, 'dev-A', 'shared', 'old');");
    }
    {
        ServerDatabase db(path.string());
        ASSERT_EQ(db.Events("dev-A").size(), 1u);
        EXPECT_EQ(db.Events("dev-A")[0].event, "old");
        // Now another device's event with the same id is its own.
        ServerDatabase::EventRow row;
        row.logId = "shared";
        row.event = "new";
        EXPECT_EQ(db.StoreEvents("dev-B", "{}", {row}, 10).stored, 1u);
        EXPECT_EQ(db.StoreEvents("dev-A", "{}", {row}, 10).duplicates, 1u);
        // The migrated upload counts towards the device's quota.
        EXPECT_TRUE(db.StoreEvents("dev-A", "{}", {ServerDatabase::EventRow{}}, 10, 1, 100).overQuota);
    }
    // Opening again changes nothing.
    ServerDatabase again(path.string());
    EXPECT_EQ(again.Events("dev-A").size(), 1u);
    EXPECT_EQ(again.Events("dev-B").size(), 1u);
    std::filesystem::remove(path);
}

TEST(ServerDatabaseSchema, EventsPerDeviceAndPeriodAreCapped) {
    ServerDatabase db("");
    std::vector<ServerDatabase::EventRow> three(3);
    EXPECT_EQ(db.StoreEvents("dev-A", "{}", three, 1000, 5, 100).stored, 3u);
    const auto over = db.StoreEvents("dev-A", "{}", three, 1050, 5, 100);
    EXPECT_TRUE(over.overQuota);
    EXPECT_EQ(over.stored, 0u);
    EXPECT_EQ(db.Events("dev-A").size(), 3u) << "nothing of a refused upload is kept";
    EXPECT_EQ(db.StoreEvents("dev-B", "{}", three, 1050, 5, 100).stored, 3u) << "another device's own quota";
    EXPECT_EQ(db.StoreEvents("dev-A", "{}", three, 1200, 5, 100).stored, 3u) << "a new period";
}

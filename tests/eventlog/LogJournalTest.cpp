// The journal on disk: what a kill at any byte leaves, and what damaged or foreign files give.
#include "services/LogJournal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "EventLogFixture.h"

namespace EventLogTest {
namespace {

using Korvo::Game::LogEvent;
using Korvo::Game::LogJournal;

// Checks that replaying a journal file gives back the right events. The tests write records
// through a LogJournal, or as raw text built with EncodeRecord, then call Load and compare ids,
// retry counts, badRecords and tornTail. Many of them load through a fresh LogJournal on the same
// path, so the result comes from the file and not from an object's memory. Raw text lets a test
// cut, flip or mix bytes that the append calls would not produce.
class LogJournalTest : public TempDirTest {};

std::vector<std::string> Ids(const std::vector<LogEvent>& events) {
    std::vector<std::string> out;
    for (const auto& e : events)
        out.push_back(e.logID);
    return out;
}

TEST_F(LogJournalTest, ReplaysAddsRetriesAndAcksAndCompactsToTheSameQueue) {
    LogJournal journal(dir / "j");
    ASSERT_TRUE(journal.AppendEvent(MakeEvent("a")));
    ASSERT_TRUE(journal.AppendEvent(MakeEvent("b")));
    ASSERT_TRUE(journal.AppendEvent(MakeEvent("c")));
    // Retries are records of their own, pairs of id and count, so a failed upload does not rewrite
    // the add record. Replay merges them by id: "a" gets 2 here, the later 1 is ignored, and the
    // result is 2.
    ASSERT_TRUE(journal.AppendRetries({{"a", 2}, {"b", 1}}));
    ASSERT_TRUE(journal.AppendRetries({{"a", 1}})); // an older count never lowers a newer one
    ASSERT_TRUE(journal.AppendAcks({"b"}));
    ASSERT_TRUE(journal.AppendEvent(MakeEvent("b"))); // an acknowledged id never comes back

    auto replay = journal.Load();
    EXPECT_EQ(Ids(replay.events), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(replay.events[0].retryCount, 2);
    EXPECT_EQ(replay.events[0].extra, MakeEvent("a").extra);
    EXPECT_FALSE(replay.tornTail);
    EXPECT_EQ(replay.badRecords, 0u);

    std::deque<LogEvent> queue(replay.events.begin(), replay.events.end());
    ASSERT_TRUE(journal.Compact(queue));
    ASSERT_TRUE(journal.AppendEvent(MakeEvent("d"))); // appends go to the new file
    // Reading through a second object proves that "d" reached the file under the final name. Had
    // the first object kept writing to the file that Compact replaced, "d" would be missing here.
    replay = LogJournal(dir / "j").Load();
    EXPECT_EQ(Ids(replay.events), (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_EQ(replay.events[0].retryCount, 2);
    EXPECT_FALSE(std::filesystem::exists(dir / "j.tmp"));
}

TEST_F(LogJournalTest, AnEventWithoutReferAndExtraLeavesTheirKeysOutAndWritesANullOpenUrl) {
    LogEvent e = MakeEvent("a");
    e.extra.reset();
    // The JSON starts after a prefix of nine characters, which has to be cut off before parsing.
    const auto record = nlohmann::ordered_json::parse(LogJournal::EncodeRecord({{"add", e}}).substr(9));
    const auto& add = record["add"];
    EXPECT_FALSE(add.contains("refer"));
    EXPECT_FALSE(add.contains("extra"));
    ASSERT_TRUE(add.contains("open_url"));
    EXPECT_TRUE(add["open_url"].is_null());
    std::vector<std::string> keys;
    for (auto it = add.begin(); it != add.end(); ++it)
        keys.push_back(it.key());
    // The order matters as well as the names: ordered_json keeps the order of insertion, where
    // plain nlohmann::json would sort the keys.
    EXPECT_EQ(keys, (std::vector<std::string>{"log_id", "ts", "is_active", "event", "label", "open_url", "retry_count",
                                              "session_id"}));
}

TEST_F(LogJournalTest, AKillAtAnyByteOfTheLastRecordLosesThatRecordOnly) {
    LogJournal journal(dir / "full");
    ASSERT_TRUE(journal.AppendEvent(MakeEvent("a")));
    ASSERT_TRUE(journal.AppendEvent(MakeEvent("b")));
    const auto before = std::filesystem::file_size(dir / "full");
    ASSERT_TRUE(journal.AppendEvent(MakeEvent("c")));
    const std::string text = ReadText(dir / "full");
    // The first cut falls exactly on the end of "b", so nothing is torn and tornTail is false. The
    // last cut drops just the final byte of "c", and even then "c" does not count. A torn tail is
    // reported apart from badRecords, which stays 0.
    for (std::size_t cut = before; cut < text.size(); ++cut) {
        WriteText(dir / "cut", text.substr(0, cut));
        const auto replay = LogJournal(dir / "cut").Load();
        EXPECT_EQ(Ids(replay.events), (std::vector<std::string>{"a", "b"})) << "cut at " << cut;
        EXPECT_EQ(replay.tornTail, cut > before) << "cut at " << cut;
        EXPECT_EQ(replay.badRecords, 0u) << "cut at " << cut;
    }
    WriteText(dir / "cut", text);
    EXPECT_EQ(Ids(LogJournal(dir / "cut").Load().events), (std::vector<std::string>{"a", "b", "c"}));
}

// Half of "b" is left at the end without a line end. If "c" were written straight after it, the
// two would share a line and "c" would be lost too. Once "c" is complete the file no longer ends
// in a torn record, so tornTail is false.
TEST_F(LogJournalTest, AnAppendAfterATornRecordStartsOnALineOfItsOwn) {
    const std::string b = LogJournal::EncodeRecord({{"add", MakeEvent("b")}});
    WriteText(dir / "j", LogJournal::EncodeRecord({{"add", MakeEvent("a")}}) + b.substr(0, b.size() / 2));
    LogJournal journal(dir / "j");
    ASSERT_TRUE(journal.AppendEvent(MakeEvent("c")));
    const auto replay = journal.Load();
    EXPECT_EQ(Ids(replay.events), (std::vector<std::string>{"a", "c"}));
    EXPECT_FALSE(replay.tornTail);
}

TEST_F(LogJournalTest, DamagedOrForeignContentCostsOnlyItsOwnRecords) {
    const std::string a = LogJournal::EncodeRecord({{"add", MakeEvent("a")}});
    const std::string b = LogJournal::EncodeRecord({{"add", MakeEvent("b")}});
    std::string flipped = a;
    // Byte 20 lies past the nine-character prefix, inside the JSON. Choosing between 'x' and 'y'
    // makes sure the byte really changes, whatever it was.
    flipped[20] = flipped[20] == 'x' ? 'y' : 'x';
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> ids;
        std::size_t bad;
        bool torn;
    };
    // Position decides how damage is counted: flipped + b gives one bad record and no torn tail,
    // while b + flipped gives a torn tail and no bad record. A member of the wrong type does not
    // make a record bad, but a missing log_id does. The garbage case passes its length of 4
    // because the text starts with a zero byte, which would otherwise end it at once.
    const std::vector<Case> cases = {
        {"empty file", "", {}, 0, false},
        {"not JSON", "hello world\n" + b, {"b"}, 1, false},
        {"a JSON array (the old queue file's shape)", "[{\"log_id\": \"z\"}]\n" + b, {"b"}, 1, false},
        {"a flipped byte", flipped + b, {"b"}, 1, false},
        {"a right checksum over a record of another kind",
         LogJournal::EncodeRecord({{"move", 1}}) + b,
         {"b"},
         1,
         false},
        {"an event without a log_id", LogJournal::EncodeRecord({{"add", {{"event", "x"}}}}) + b, {"b"}, 1, false},
        {"wrong member types keep their defaults",
         LogJournal::EncodeRecord({{"add", {{"log_id", "w"}, {"ts", "soon"}, {"retry_count", "3"}, {"extra", 5}}}}),
         {"w"},
         0,
         false},
        {"a damaged last record is a torn write", b + flipped, {"b"}, 0, true},
        {"binary garbage", std::string("\0\xff\xfe\n", 4) + b, {"b"}, 1, false},
        {"an endless line", std::string(LogJournal::kMaxRecordBytes + 10, 'x') + "\n" + b, {"b"}, 1, false},
    };
    for (const auto& c : cases) {
        WriteText(dir / "j", c.text);
        const auto replay = LogJournal(dir / "j").Load();
        EXPECT_EQ(Ids(replay.events), c.ids) << c.name;
        EXPECT_EQ(replay.badRecords, c.bad) << c.name;
        EXPECT_EQ(replay.tornTail, c.torn) << c.name;
    }
    // The table compares ids alone, so the defaults are checked here. The string "3" is not
    // converted to a number: retryCount stays 0.
    WriteText(dir / "j", LogJournal::EncodeRecord({{"add", {{"log_id", "w"}, {"ts", "soon"}, {"retry_count", "3"}}}}));
    const auto w = LogJournal(dir / "j").Load().events.at(0);
    EXPECT_EQ(w.ts, 0);
    EXPECT_EQ(w.retryCount, 0);
}

// By default nlohmann's dump throws on invalid UTF-8, so one bad label could stop an event from
// being written. The two stray bytes in the label become two replacement characters, and the
// cut-off sequence in the key of extra becomes one, so keys are covered as well as values.
TEST_F(LogJournalTest, TextThatIsNotUtf8IsWrittenAsReplacementCharacters) {
    LogEvent e = MakeEvent("a");
    e.label = std::string("bad\xff\xfe label");
    e.extra = nlohmann::ordered_json{{"k\xc3", std::string("v\x80")}};
    LogJournal journal(dir / "j");
    ASSERT_TRUE(journal.AppendEvent(e));
    const auto replay = journal.Load();
    ASSERT_EQ(replay.events.size(), 1u);
    EXPECT_EQ(replay.events[0].label, "bad\xef\xbf\xbd\xef\xbf\xbd label");
    EXPECT_EQ(replay.events[0].extra->begin().key(), "k\xef\xbf\xbd");
}

} // namespace
} // namespace EventLogTest

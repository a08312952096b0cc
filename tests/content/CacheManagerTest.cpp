/*
 * Exercises the on-disk cache of downloaded content, where an entry is a file named by an MD5 and
 * an extension. Cleaning looks at the free space and at whether the player is new to choose how
 * many files to keep, then deletes those with the oldest access times. The tests steer it through
 * files with set times, the fixture's freeMb in place of the real disk, and the new-user text in
 * the settings store. The rest covers writes that fail half-way, names that must be refused and
 * the new-user flag itself.
 */
#include "content/fetch/CacheManager.h"

#include "FetchFixture.h"
#include "platform/core/Log.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <set>

namespace Korvo::Game {
namespace {

using namespace Quorlin::Platform;
using QuorlinTest::FetchFixture;
namespace fs = std::filesystem;

class CacheManagerTest : public FetchFixture {
protected:
    // Pads the number with zeros to 32 hex digits, so 42 becomes thirty zeros and "2a"; the buffer
    // has one more byte for the terminator.
    static std::string Md5(int i) {
        char buf[33];
        std::snprintf(buf, sizeof buf, "%032x", i);
        return buf;
    }
    // A file whose access time is `age` seconds in the past (larger = less recently used).
    void MakeFile(const std::string& name, int age) {
        const fs::path p = _dir / name;
        WriteFile(p, Bytes(16, 1));
        // The first entry is the access time, the second the modification time. The latter is the
        // same for every file, so a clean-up that sorted by it could not pass. The times are set
        // after the write, which would otherwise change them.
        const struct timespec times[2] = {{1700000000 - age, 0}, {1600000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
    }
    // A set makes the comparison independent of directory order.
    std::set<std::string> Remaining() const {
        auto names = DirectoryListing();
        return {names.begin(), names.end()};
    }
};

// The two thresholds of TryClean(), on real files with set access times: a new player keeps the
// 20 most recently used files while space is plentiful, everyone keeps 2 once it is not. Other
// files in the directory, the decrypted music among them, are never candidates.
TEST_F(CacheManagerTest, TryCleanKeepsTheMostRecentlyUsedFiles) {
    struct Case {
        const char* what;
        int64_t freeMb;
        const char* newUser;
        size_t keptCacheFiles;
    };
    // The limit is inclusive: 1537 still counts as plenty, 1536 already as little. Since 25 files
    // are created, a kept count of 25 means nothing is deleted.
    const Case cases[] = {
        {"established player, plenty of space", 1537, "False", 25},
        {"new player, plenty of space", 1537, "True", 20},
        {"new player, space at the threshold", 1536, "True", 2},
        {"established player, little space", 1500, "False", 2},
    };
    for (const Case& c : cases) {
        for (const auto& e : fs::directory_iterator(_dir))
            fs::remove(e.path());
        // settings.json belongs here because Save writes it below, after the directory has been
        // emptied.
        std::set<std::string> expected = {"korvobpmdtmp", "notes.txt", "settings.json"};
        // Created in shuffled order so directory order cannot stand in for access order.
        for (int i : {7, 3, 24, 0, 11, 19, 1, 15, 22, 5, 9, 13, 17, 2, 21, 4, 6, 8, 10, 12, 14, 16, 18, 20, 23}) {
            // Both extensions take part, and the upper-case one must be recognised too.
            const std::string name = Md5(i) + (i % 2 ? ".bpm" : ".BPMD");
            // The number doubles as the age, so file 0 is the newest. When 20 are kept, 0 to 19
            // stay and 20 to 24 go.
            MakeFile(name, i);
            if (static_cast<size_t>(i) < c.keptCacheFiles) expected.insert(name);
        }
        // Older than every cache file, these two would be the first to go if they were candidates.
        MakeFile("korvobpmdtmp", 1000);
        MakeFile("notes.txt", 1000);
        SettingsStore::Instance().SetString(CacheManager::kNewUserKey, c.newUser);
        SettingsStore::Instance().Save();
        freeMb = c.freeMb;
        CacheManager::TryClean();
        EXPECT_EQ(Remaining(), expected) << c.what;
    }
}

TEST_F(CacheManagerTest, TryCleanLogsItsDecisionAndANegativeLimitMeansNoCleaning) {
    MakeFile(Md5(1) + ".bpm", 1);
    MakeFile(Md5(2) + ".bpm", 2);
    MakeFile(Md5(3) + ".bpm", 3);
    LogCapture log;
    freeMb = 100;
    // With 100 free against a limit of 1536 the last argument applies, and -1 there keeps
    // everything.
    CacheManager::TryClean(1536, 20, -1);
    EXPECT_EQ(Remaining().size(), 3u);
    EXPECT_TRUE(log.Contains(">> CacheManager|TryClean : 1536 |CleanPath : " + _dir.string()));
    // The log text is matched letter by letter, odd spelling included, so rewording it in the code
    // fails here.
    EXPECT_TRUE(log.Contains(">> CacheManager|freeDiskSpacce : 100"));
    EXPECT_TRUE(log.Contains(">> CacheManager|NotNeedClean"));

    log.Clear();
    // One of three files may stay, so two are deleted and the one of age 1 survives.
    CacheManager::TryClean(1536, 20, 1);
    EXPECT_EQ(Remaining(), std::set<std::string>{Md5(1) + ".bpm"});
    EXPECT_TRUE(log.Contains(">> CacheManager|willDeleteFiles.Count : 2"));
    // Oldest first.
    std::vector<std::string> deleted;
    for (const auto& line : log.Lines())
        if (line.find("willDeletePath") != std::string::npos) deleted.push_back(line);
    ASSERT_EQ(deleted.size(), 2u);
    EXPECT_NE(deleted[0].find(Md5(3)), std::string::npos);
    EXPECT_NE(deleted[1].find(Md5(2)), std::string::npos);
}

// Reading an entry marks it used, whatever the mount's access-time policy, so the file just
// played survives the next trim.
TEST_F(CacheManagerTest, ReadingAnEntryMakesItTheMostRecentlyUsed) {
    for (int i = 0; i < 3; ++i)
        MakeFile(Md5(i) + ".bpm", 10 + i);
    // With ages 10, 11 and 12, file 2 is the oldest and would be deleted first; reading it must
    // move it to the front.
    ASSERT_TRUE(CacheManager::Read(Md5(2), "bpm"));
    freeMb = 10;
    CacheManager::TryClean(1536, -1, 1);
    EXPECT_EQ(Remaining(), std::set<std::string>{Md5(2) + ".bpm"});
}

TEST_F(CacheManagerTest, EntriesRoundTripAndAFailedWriteLeavesThePreviousOneWhole) {
    const std::string md5 = Md5(42);
    EXPECT_FALSE(CacheManager::FileExist(md5, "bpm"));
    EXPECT_FALSE(CacheManager::Read(md5, "bpm"));
    const Bytes first(5000, 7);
    CacheManager::Write(md5, "bpm", first);
    EXPECT_EQ(CacheManager::FilePath(md5, "bpm"), _dir.string() + "/" + md5 + ".bpm");
    EXPECT_EQ(CacheManager::Read(md5, "bpm"), first);

    // Stands in for a full disk, reporting failure the way the system's write call does: -1 with
    // errno set.
    CacheManager::SetChunkWriter([](int, const std::uint8_t*, std::size_t) -> long {
        errno = ENOSPC;
        return -1;
    });
    EXPECT_THROW(CacheManager::Write(md5, "bpm", Bytes(9000, 9)), std::system_error);
    // The replacement is shared state, so it is taken out before anything else is written.
    CacheManager::SetChunkWriter({});
    EXPECT_EQ(CacheManager::Read(md5, "bpm"), first);
    // The failed write must not leave a partial or temporary file beside the entry.
    EXPECT_EQ(DirectoryListing(), std::vector<std::string>{md5 + ".bpm"});

    WriteFile(_dir / (md5 + ".bpmd"), {});
    EXPECT_FALSE(CacheManager::Read(md5, "bpmd")) << "an empty file is no entry";
    CacheManager::Delete(md5, "bpm");
    CacheManager::Delete(md5, "bpm"); // a missing entry is fine
    EXPECT_FALSE(CacheManager::FileExist(md5, "bpm"));
}

TEST_F(CacheManagerTest, NamesThatAreNotAPlainMd5AndExtensionAreRefused) {
    // The first name is exactly 32 characters long, 3 for "../" and 29 digits, so a length check
    // alone would let it through. The fourth has the right length too and fails only on its last
    // character.
    const std::pair<std::string, std::string> bad[] = {
        {"../0123456789abcdef0123456789abc", "bpm"}, {"0123456789abcdef0123456789abcdef", "../x"},
        {"0123456789abcdef0123456789abcdef", ""},    {"0123456789ABCDEF0123456789abcdeX", "bpm"},
        {"", "bpm"},                                 {"0123456789abcdef0123456789abcdef", "b.pm"},
    };
    for (const auto& [md5, type] : bad) {
        EXPECT_THROW(CacheManager::FilePath(md5, type), std::invalid_argument) << md5 << "." << type;
        EXPECT_THROW(CacheManager::Write(md5, type, Bytes(1, 1)), std::invalid_argument) << md5 << "." << type;
    }
    // Upper-case hex digits and extensions are allowed, so the refusals above are not about case.
    EXPECT_NO_THROW(CacheManager::FilePath("0123456789ABCDEF0123456789abcdef", "BPMD"));
}

TEST_F(CacheManagerTest, NewUserFlagIsFixedAtItsFirstEvaluation) {
    auto& store = SettingsStore::Instance();
    store.DeleteKey(CacheManager::kNewUserKey);
    // Either answer is accepted here; what matters is that the first one is stored and repeated.
    const bool first = CacheManager::IsNewUser();
    EXPECT_EQ(store.GetString(CacheManager::kNewUserKey), first ? "True" : "False");
    EXPECT_EQ(CacheManager::IsNewUser(), first);

    // Of these texts only "True" means yes; unknown text reads as no and stays as it is.
    const std::pair<const char*, bool> stored[] = {{"True", true}, {"false", false}, {"maybe", false}};
    for (const auto& [text, expected] : stored) {
        store.SetString(CacheManager::kNewUserKey, text);
        EXPECT_EQ(CacheManager::IsNewUser(), expected) << text;
        EXPECT_EQ(store.GetString(CacheManager::kNewUserKey), text) << "a stored value is never rewritten";
    }
}

} // namespace
} // namespace Korvo::Game

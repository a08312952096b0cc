// The memory and disk cachers: budgets, collection, the index and its keys.
#include "tests/webcache/WebCacheFixture.h"

#include "platform/core/Log.h"
#include "webcache/DiskCacher.h"
#include "webcache/MemoryCacher.h"
#include "webcache/Utils.h"

namespace Korvo::WebCache::Testing {
namespace {

// Builds an entry whose counted size is passed apart from its one-byte content, so budgets can be
// exceeded without using the memory.
RequestDataPtr Entry(int64_t size, int32_t expires) {
    auto d = std::make_shared<RequestData>();
    d->SetData(std::string("x"), size);
    d->CacheInfo.expires = expires;
    return d;
}

using MemoryCacherTest = WebCacheTest;

TEST_F(MemoryCacherTest, OverBudgetFreesTheLeastRecentlyUsedHalf) {
    MemoryCacher cache;
    const int32_t future = static_cast<int32_t>(NowSeconds() + 3600);
    // 16 entries of 1 MiB, used one frame after another: entry i was hit at frame i.
    for (int i = 0; i < 16; ++i) {
        cache.Cache("k" + std::to_string(i), Entry(1 << 20, future));
        Frame();
    }
    cache.Get("k0")->Refresh(); // the oldest is used again: now the most recent
    // The 16 entries exceed the budget, so half of them go in order of last use. After the refresh
    // that order is k1 to k15, then k0, so k1 to k8 are dropped and k9 to k15 stay with k0.
    cache.Collect(false, true);
    EXPECT_EQ(cache.Count(), 8u);
    EXPECT_TRUE(cache.HasKey("k0"));
    for (int i = 1; i <= 8; ++i)
        EXPECT_FALSE(cache.HasKey("k" + std::to_string(i))) << i;
    for (int i = 9; i < 16; ++i)
        EXPECT_TRUE(cache.HasKey("k" + std::to_string(i))) << i;
    // Within the budget and nothing forced: nothing goes, expired or not.
    nowMs += 7200 * 1000;
    cache.Collect(false, true);
    EXPECT_EQ(cache.Count(), 8u);
    // Without the budget condition, expiry alone decides: the entries expired an hour after the
    // start and the clock is now two hours on.
    cache.Collect(false, false);
    EXPECT_EQ(cache.Count(), 0u);
}

TEST_F(MemoryCacherTest, DataInUseOrLockedSurvivesEveryCollection) {
    MemoryCacher cache;
    // 20 MiB and an expiry of 0, so this entry is both over budget and long expired; its reference
    // alone keeps it.
    cache.Cache("used", Entry(20 << 20, 0));
    cache.Cache("locked", Entry(1, 0));
    cache.Cache("free", Entry(1, 0));
    cache.Get("used")->Ref();
    cache.Get("locked")->SetLocked(true);
    cache.Collect(true, true);
    cache.Collect(false, true);
    EXPECT_TRUE(cache.HasKey("used"));
    EXPECT_TRUE(cache.HasKey("locked"));
    EXPECT_FALSE(cache.HasKey("free"));
    cache.RemoveKey("used");
    EXPECT_TRUE(cache.HasKey("used"));
    cache.Get("used")->UnRef();
    cache.Get("used")->UnRef(); // not below zero
    EXPECT_FALSE(cache.Get("used")->Used());
    cache.RemoveKey("used");
    EXPECT_FALSE(cache.HasKey("used"));
}

// Opens a cacher over a cache directory prepared by hand. Put writes the entry's file but changes
// just the in-memory index, so SaveIndex has to follow the Put calls and come before Open, which
// reads the index.
class DiskCacherTest : public WebCacheTest {
protected:
    std::unique_ptr<DiskCacher> Open() { return std::make_unique<DiskCacher>("caches"); }
    // An entry written as the disk cacher writes it, with its expiry `ago` seconds in the past.
    void Put(DiskCacheInfo& index, const std::string& key, int64_t size, int64_t ago, int32_t utime = 0) {
        auto e = std::make_shared<DiskCacheFileInfo>();
        e->key = key;
        e->size = size;
        e->utime = utime;
        // A negative ago puts the expiry in the future: -3600 means one hour left.
        e->cacheinfo.expires = static_cast<int32_t>(NowSeconds() - ago);
        index.Add(e);
        WriteFile(cacheDir / key, std::string(static_cast<size_t>(size), 'b'));
    }
    void SaveIndex(const DiskCacheInfo& index) { WriteFile(cacheDir / "caches.json", index.ToJson()); }
};

TEST_F(DiskCacherTest, CollectionPastTheBudgetDeletesWhatExpiredMoreThanEightHoursAgo) {
    DiskCacheInfo index;
    Put(index, "1", 100, 7 * 3600, 2);
    Put(index, "2", 100, 9 * 3600, 3);
    Put(index, "3", 100, -3600, 1);
    SaveIndex(index);
    CacherSettings::MaxDiskCacheSize = 1000; // under it: the start-up collection does nothing
    auto disk = Open();
    EXPECT_EQ(disk->Index().files.size(), 3u);
    EXPECT_TRUE(std::filesystem::exists(cacheDir / "2"));

    CacherSettings::MaxDiskCacheSize = 250;
    // The total of 300 is over 250. Entry 2 expired nine hours ago and goes first; then, of the
    // two left, the one with the lower utime goes, which is entry 3 with 1 against 2, although it
    // hasn't expired and 200 would fit.
    disk->Collect(NowSeconds(), false, true);
    EXPECT_TRUE(std::filesystem::exists(cacheDir / "1"));
    EXPECT_FALSE(std::filesystem::exists(cacheDir / "2"));
    // Still past the budget as it was before the walk: the older-used half of the rest goes.
    EXPECT_FALSE(std::filesystem::exists(cacheDir / "3"));
    ASSERT_EQ(disk->Index().files.size(), 1u);
    EXPECT_EQ(disk->Index().files.front()->key, "1");
}

TEST_F(DiskCacherTest, PeriodicCollectionUnderTheBudgetDeletesNothing) {
    DiskCacheInfo index;
    Put(index, "5", 100, 30 * 24 * 3600);
    SaveIndex(index);
    CacherSettings::DiskAutoGCTime = 1;
    auto disk = Open();
    // Ten seconds pass against an interval of 1, so the next Update has a collection due.
    nowMs += 10'000;
    disk->Update();
    EXPECT_TRUE(std::filesystem::exists(cacheDir / "5"));
    EXPECT_EQ(disk->Index().files.size(), 1u);
}

TEST_F(DiskCacherTest, ACorruptIndexStartsEmptyAndIsReplacedAtomically) {
    // Cut-off JSON, an array at the top, 100000 nested brackets that could exhaust the stack of a
    // recursive reader, and a list of the wrong type.
    for (const std::string& text : {std::string("{\"files\": [{\"key\": "), std::string("[1,2]"),
                                    std::string(100000, '['), std::string("{\"files\": 3}")}) {
        WriteFile(cacheDir / "caches.json", text);
        Quorlin::Platform::LogCapture log;
        auto disk = Open();
        EXPECT_TRUE(disk->Index().files.empty());
        EXPECT_TRUE(log.Contains("DiskCacher >> the index")) << text.substr(0, 20);
        // A forced collection saves the index even when there is nothing to delete.
        disk->Collect(std::nullopt, true, false);
        EXPECT_EQ(ReadFile(cacheDir / "caches.json"), "{\"files\":[]}");
        EXPECT_FALSE(std::filesystem::exists(cacheDir / "caches.json.tmp"));
    }
}

TEST_F(DiskCacherTest, BadIndexEntriesAreDroppedAndNeverNameFilesOutside) {
    WriteFile(dataDir / "x", "outside");
    WriteFile(dataDir / "keep.txt", "outside");
    WriteFile(cacheDir / "42", "forty-two");
    // Two keys climb out of the cache directory, one repeats, others have the wrong type. Just the
    // first entry for 42 survives, and one bad entry doesn't discard the rest.
    const std::string index = R"({"files": [
        {"key": "../x", "utime": 1, "size": 7, "cacheinfo": {"expires": 0}},
        {"key": "../keep.txt", "utime": 1, "size": 7},
        {"key": "42", "utime": 1, "size": 9, "cacheinfo": {"locked": true, "expires": 0, "etag": "\"e\""}},
        {"key": "42", "utime": 2, "size": 9},
        {"key": "43", "utime": "soon", "size": 9},
        {"key": 44, "utime": 1, "size": 9},
        "nonsense"
    ]})";
    WriteFile(cacheDir / "caches.json", index);
    Quorlin::Platform::LogCapture log;
    auto disk = Open();
    ASSERT_EQ(disk->Index().files.size(), 1u);
    const auto& entry = *disk->Index().files.front();
    EXPECT_EQ(entry.key, "42");
    EXPECT_EQ(entry.cacheinfo.etag, "\"e\"");
    EXPECT_FALSE(entry.Locked()); // no revalidation outlives the run that started it
    EXPECT_TRUE(log.Contains("key is not a cache key"));
    EXPECT_TRUE(log.Contains("duplicate key 42"));

    disk->RemoveKey("../x");
    // Forced, so the file of the remaining entry is deleted; a dropped key that had stayed indexed
    // could take an outside file with it.
    disk->Collect(std::nullopt, true, false);
    EXPECT_EQ(ReadFile(dataDir / "x"), "outside");
    EXPECT_EQ(ReadFile(dataDir / "keep.txt"), "outside");
    EXPECT_FALSE(std::filesystem::exists(cacheDir / "42"));
    EXPECT_EQ(disk->GetFilename("../x"), "");
}

} // namespace
} // namespace Korvo::WebCache::Testing

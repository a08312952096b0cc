/*
 * Drives BeatmapFetcher against a test server and a cache directory, and checks the result, the
 * files left on disk, the requests made and the events logged. A file is looked up in the cache
 * first and downloaded only if it is not there; the cache keeps the encrypted bytes. After
 * decryption a beatmap is parsed from JSON, while music is written to a temporary file whose path
 * is returned. The work runs as a task over several frames, so a test must let it finish before
 * reading the result or the disk.
 */
#include "content/fetch/BeatmapFetcher.h"

#include "FetchFixture.h"
#include "platform/core/MainThreadDispatcher.h"

#include <cerrno>
#include <unistd.h>

namespace Korvo::Game {
namespace {

using namespace Quorlin::Platform;
using QuorlinTest::FetchFixture;
namespace fs = std::filesystem;

// The two raw strings join into one JSON text. Only the second action has a duration, 800, which
// the download test looks for.
constexpr const char* kBeatmapJson =
    R"({"total_time":4000,"bpm":120,"actions":[{"ts":500,"node_type":0,"action_type":1,"key":0},)"
    R"({"ts":1000,"node_type":0,"action_type":2,"key":3,"duration":800}]})";
// These two serve as cache names and have the form the fetcher accepts, 32 hex digits. They are
// not computed from the published contents; having two keeps a beatmap entry and a music entry
// apart.
constexpr const char* kMd5A = "0123456789abcdef0123456789abcdef";
constexpr const char* kMd5B = "fedcba9876543210fedcba9876543210";

class BeatmapFetcherTest : public FetchFixture {
protected:
    // The ids given here come back in the extra data of a failure event, where "sid-7" is checked.
    StageModel Stage() const {
        StageModel m;
        m.stage.emplace();
        m.stage->sid = "sid-7";
        m.stage->aid = "aid-3";
        return m;
    }
    RemoteLocationModel File(const std::string& route, const std::string& md5 = kMd5A) const {
        RemoteLocationModel rl;
        rl.url = Url(route);
        rl.md5 = md5;
        return rl;
    }
    // Runs one beatmap fetch to its end. Pass a fetcher to read its hasError afterwards; otherwise
    // a temporary one is used. The progress vector is written to through a captured pointer, so it
    // must outlive the call.
    std::optional<BeatmapModel> FetchBeatmap(const RemoteLocationModel& rl, std::vector<float>* progress = nullptr,
                                             BeatmapFetcher* fetcher = nullptr) {
        BeatmapFetcher local;
        BeatmapFetcher& f = fetcher ? *fetcher : local;
        f.downloadTimeoutMs = 2000;
        FetchProgress sink;
        if (progress) sink = [progress](float v) { progress->push_back(v); };
        auto task = f.FetchBeatmap(Stage(), rl, sink);
        // EXPECT and not ASSERT, because gtest's ASSERT macros can only be used in functions that
        // return void.
        EXPECT_TRUE(Finish(task));
        backend.RunFrames(2); // progress posted just before the completion has landed by now
        return task.Result();
    }
    // Cache entries lie directly in the directory under md5 and extension, so the file name in the
    // URL affects only the extension.
    fs::path CachePath(const std::string& md5, const std::string& ext) const { return _dir / (md5 + "." + ext); }
};

TEST_F(BeatmapFetcherTest, DownloadsOnceThenServesTheCachedBytesWithoutNetwork) {
    const Bytes encrypted = Publish("song.bpm", kBeatmapJson);
    const RemoteLocationModel rl = File("/content/song.bpm");

    std::vector<float> progress;
    BeatmapFetcher first;
    auto beatmap = FetchBeatmap(rl, &progress, &first);
    ASSERT_TRUE(beatmap);
    EXPECT_FALSE(first.hasError);
    EXPECT_EQ(beatmap->bpm, 120.0f);
    ASSERT_EQ(beatmap->actions.size(), 2u);
    EXPECT_EQ(beatmap->actions[1].duration, 800);
    EXPECT_EQ(beatmap->actions[1].nodeID, 0) << "numbering is the loader's job";
    ASSERT_FALSE(progress.empty());
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    // The cache holds the encrypted bytes as downloaded, and nothing else was left behind.
    EXPECT_EQ(ReadFile(CachePath(kMd5A, "bpm")), encrypted);
    EXPECT_EQ(DirectoryListing(), std::vector<std::string>{std::string(kMd5A) + ".bpm"});
    EXPECT_EQ(RequestsTo("/content/song.bpm"), 1);

    progress.clear();
    // This call uses a new fetcher, so the hit comes from the file on disk and not from state kept
    // in the first one. Progress is then a single 1.0.
    auto again = FetchBeatmap(rl, &progress);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->actions.size(), 2u);
    EXPECT_EQ(progress, std::vector<float>{1.0f});
    EXPECT_EQ(RequestsTo("/content/song.bpm"), 1) << "a cached file needs no network";
    EXPECT_TRUE(events.empty());
}

TEST_F(BeatmapFetcherTest, MusicIsCachedEncryptedAndWrittenDecryptedToTheOneTemporaryFile) {
    std::string mp3(300000, '\0');
    // Steps of 7 run through all 256 byte values before repeating, zero bytes included, so
    // handling the music as text or as a zero-terminated string would show up in the comparison.
    for (size_t i = 0; i < mp3.size(); ++i)
        mp3[i] = static_cast<char>(i * 7);
    // Published with a space in its name and requested below with %20, so the escaped form must
    // lead to the same content.
    const Bytes encrypted = Publish("track 1.bpmd", mp3);
    BeatmapFetcher fetcher;
    auto task = fetcher.FetchBPMDPath(Stage(), File("/content/track%201.bpmd", kMd5B));
    ASSERT_TRUE(Finish(task));
    const std::optional<std::string> path = task.Result();
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, "file://" + (_dir / "korvobpmdtmp").string());
    EXPECT_EQ(ToString(ReadFile(_dir / "korvobpmdtmp")), mp3);
    EXPECT_EQ(ReadFile(CachePath(kMd5B, "bpmd")), encrypted);
    EXPECT_TRUE(events.empty());
}

// Failed downloads: none, hasError, no failure event (the table of labels has none for them) and
// nothing in the cache.
TEST_F(BeatmapFetcherTest, FailedDownloadsYieldNoneAndCacheNothing) {
    Publish("song.bpm", kBeatmapJson);
    struct Case {
        const char* what;
        const char* route;
        int64_t timeoutMs;
    };
    // Only the hanging route gets the short limit of 200 ms, which keeps the test quick; the
    // others have 2000 ms to fail for their own reason.
    const Case cases[] = {
        {"404", "/fault/404/song.bpm", 2000},
        {"500", "/fault/500/song.bpm", 2000},
        {"time-out", "/fault/hang/song.bpm", 200},
        {"connection dropped mid-body", "/fault/drop/song.bpm", 2000},
        {"no such file", "/content/other.bpm", 2000},
    };
    for (const Case& c : cases) {
        BeatmapFetcher fetcher;
        fetcher.downloadTimeoutMs = c.timeoutMs;
        auto task = fetcher.FetchBeatmap(Stage(), File(c.route));
        ASSERT_TRUE(Finish(task)) << c.what;
        EXPECT_FALSE(task.Result()) << c.what;
        EXPECT_TRUE(fetcher.hasError) << c.what;
        EXPECT_FALSE(fs::exists(CachePath(kMd5A, "bpm"))) << c.what;
        // All rows share one md5, so the empty listing also proves that no row starts with an
        // entry left by the one before.
        EXPECT_EQ(DirectoryListing(), std::vector<std::string>{}) << c.what;
    }
    EXPECT_TRUE(events.empty());
}

TEST_F(BeatmapFetcherTest, CancellingARunningDownloadYieldsNoneAndWritesNothing) {
    // Leading spaces are valid in JSON, so a completed download would still parse; the missing
    // result must therefore come from the cancellation.
    Publish("big.bpm", std::string(256 * 1024, ' ') + kBeatmapJson);
    BeatmapFetcher fetcher;
    auto task = fetcher.FetchBeatmap(Stage(), File("/fault/stall/big.bpm"));
    // The cache lookup on a worker comes first; the download starts in a later frame.
    ASSERT_TRUE(backend.RunUntil([&] { return fetcher.fileFetcher != nullptr; }, 100));
    // Waits until the server reports the stall, so that Cancel meets a transfer under way and not
    // one still to be sent.
    ASSERT_TRUE(server->WaitForEvent("stall"));
    backend.RunFrames(1);
    fetcher.Cancel();
    EXPECT_TRUE(fetcher.canceled);
    EXPECT_FALSE(fetcher.fileFetcher);
    EXPECT_FALSE(fetcher.remoteLocationModel);
    // Cancel clears the fetcher's members at once, but the task still has to run to its end and
    // then yields none.
    ASSERT_TRUE(Finish(task));
    EXPECT_FALSE(task.Result());
    EXPECT_EQ(DirectoryListing(), std::vector<std::string>{});
    EXPECT_TRUE(events.empty());

    // Cancelled before it starts: no request at all.
    BeatmapFetcher early;
    // The cancelled state outlasts the call: a fetch started afterwards on the same fetcher ends
    // without a request. The first half used the stall route, so the count below concerns this
    // fetcher alone.
    early.Cancel();
    auto none = early.FetchBeatmap(Stage(), File("/content/big.bpm"));
    ASSERT_TRUE(Finish(none));
    EXPECT_FALSE(none.Result());
    EXPECT_EQ(RequestsTo("/content/big.bpm"), 0);
}

// A damaged cached file is dropped with "decryptor_fail" and the next try downloads a good copy.
TEST_F(BeatmapFetcherTest, CachedFileThatFailsToDecryptIsDeletedAndDownloadedAgain) {
    const Bytes good = Publish("song.bpm", kBeatmapJson);
    struct Case {
        const char* what;
        Bytes cached;
    };
    // Three kinds of damage: a key made from another file name, 5 bytes cut off so that the last
    // block is incomplete, and 16 bytes cut off so that only whole blocks remain and the length
    // alone gives no hint.
    const Case cases[] = {
        {"not this file's key", DecryptorUtils::Encryptor("other.bpm", AsBytes(kBeatmapJson))},
        {"truncated mid-block", Bytes(good.begin(), good.end() - 5)},
        {"last block missing", Bytes(good.begin(), good.end() - 16)},
    };
    // Request counts add up over the whole test. In each round the first fetch must leave the
    // count as it was and the second must raise it by one: 0 to 1, 1 to 2, 2 to 3.
    int downloads = 0;
    for (const Case& c : cases) {
        // The events list also runs on between rounds, so it is emptied to let the check below
        // expect exactly one.
        events.clear();
        WriteFile(CachePath(kMd5A, "bpm"), c.cached);
        BeatmapFetcher fetcher;
        EXPECT_FALSE(FetchBeatmap(File("/content/song.bpm"), nullptr, &fetcher)) << c.what;
        EXPECT_TRUE(fetcher.hasError) << c.what;
        EXPECT_FALSE(fs::exists(CachePath(kMd5A, "bpm"))) << c.what;
        EXPECT_EQ(RequestsTo("/content/song.bpm"), downloads) << c.what << ": the cached copy was used";
        ASSERT_EQ(events.size(), 1u) << c.what;
        const LogEvent& e = events[0];
        EXPECT_EQ(e.event, "loading_load");
        EXPECT_EQ(e.label, "decryptor_fail");
        ASSERT_TRUE(e.extra);
        EXPECT_EQ((*e.extra)["free_disk_spacce"], kFreeMb);
        EXPECT_EQ((*e.extra)["udid"], "udid-1");
        EXPECT_EQ((*e.extra)["sid"], "sid-7");
        EXPECT_EQ((*e.extra)["url"], Url("/content/song.bpm"));
        EXPECT_EQ((*e.extra)["md5"], kMd5A);

        // The retry needs no special call: the damaged entry is gone, so an ordinary fetch misses
        // the cache and downloads.
        EXPECT_TRUE(FetchBeatmap(File("/content/song.bpm"))) << c.what;
        EXPECT_EQ(RequestsTo("/content/song.bpm"), ++downloads) << c.what;
        EXPECT_EQ(ReadFile(CachePath(kMd5A, "bpm")), good) << c.what;
        fs::remove(CachePath(kMd5A, "bpm"));
    }
}

TEST_F(BeatmapFetcherTest, MusicThatDecryptsToNothingCountsAsDecryptorFail) {
    Publish("empty.bpmd", "");
    BeatmapFetcher fetcher;
    auto task = fetcher.FetchBPMDPath(Stage(), File("/content/empty.bpmd", kMd5B));
    ASSERT_TRUE(Finish(task));
    EXPECT_FALSE(task.Result());
    EXPECT_TRUE(fetcher.hasError);
    EXPECT_EQ(Labels(), std::vector<std::string>{"decryptor_fail"});
    // Music that decrypts to no bytes is handled like a damaged file: its cache entry does not
    // stay, and the temporary file is not written.
    EXPECT_FALSE(fs::exists(CachePath(kMd5B, "bpmd")));
    EXPECT_FALSE(fs::exists(_dir / "korvobpmdtmp"));
}

TEST_F(BeatmapFetcherTest, BeatmapThatIsNotJsonIsReportedAndStaysCached) {
    Publish("song.bpm", "<html>not a beatmap</html>");
    // Decryption succeeds here and only the parsing fails, so the entry is kept. The second round
    // therefore reads the cache and fails the same way: two events but one request.
    for (int attempt = 0; attempt < 2; ++attempt) {
        BeatmapFetcher fetcher;
        EXPECT_FALSE(FetchBeatmap(File("/content/song.bpm"), nullptr, &fetcher));
        EXPECT_TRUE(fetcher.hasError);
        EXPECT_TRUE(fs::exists(CachePath(kMd5A, "bpm")));
    }
    EXPECT_EQ(Labels(), (std::vector<std::string>{"deserialize_json_fail", "deserialize_json_fail"}));
    EXPECT_EQ(RequestsTo("/content/song.bpm"), 1);
}

// The disk fills up halfway through a write: the data are still handed on, the cache has no
// entry and no partial file is left behind.
TEST_F(BeatmapFetcherTest, FullDiskLeavesNoHalfWrittenFile) {
    Publish("song.bpm", kBeatmapJson);
    Publish("song.bpmd", std::string(100000, 'm'));
    CacheManager::SetChunkWriter([](int fd, const std::uint8_t* data, std::size_t size) -> long {
        // Seeking by 0 returns the current position without moving it. The first call for a file
        // finds 0 and writes half of what it was given, a short write; the next finds a position
        // above 0 and fails with ENOSPC, as a full disk would.
        if (::lseek(fd, 0, SEEK_CUR) > 0) {
            errno = ENOSPC;
            return -1;
        }
        return static_cast<long>(::write(fd, data, size / 2));
    });

    BeatmapFetcher beatmapFetcher;
    auto beatmap = FetchBeatmap(File("/content/song.bpm"), nullptr, &beatmapFetcher);
    EXPECT_TRUE(beatmap) << "a failed cache write does not cost the play";
    EXPECT_EQ(Labels(), std::vector<std::string>{"cache_write_fail"});

    events.clear();
    BeatmapFetcher musicFetcher;
    // Music needs two writes. The cache write fails and is only logged; the temporary file then
    // fails too, and since the caller gets nothing but its path, the task faults. The labels
    // appear in that order.
    auto music = musicFetcher.FetchBPMDPath(Stage(), File("/content/song.bpmd", kMd5B));
    ASSERT_TRUE(Finish(music));
    EXPECT_TRUE(music.IsFaulted()) << "the music file is needed, so its failed write raises";
    EXPECT_EQ(Labels(), (std::vector<std::string>{"cache_write_fail", "write_decryptor_data_fail"}));
    EXPECT_EQ(DirectoryListing(), std::vector<std::string>{});
}

// The cache name comes from the server: anything but 32 hex digits and a plain extension is
// refused before it can become a path, and nothing is fetched.
TEST_F(BeatmapFetcherTest, CacheNamesThatCouldLeaveTheCacheAreRefused) {
    Publish("song.bpm", kBeatmapJson);
    // The rows cover a path that climbs upwards, 31 and 33 digits, and two names of the right
    // length, 32, with one wrong character each, a slash or a "g". Length and character set are
    // thus tested apart.
    const std::string badMd5s[] = {"../../../../tmp/quorlin-escape", "", "0123456789abcdef0123456789abcde",
                                   "0123456789abcdef0123456789abcdef0", "0123456789abcdef/123456789abcdef",
                                   "0123456789abcdefg123456789abcdef"};
    for (const std::string& md5 : badMd5s) {
        BeatmapFetcher fetcher;
        EXPECT_FALSE(FetchBeatmap(File("/content/song.bpm", md5), nullptr, &fetcher)) << md5;
        EXPECT_TRUE(fetcher.hasError) << md5;
    }
    BeatmapFetcher noExtension;
    // The md5 is valid here, so the refusal comes from the missing extension alone.
    EXPECT_FALSE(FetchBeatmap(File("/content/song", kMd5A), nullptr, &noExtension));
    EXPECT_TRUE(noExtension.hasError);
    EXPECT_EQ(RequestsTo("/content/song.bpm"), 0);
    EXPECT_EQ(DirectoryListing(), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists("/tmp/quorlin-escape.bpm"));
}

} // namespace
} // namespace Korvo::Game

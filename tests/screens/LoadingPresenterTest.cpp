/*
 * Exercises the loading presenter in two layers: the clip loader alone, reading files from a
 * temporary directory, and then the whole loading scene against a loopback server. A scene test
 * publishes content, enters through SceneHelper and runs frames until a target scene is active. It
 * then inspects what the load left in the PlayRoomCenter, BeatmapResourceManager and
 * LoadingPresenter state, along with the recorded progress, tracker events and server requests.
 * That state outlives a single load, so content, server replies and cleared recordings must be in
 * place before the next scene is requested. Failed loads are followed into the retry dialog, whose
 * buttons either start the same stage again or leave the main list open.
 */
#include <gtest/gtest.h>

#include "content/music/SoundManager.h"
#include <nlohmann/json.hpp>

#include "LoadingFixture.h"

#include <filesystem>
#include <fstream>

#include "../platform/audio/AudioFixtures.h"
#include "screens/LoadingPresenter.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/core/MainThreadDispatcher.h"

namespace Korvo::Game {
namespace {

using namespace Quorlin::Platform;
namespace fs = std::filesystem;

// Needs only a headless backend and a directory, because the clip loader can be called without a
// scene. The backend's frames are what let an awaiting task resume on the main thread, so a test
// has to run frames before it looks at a result.
class ClipLoading : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's directory.
        // Tests within one process share the name, which works because TearDown removes the
        // directory after each of them.
        _dir = fs::temp_directory_path() / ("quorlin-clip-" + std::to_string(::getpid()));
        fs::create_directories(_dir);
    }
    void TearDown() override { fs::remove_all(_dir); }

    // The temporary stream is destroyed at the end of its statement, so the bytes are flushed and
    // the file closed before the URL is handed out. An empty vector still creates the file, which
    // the bad-file test relies on.
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const fs::path p = _dir / name;
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<std::streamsize>(bytes.size()));
        return "file://" + p.string();
    }

    HeadlessBackend _backend{60.0};
    fs::path _dir;
};

TEST_F(ClipLoading, DecodesOnAWorkerAndResumesOnTheMainThreadWithProgress) {
    const std::string url = Write("song.mp3", Fixtures::SineMp3(44100, 2, 2.0));
    std::vector<float> progress;
    bool progressOnMain = true;
    // The callback captures locals by reference, so they must outlive the frames that deliver
    // progress. The flag is and-ed with its old value: one call off the main thread leaves it
    // false for the rest of the test.
    auto task = LoadingPresenter::GetAudioClipFromFileAsync(url, [&](float v) {
        progressOnMain = progressOnMain && MainThreadDispatcher::Instance().IsMainThread();
        progress.push_back(v);
    });
    // Result is read only after this check, so an unfinished task ends the test here instead of
    // being asked for its clip.
    ASSERT_TRUE(_backend.RunUntil([&] { return task.IsDone(); }, 10));
    AudioClipPtr clip = task.Result();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->SampleRate(), 44100);
    EXPECT_EQ(clip->Channels(), 2);
    // The tolerance is about 44 sample frames. Two seconds are 88200 frames, which do not fill
    // whole MP3 frames of 1152: 77 of them make 88704, or 2.011 s, so a length that counted such
    // padding would fail.
    EXPECT_NEAR(clip->Length(), 2.0f, 0.001f);
    _backend.RunFrames(2);  // progress posted by the worker lands by the next frames
    EXPECT_TRUE(progressOnMain);
    ASSERT_FALSE(progress.empty());
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
}

// A load can fail on its content, on an empty file, on a missing file or on a URL that is not a
// file. In each case the call itself must return a task, and the error must surface through
// IsFaulted and Result, where an awaiting caller can catch it.
TEST_F(ClipLoading, BadFilesFailToTheAwaiter) {
    const std::string notMp3 = Write("notes.mp3", std::vector<uint8_t>(4096, 'x'));
    const std::string empty = Write("empty.mp3", {});
    for (const std::string& url : {notMp3, empty, std::string("file://") + (_dir / "missing.mp3").string(),
                                   std::string("http://127.0.0.1/song.mp3")}) {
        // No progress callback is passed, so the loader must also cope with having nobody to
        // report to.
        auto task = LoadingPresenter::GetAudioClipFromFileAsync(url);
        ASSERT_TRUE(_backend.RunUntil([&] { return task.IsDone(); }, 10)) << url;
        EXPECT_TRUE(task.IsFaulted()) << url;
        EXPECT_ANY_THROW(task.Result()) << url;
    }
}

} // namespace
} // namespace Korvo::Game

// ---------------------------------------------------------------------------------------------
// The loading scene end to end: SceneHelper opens "Loading", the presenter loads over loopback
// and opens "PlayRoom", or fails into the retry dialog over "MainRoom".

namespace Korvo::Game {
namespace {

using Testing::LoadingTest;
namespace P = Quorlin::Platform;

// The actions carry neither an id nor a bpm of their own. The values checked after a load, ids 0,
// 1, 2 and bpm 120 on each action, must therefore be filled in while loading.
constexpr const char* kBeatmapJson =
    R"({"total_time":4000,"bpm":120,"actions":[{"ts":500,"node_type":0,"action_type":1,"key":0},)"
    R"({"ts":900,"node_type":0,"action_type":1,"key":2},)"
    R"({"ts":1000,"node_type":0,"action_type":2,"key":3,"duration":800}]})";

class LoadingSceneTest : public LoadingTest {
protected:
    // Each body is encrypted with the key of its own name, so a stage must request it under
    // exactly that name for it to decrypt.
    void PublishSong() {
        Publish("song.bpm", kBeatmapJson);
        Publish("song.bpmd", Fixtures::SineMp3(44100, 1, 1.0));
    }
    // The server's refreshed record of the stage: same sid, `hp` 9.
    void RefreshWithHp(int hp) {
        // nlohmann turns a braced list into an object when each element is a pair starting with a
        // string, so the nesting of braces decides the shape. Sid, addresses and checksums equal
        // those Stage builds by default, which leaves hp as the field that tells the two stages
        // apart.
        const nlohmann::json stage = {{"stage", {{"sid", "s-7"}, {"aid", "a-3"}, {"hp", hp},
                                                 {"beatmap", {{"url", server->BaseUrl() + "/content/song.bpm"},
                                                              {"md5", "0123456789abcdef0123456789abcdef"}}},
                                                 {"beatmap_data", {{"url", server->BaseUrl() + "/content/song.bpmd"},
                                                                   {"md5", "fedcba9876543210fedcba9876543210"}}}}}};
        // The route handler reads this string on a server thread, so it has to be set before the
        // load that will ask for it.
        stageInfoBody = nlohmann::json{{"status", 1}, {"data", {{"item", {{"aid", "a-3"}, {"normal", stage}}}}}}.dump();
    }

    // Checks the order of a normal load: 0, 7, the refresh (never above 7), the downloads
    // (from 10, rising, below 90), 91, 99.
    static void ExpectNormalSequence(const std::vector<int>& p) {
        // Guards the fixed indexes and the unsigned size() - 2 below. With exactly four values,
        // {0, 7, 91, 99}, both loops are skipped, so a load that shows no download values passes
        // too. A failed ASSERT returns from this helper only, and the calling test goes on.
        ASSERT_GE(p.size(), 4u);
        EXPECT_EQ(p[0], 0);
        EXPECT_EQ(p[1], 7);
        EXPECT_EQ(p[p.size() - 2], 91);
        EXPECT_EQ(p.back(), 99);
        // Skips the values of the refresh. For {0, 7, 3, 10, 55, 89, 91, 99} it passes the 3 and
        // stops at index 3, leaving 10, 55 and 89 for the next loop.
        size_t i = 2;
        while (i < p.size() - 2 && p[i] <= 7) ++i;
        // Starting from 10 also rejects an 8 or 9 as the first value after the refresh.
        int last = 10;
        for (; i < p.size() - 2; ++i) {
            EXPECT_GE(p[i], last) << "the bar never moves back during the downloads";
            EXPECT_LT(p[i], 90);
            last = p[i];
        }
    }
};

// Follows one load with nothing cached from request to play room, and checks that each address was
// fetched exactly once and that a successful load records no tracker event.
TEST_F(LoadingSceneTest, UncachedStageDownloadsBothFilesAndOpensThePlayRoomWithTheHubPrepared) {
    PublishSong();
    RefreshWithHp(9);
    auto requested = Stage("/content/song.bpm", "/content/song.bpmd");
    SceneHelper::ShowPlayRoom(requested, "home");
    ASSERT_TRUE(RunUntilScene("PlayRoom"));

    const std::vector<int> p = Percents();
    ExpectNormalSequence(p);
    EXPECT_NE(std::find(p.begin(), p.end(), 10), p.end()) << "the download feed starts at 10 %";

    auto& hub = PlayRoomCenter::Instance();
    ASSERT_NE(hub.StageModel(), nullptr);
    EXPECT_NE(hub.StageModel(), requested) << "the refreshed stage is the one played";
    EXPECT_EQ(hub.StageModel()->stage->hp, 9);
    // The static keeps the object that was asked for, while the hub holds the refreshed one. The
    // failure tests show Retry starting again from this requested object.
    EXPECT_EQ(LoadingPresenter::loadingStageModel, requested);
    ASSERT_NE(hub.ResourceWrapper(), nullptr);
    const auto& beatmap = hub.ResourceWrapper()->beatmapModel;
    ASSERT_TRUE(beatmap);
    ASSERT_EQ(beatmap->actions.size(), 3u);
    for (size_t i = 0; i < beatmap->actions.size(); ++i) {
        EXPECT_EQ(beatmap->actions[i].nodeID, static_cast<int>(i));
        EXPECT_EQ(beatmap->actions[i].bpm, 120.0f);
    }
    ASSERT_NE(hub.ResourceWrapper()->audioClip, nullptr);
    // The tolerance is about two MP3 frames at 44100 Hz, 26 ms each.
    EXPECT_NEAR(hub.ResourceWrapper()->audioClip->Length(), 1.0f, 0.05f);
    EXPECT_EQ(RequestsTo("/quorlin/stage/info"), 1);
    EXPECT_EQ(RequestsTo("/content/song.bpm"), 1);
    EXPECT_EQ(RequestsTo("/content/song.bpmd"), 1);
    EXPECT_EQ(BeatmapResourceManager::Instance().bpmFetcher, nullptr) << "nothing of the load is left";
    EXPECT_EQ(RetryDialog(), nullptr);
    EXPECT_TRUE(events.empty());
}

TEST_F(LoadingSceneTest, TheLoadStopsTheMenuMusicAndRecordsTheSongForTheMainList) {
    auto& sound = SoundManager::Instance();
    // The sound manager is a singleton, so it is reset both before and after to keep this test's
    // music state from mixing with that of others.
    sound.Reset();
    sound.PlayBGM(); // nothing loaded yet: the built-in menu loop
    ASSERT_TRUE(sound.IsBGMPlaying());
    PublishSong();
    // The stage-info route still answers with its default empty data here. A refresh without a
    // stage must not stop the load.
    SceneHelper::ShowPlayRoom(Stage("/content/song.bpm", "/content/song.bpmd"), "home");
    Frame();
    EXPECT_FALSE(sound.IsBGMPlaying()) << "the loading scene stops the music as it opens";
    EXPECT_FALSE(sound.NeedBGMPlaying());
    ASSERT_TRUE(RunUntilScene("PlayRoom"));

    // The setting holds a file URL, not a bare path, and the directory check below is given it in
    // that form.
    const std::string latest = P::SettingsStore::Instance().GetString(SoundManager::bgmKey);
    EXPECT_EQ(latest, "file://" + BeatmapResourceManager::Instance().PlayingBPMDPath());
    EXPECT_TRUE(SoundManager::IsInsideDirectory(latest, CacheManager::persistentDataPath()))
        << "the recorded song is one the main list may play";
    sound.Reset();
}

TEST_F(LoadingSceneTest, CachedStageOnlyRefreshesOverTheNetworkAndAFailedRefreshKeepsTheStage) {
    PublishSong();
    SceneHelper::ShowPlayRoom(Stage("/content/song.bpm", "/content/song.bpmd"), "home");
    ASSERT_TRUE(RunUntilScene("PlayRoom"));

    // Second play of the same stage: the files come from the cache, and a refresh answered with
    // an error leaves the stage as requested.
    shown.clear();
    // Changed only once the first load has finished, so just the second refresh meets the error.
    stageInfoStatus = 500;
    auto requested = Stage("/content/song.bpm", "/content/song.bpmd");
    SceneHelper::ShowPlayRoom(requested, "result");
    // The play room of the first load is still active right after the request. Waiting for Loading
    // first keeps the next wait from being satisfied by that old scene.
    ASSERT_TRUE(RunUntilScene("Loading"));
    ASSERT_TRUE(RunUntilScene("PlayRoom"));
    ExpectNormalSequence(Percents());
    // Request counts run over both loads: two refreshes, but still one fetch per file, which shows
    // that the second load used the cache.
    EXPECT_EQ(RequestsTo("/quorlin/stage/info"), 2);
    EXPECT_EQ(RequestsTo("/content/song.bpm"), 1);
    EXPECT_EQ(RequestsTo("/content/song.bpmd"), 1);
    EXPECT_EQ(PlayRoomCenter::Instance().StageModel(), requested);
    ASSERT_NE(PlayRoomCenter::Instance().ResourceWrapper(), nullptr);
    EXPECT_NE(PlayRoomCenter::Instance().ResourceWrapper()->audioClip, nullptr);
}

TEST_F(LoadingSceneTest, TheHintPictureMatchesItsText) {
    PublishSong();
    // Seeding makes the random choice of tip repeatable. The test takes whichever tip the
    // presenter reports and checks that pictures and text agree with it.
    for (uint64_t seed : {1u, 2u, 3u, 4u}) {
        P::Random::Shared().Seed(seed);
        SceneHelper::ShowPlayRoom(Stage("/content/song.bpm", "/content/song.bpmd"), "home");
        Frames(2); // the switch, then the scene's start
        auto* presenter = P::SceneManager::Instance().FindObjectOfType<LoadingPresenter>();
        ASSERT_NE(presenter, nullptr);
        // The tip number is not the picture's index: tip 1 is the hold hint and shows tipImg0, the
        // other shows tipImg1.
        const bool hold = presenter->ShownTip() == 1;
        EXPECT_EQ(presenter->tipImg0->ActiveSelf(), hold);
        EXPECT_EQ(presenter->tipImg1->ActiveSelf(), !hold);
        EXPECT_EQ(presenter->tipText->String(), I18N::Text(hold ? "guide_single_hold" : "guide_single_hit"));
        // rfind with position 0 can only match at the start, so this is a prefix test that leaves
        // the rest of the text open.
        EXPECT_EQ(presenter->loadingText->String().rfind("Loading ", 0), 0u) << presenter->loadingText->String();
        // Lets this load finish, so the next round's two frames start from a settled scene.
        ASSERT_TRUE(RunUntilScene("PlayRoom"));
    }
}

// One way for a load to fail. The routes go to Stage, where a value starting with "http" is used
// unchanged and others are put behind the test server's address.
struct FailureCase {
    const char* name;
    const char* bpmRoute;
    const char* bpmdRoute;
    std::vector<std::string> labels; // the fetchers' failure events before the dialog
};

class LoadingFailureTest : public LoadingSceneTest, public ::testing::WithParamInterface<FailureCase> {};

// Whatever the cause, a failure must end in the same state: fetchers gone, no resources in the
// hub, the requested stage remembered and the dialog showing.
TEST_P(LoadingFailureTest, EndsInTheRetryDialogOverTheMainListAndRetryLoadsTheSameStage) {
    const FailureCase& c = GetParam();
    PublishSong();
    SetFile("garbage.bpm", std::string(4095, 'z')); // not decryptable
    Publish("notes.bpmd", std::string(8192, 'x')); // decrypts, but is not MP3
    auto requested = Stage(c.bpmRoute, c.bpmdRoute);
    SceneHelper::ShowPlayRoom(requested, "home");
    ASSERT_TRUE(RunUntilScene("MainRoom"));
    // The dialog is looked for only after further frames, since reaching the main list does not by
    // itself mean it is up.
    Frames(2);

    BaseDialog* dialog = RetryDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(DialogText(dialog, "Panel/Title"), I18N::Text("tips"));
    EXPECT_EQ(DialogText(dialog, "Panel/Message"), I18N::Text("loading_fail_retry_later"));
    EXPECT_EQ(DialogText(dialog, "Panel/Buttons/DoneButton/Label"), I18N::Text("retry"));
    EXPECT_EQ(Labels(), c.labels);
    EXPECT_EQ(LoadingPresenter::loadingStageModel, requested);
    EXPECT_EQ(BeatmapResourceManager::Instance().bpmFetcher, nullptr);
    EXPECT_EQ(BeatmapResourceManager::Instance().bpmdFetcher, nullptr);
    EXPECT_FALSE(BeatmapResourceManager::Instance().fetchingModel);
    EXPECT_EQ(PlayRoomCenter::Instance().ResourceWrapper(), nullptr);

    // Retry: the same stage object through the scene helper, back in the loading scene.
    events.clear();
    // The click takes effect at once: the event, the requested scene and the hub's stage are
    // checked before another frame runs. The scene switch itself needs the Frame call further
    // down.
    ClickDialog(dialog, "DoneButton");
    EXPECT_EQ(Labels(), std::vector<std::string>{"click_retry_dialog_retry"});
    EXPECT_EQ(SceneHelper::LastRequestedScene(), SceneHelper::kLoading);
    EXPECT_EQ(SceneHelper::PlayRoomRefer, "home");
    EXPECT_EQ(PlayRoomCenter::Instance().StageModel(), requested);
    Frame();
    EXPECT_EQ(ActiveScene(), "Loading");
    EXPECT_EQ(RetryDialog(), nullptr) << "the dialog went with the retry";
    ASSERT_TRUE(RunUntilScene("MainRoom")) << "the content is still broken, so it fails again";
}

// Only the undecryptable beatmap leaves a tracker event; the other three cases expect an empty
// list. The unreachable address bypasses the test server for the music alone, so its beatmap is
// still served. The case names become part of the test names, so they must be unique and hold no
// spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Failures, LoadingFailureTest,
    ::testing::Values(FailureCase{"BeatmapNotDecryptable", "/content/garbage.bpm", "/content/song.bpmd", {"decryptor_fail"}},
                      FailureCase{"MusicNotMp3", "/content/song.bpm", "/content/notes.bpmd", {}},
                      FailureCase{"ContentStoreAnswers404", "/fault/404/song.bpm", "/content/song.bpmd", {}},
                      FailureCase{"ServerUnreachable", "/content/song.bpm", "http://127.0.0.1:1/song.bpmd", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadingSceneTest, RetryAfterTheContentIsFixedReachesThePlayRoomAndCancelStaysOnTheMainList) {
    Publish("song.bpm", kBeatmapJson);
    auto requested = Stage("/content/song.bpm", "/content/song.bpmd"); // music not published yet
    SceneHelper::ShowPlayRoom(requested, "home");
    ASSERT_TRUE(RunUntilScene("MainRoom"));
    Frame();
    ASSERT_NE(RetryDialog(), nullptr);

    // The file appears between two attempts on the same stage object, so the earlier 404 must not
    // be remembered as an answer.
    Publish("song.bpmd", Fixtures::SineMp3(44100, 1, 1.0));
    ClickDialog(RetryDialog(), "DoneButton");
    ASSERT_TRUE(RunUntilScene("PlayRoom"));
    ASSERT_NE(PlayRoomCenter::Instance().ResourceWrapper(), nullptr);

    // A new failure, and this time the player declines.
    SceneHelper::ShowPlayRoom(Stage("/fault/404/x.bpm", "/content/song.bpmd"), "home");
    ASSERT_TRUE(RunUntilScene("MainRoom"));
    Frame();
    BaseDialog* dialog = RetryDialog();
    ASSERT_NE(dialog, nullptr);
    // Drops what the earlier attempts and the first click recorded, so the list below holds the
    // cancel click alone.
    events.clear();
    ClickDialog(dialog, "CancelButton");
    EXPECT_EQ(Labels(), std::vector<std::string>{"click_retry_dialog_cancel"});
    Frames(2);
    EXPECT_EQ(RetryDialog(), nullptr);
    EXPECT_EQ(ActiveScene(), "MainRoom");
}

TEST_F(LoadingSceneTest, LeavingDuringTheDownloadCancelsItAndEndsInTheRetryDialog) {
    PublishSong();
    auto requested = Stage("/content/song.bpm", "/fault/hang/song.bpmd");
    SceneHelper::ShowPlayRoom(requested, "home");
    ASSERT_TRUE(RunUntilScene("Loading"));
    // Waits until the server has received the music request. Leaving any earlier could end the
    // load before there was a download to cancel.
    ASSERT_TRUE(_backend->RunUntil([&] { return RequestsTo("/fault/hang/song.bpmd") == 1; }, 2'000'000));

    SceneHelper::ShowMainList(); // the player leaves while the music is still downloading
    // The server is still holding its reply at this point, so the dialog can only appear if the
    // transfer was given up.
    ASSERT_TRUE(_backend->RunUntil([&] { return RetryDialog() != nullptr; }, 2'000'000))
        << "the held download was aborted, not waited for";
    EXPECT_EQ(ActiveScene(), "MainRoom");
    EXPECT_EQ(BeatmapResourceManager::Instance().bpmFetcher, nullptr);
    EXPECT_EQ(BeatmapResourceManager::Instance().bpmdFetcher, nullptr);
    EXPECT_EQ(LoadingPresenter::loadingStageModel, requested);
    // A cancelled download must not leave a file where the playing music is expected.
    EXPECT_FALSE(std::filesystem::exists(BeatmapResourceManager::Instance().PlayingBPMDPath()));
    // The handler of the held route is still blocked, and this lets it return.
    server->Release();
}

class GuideLoadingTest : public LoadingSceneTest {
protected:
    // Has ids but neither a beatmap nor a music address, so there is nothing to download and the
    // content must come from the guide providers.
    std::shared_ptr<StageModel> Tutorial() {
        auto m = std::make_shared<StageModel>();
        m->stage.emplace();
        m->stage->sid = kTutorialStageSid;
        m->stage->aid = kTutorialStageAid;
        m->stage->hp = 10;
        return m;
    }
};

TEST_F(GuideLoadingTest, LoadsFromBuiltInContentWithoutNetworkShowing0_7And99) {
    // Stand-in for the tutorial content's owner: the music written to the temporary file and a
    // small beatmap.
    int musicPrepared = 0;
    // Takes two coroutines, one for the music's path and one for the beatmap; an empty optional
    // means failure. The first captures a local by reference, so it must not run after this test's
    // body. TearDown replaces the providers.
    LoadingPresenter::SetGuideContent(
        {[&]() -> P::Task<std::optional<std::string>> {
             ++musicPrepared;
             const std::string path = BeatmapResourceManager::Instance().PlayingBPMDPath();
             const auto mp3 = Fixtures::SineMp3(44100, 1, 0.5);
             std::ofstream(path, std::ios::binary)
                 .write(reinterpret_cast<const char*>(mp3.data()), static_cast<std::streamsize>(mp3.size()));
             co_return BeatmapResourceManager::LatelyBPMDPath();
         },
         []() -> P::Task<std::optional<BeatmapModel>> {
             BeatmapModel b;
             b.bpm = 210;
             b.actions.resize(2);
             b.NumberActions();
             co_return b;
         }});
    auto tutorial = Tutorial();
    SceneHelper::ShowGuiderRoom(tutorial);
    ASSERT_TRUE(RunUntilScene("PlayRoom"));
    // The list is exact: without a refresh or downloads, neither the values from 10 upwards nor
    // the 91 of a normal load may show.
    EXPECT_EQ(Percents(), (std::vector<int>{0, 7, 99}));
    EXPECT_EQ(musicPrepared, 1);
    EXPECT_TRUE(server->Requests().empty()) << "the guide room needs no network";
    EXPECT_EQ(PlayRoomCenter::Instance().StageModel(), tutorial);
    ASSERT_NE(PlayRoomCenter::Instance().ResourceWrapper(), nullptr);
    EXPECT_EQ(PlayRoomCenter::Instance().ResourceWrapper()->beatmapModel->actions.size(), 2u);
    EXPECT_NE(PlayRoomCenter::Instance().ResourceWrapper()->audioClip, nullptr);
}

TEST_F(GuideLoadingTest, ThePackagedTutorialLoadsWithoutNetwork) {
    // The test's own asset directory starts without Data/, so the packaged content has to be
    // copied before the room is requested. No providers are set, which leaves the built-in ones in
    // use.
    std::filesystem::copy(std::filesystem::path(QUORLIN_ASSETS_DIR) / "Data", AssetsRoot() / "Data",
                          std::filesystem::copy_options::recursive);
    auto tutorial = Tutorial();
    SceneHelper::ShowGuiderRoom(tutorial);
    ASSERT_TRUE(RunUntilScene("PlayRoom"));
    EXPECT_EQ(Percents(), (std::vector<int>{0, 7, 99}));
    EXPECT_TRUE(server->Requests().empty());
    const auto& wrapper = PlayRoomCenter::Instance().ResourceWrapper();
    ASSERT_NE(wrapper, nullptr);
    ASSERT_TRUE(wrapper->beatmapModel);
    EXPECT_FALSE(wrapper->beatmapModel->actions.empty());
    EXPECT_NE(wrapper->audioClip, nullptr);
}

TEST_F(GuideLoadingTest, MissingTutorialContentEndsInTheRetryDialog) {
    // The packaged content absent (this test's assets have no Data/), then music that yields
    // nothing.
    for (int round = 0; round < 2; ++round) {
        // Round 0 runs the built-in providers without their files. In round 1 a beatmap is
        // available but the music is not, so one missing half is enough to fail.
        if (round == 1)
            LoadingPresenter::SetGuideContent(
                {[]() -> P::Task<std::optional<std::string>> { co_return std::nullopt; },
                 []() -> P::Task<std::optional<BeatmapModel>> { co_return BeatmapModel{}; }});
        auto tutorial = Tutorial();
        SceneHelper::ShowGuiderRoom(tutorial);
        // In the second round the main list is already active, so waiting for it directly could
        // succeed before the load had begun.
        ASSERT_TRUE(RunUntilScene("Loading")) << round;
        ASSERT_TRUE(RunUntilScene("MainRoom")) << round;
        Frame();
        BaseDialog* dialog = RetryDialog();
        ASSERT_NE(dialog, nullptr) << round;
        EXPECT_EQ(LoadingPresenter::loadingStageModel, tutorial);
        // Closes the dialog so that the next round cannot find this one and take it for its own.
        ClickDialog(dialog, "CancelButton");
        Frames(2);
        EXPECT_TRUE(server->Requests().empty());
    }
}

} // namespace
} // namespace Korvo::Game

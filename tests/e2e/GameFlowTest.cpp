// The game flow against its own server, headless: a stage chosen from the catalogue loads
// through the loading scene and is played by the autoplay bot; failed loads end in the retry
// dialog over the main list, and retry loads the same stage again.
#include "E2eFixture.h"

#include <mutex>

#include "app/flow/GameFlow.h"
#include "app/flow/HeadlessFlow.h"
#include "content/fetch/BeatmapResourceManager.h"
#include "content/fetch/DecryptorUtils.h"
#include "content/hub/BeginnerGuiderHelper.h"
#include "content/hub/PlayRoomCenter.h"
#include "content/hub/SceneHelper.h"
#include "platform/core/SettingsStore.h"
#include "platform/crypto/Bytes.h"
#include "platform/engine/SceneManager.h"
#include "screens/I18N.h"
#include "services/NetSettings.h"

namespace QuorlinE2e {
namespace {

using namespace Korvo::Game;
using Quorlin::App::GameFlow;
using Quorlin::App::HeadlessFlow;

class GameFlowTest : public E2eFixture {
protected:
    void SetUp() override {
        E2eFixture::SetUp();
        contentDir = dataDir / "content";
        fs::copy(CatalogueDir(), contentDir, fs::copy_options::recursive);
        BeatmapResourceManager::Instance().persistentDataPath = dataDir.string();
        options.fps = 30;
        options.input = Quorlin::Play::PlayOptions::Input::Autoplay;
        // The guide is shown once; most tests want a stage, so it counts as seen.
        BeginnerGuiderHelper::SetShowed();
        Quorlin::Platform::SettingsStore::Instance().SetString("language", "en");
    }

    void TearDown() override {
        flow.reset();
        E2eFixture::TearDown();
    }

    void StartServer() {
        local = std::make_unique<Quorlin::App::LocalServerBootstrap>();
        Quorlin::App::LocalServerOptions o;
        o.contentDir = contentDir;
        o.dataDir = dataDir;
        o.requestLog = [this](const std::string& line) {
            std::lock_guard lock(requestsMutex);
            requests.push_back(line);
        };
        ASSERT_TRUE(local->StartIfNeeded(o));
    }

    // The request paths the server saw since the last call.
    std::vector<std::string> TakeRequests() {
        std::lock_guard lock(requestsMutex);
        std::vector<std::string> paths;
        for (const auto& line : requests) {
            // "<addr> <method> <path> <status> ..."
            std::istringstream in(line);
            std::string addr, method, path;
            in >> addr >> method >> path;
            paths.push_back(path);
        }
        requests.clear();
        return paths;
    }

    std::shared_ptr<StageModel> Stage(const std::string& sid = std::string(kAid) + "_easy") {
        auto task = Quorlin::Platform::RunOnWorker([sid] { return GameFlow::FindStage(sid); });
        EXPECT_TRUE(Finish(task));
        auto stage = task.Result();
        EXPECT_NE(stage, nullptr) << sid;
        return stage;
    }

    HeadlessFlow& NewFlow() {
        flow.reset();
        flow = std::make_unique<HeadlessFlow>(options, QUORLIN_ASSETS_DIR);
        return *flow;
    }

    // The served file of a stage's address ("http://host/files/<name>").
    fs::path ServedFile(const RemoteLocationModel& rl) const {
        const std::string url = rl.url.value_or("");
        return contentDir / "files" / url.substr(url.rfind('/') + 1);
    }

    void ExpectAllPerfect(const HeadlessFlow& f) {
        const auto outcome = f.Outcome();
        EXPECT_EQ(outcome.ending, "finish");
        const auto dict = SummaryOf(outcome.summary);
        ASSERT_TRUE(dict.count("node_count") && dict.count("score"));
        const int nodes = std::stoi(dict.at("node_count"));
        EXPECT_GT(nodes, 0);
        EXPECT_EQ(std::stoi(dict.at("score")), 3 * nodes);
        EXPECT_EQ(dict.at("miss"), "0");
    }

    // Nothing of the failed load keeps running: no fetcher is held, and frames run after it
    // bring no further scene change or dialog.
    void ExpectNothingLeftRunning() {
        auto& manager = BeatmapResourceManager::Instance();
        EXPECT_EQ(manager.bpmFetcher, nullptr);
        EXPECT_EQ(manager.bpmdFetcher, nullptr);
        const int rooms = flow->PlayRoomsOpened();
        flow->Backend().RunFrames(120);
        EXPECT_TRUE(SceneHelper::IsInScene(SceneHelper::kMainRoom));
        EXPECT_EQ(flow->PlayRoomsOpened(), rooms);
        EXPECT_NE(flow->RetryDialog(), nullptr);
    }

    fs::path contentDir;
    Quorlin::Play::PlayOptions options;
    std::unique_ptr<HeadlessFlow> flow;
    std::mutex requestsMutex;
    std::vector<std::string> requests;
};

TEST_F(GameFlowTest, UncachedStageDownloadsThroughTenToNinetyAndCachedOneOnlyRefreshes) {
    StartServer();
    auto stage = Stage();
    ASSERT_TRUE(stage);
    TakeRequests();

    HeadlessFlow& first = NewFlow();
    first.Begin(stage);
    ASSERT_EQ(first.Run(), HeadlessFlow::Stop::Played);
    ExpectAllPerfect(first);
    const std::vector<int> p = first.ProgressShown();
    ASSERT_GE(p.size(), 5u);
    EXPECT_EQ(p.front(), 0);
    EXPECT_EQ(p[1], 7);
    EXPECT_EQ(*(p.end() - 2), 91);
    EXPECT_EQ(p.back(), 99);
    std::vector<int> feed(p.begin() + 2, p.end() - 2);
    ASSERT_FALSE(feed.empty());
    EXPECT_EQ(feed.front(), 10) << "the download feed starts at 10 %";
    for (int v : feed) {
        EXPECT_GE(v, 10);
        EXPECT_LE(v, 90);
    }
    EXPECT_TRUE(std::is_sorted(feed.begin(), feed.end()));
    // What loads beside the play is not the stage's content: the play room's cover (through the
    // web cache, whenever it arrives) and the advertisements (the house-ad network's requests and
    // pictures).
    auto notStageContent = [](std::vector<std::string> paths) {
        std::erase_if(paths, [](const std::string& path) {
            return path.rfind("/files/covers/", 0) == 0 || path.rfind("/house_ads/", 0) == 0 ||
                   path.rfind("/files/house_ads/", 0) == 0;
        });
        return paths;
    };
    const auto downloaded = notStageContent(TakeRequests());
    EXPECT_EQ(std::count(downloaded.begin(), downloaded.end(), "/quorlin/stage/info"), 1);
    EXPECT_EQ(std::count_if(downloaded.begin(), downloaded.end(),
                            [](const std::string& path) { return path.rfind("/files/", 0) == 0; }),
              2);
    const auto json = first.ToJson();
    EXPECT_EQ(json["ending"], "finish");
    EXPECT_EQ(json["progress_shown"].get<std::vector<int>>(), p);

    // The same stage again: only the refresh goes over the network for the content (the event
    // log, which sends what the first play reported, and the plays' result reports are not
    // content).
    HeadlessFlow& second = NewFlow();
    second.Begin(stage);
    ASSERT_EQ(second.Run(), HeadlessFlow::Stop::Played);
    ExpectAllPerfect(second);
    std::vector<std::string> again = notStageContent(TakeRequests());
    std::erase(again, "/service/log/event");
    std::erase(again, "/quorlin/result/report");
    EXPECT_EQ(again, (std::vector<std::string>{"/quorlin/stage/info"}));
}

TEST_F(GameFlowTest, GuideLoadsWithoutNetworkWhenNotShownAndIsPlayedOnce) {
    Quorlin::Platform::SettingsStore::Instance().DeleteKey(BeginnerGuiderHelper::SHOWED_KEY);
    ASSERT_FALSE(BeginnerGuiderHelper::Showed());
    ASSERT_EQ(Korvo::Utility::NetSettings::ApiHost(), "") << "no server, no network";

    HeadlessFlow& f = NewFlow();
    f.Begin(nullptr);
    ASSERT_EQ(f.Run(), HeadlessFlow::Stop::Played);
    EXPECT_EQ(f.ProgressShown(), (std::vector<int>{0, 7, 99}));
    EXPECT_EQ(f.PlayRoomsOpened(), 1);
    EXPECT_EQ(PlayRoomCenter::Instance().StageModel()->stage->sid, BeginnerGuiderHelper::SID);
    ExpectAllPerfect(f);
    EXPECT_TRUE(BeginnerGuiderHelper::Showed()) << "the guide counts as shown once it starts";

    HeadlessFlow& again = NewFlow();
    again.Begin(nullptr);
    EXPECT_EQ(again.Run(), HeadlessFlow::Stop::MainList);
    EXPECT_TRUE(SceneHelper::IsInScene(SceneHelper::kMainRoom));
}

// A play room's driver goes when the next room opens: it unhooks from its controller, so
// nothing keeps it alive (it used to be kept for the whole flow, one per room).
TEST_F(GameFlowTest, APlayRoomsDriverGoesWhenTheNextRoomOpens) {
    Quorlin::Platform::SettingsStore::Instance().DeleteKey(BeginnerGuiderHelper::SHOWED_KEY);
    HeadlessFlow& f = NewFlow();
    EXPECT_TRUE(f.CurrentDriver().expired()) << "no room yet";
    f.Begin(nullptr);
    ASSERT_EQ(f.Run(), HeadlessFlow::Stop::Played);
    const std::weak_ptr<const Quorlin::Play::PlayDriver> first = f.CurrentDriver();
    ASSERT_FALSE(first.expired());

    // The guide again: a second room, a second driver.
    SceneHelper::ShowGuiderRoom(
        std::make_shared<StageModel>(BeginnerGuiderHelper::BeginnerModel(BeginnerGuiderHelper::IsJapanese())));
    ASSERT_EQ(f.Run(), HeadlessFlow::Stop::Played);
    EXPECT_EQ(f.PlayRoomsOpened(), 2);
    EXPECT_TRUE(first.expired()) << "the first room's driver outlived its room";
    EXPECT_FALSE(f.CurrentDriver().expired());
    ExpectAllPerfect(f);
}

// Each way a load can fail, then the content put right and retry pressed.
struct FailureCase {
    const char* name;
    // Breaks the load of `stage`; the returned action puts it right again.
    std::function<std::function<void()>(GameFlowTest&, const StageModel&)> breakIt;
};

class GameFlowFailureTest : public GameFlowTest, public ::testing::WithParamInterface<FailureCase> {
public:
    using GameFlowTest::contentDir;
    using GameFlowTest::local;
    fs::path File(const RemoteLocationModel& rl) const { return ServedFile(rl); }
    void Restart() { StartServer(); }
};

// Replaces a served file, keeping the original aside.
std::function<void()> Replace(const fs::path& file, const std::string& bytes) {
    const std::string original = ReadText(file);
    WriteText(file, bytes);
    return [file, original] { WriteText(file, original); };
}

const FailureCase kFailures[] = {
    {"BeatmapNotDecryptable",
     [](GameFlowTest& t, const StageModel& s) {
         auto& self = static_cast<GameFlowFailureTest&>(t);
         return Replace(self.File(*s.stage->beatmap), "these bytes are no encrypted beatmap");
     }},
    {"MusicNotMp3",
     [](GameFlowTest& t, const StageModel& s) {
         auto& self = static_cast<GameFlowFailureTest&>(t);
         const fs::path file = self.File(*s.stage->beatmapData);
         const auto bytes =
             DecryptorUtils::Encryptor(file.filename().string(), Quorlin::Platform::AsBytes(std::string(4096, 'x')));
         return Replace(file, Quorlin::Platform::ToString(bytes));
     }},
    {"ServerUnreachable",
     [](GameFlowTest& t, const StageModel&) {
         auto& self = static_cast<GameFlowFailureTest&>(t);
         self.local->Stop();
         return std::function<void()>([&self] { self.Restart(); });
     }},
};

TEST_P(GameFlowFailureTest, EndsInTheRetryDialogAndRetryLoadsTheSameStage) {
    StartServer();
    auto stage = Stage();
    ASSERT_TRUE(stage);
    auto putRight = GetParam().breakIt(*this, *stage);

    HeadlessFlow& f = NewFlow();
    f.Begin(stage);
    ASSERT_EQ(f.Run(), HeadlessFlow::Stop::RetryDialog);
    EXPECT_TRUE(SceneHelper::IsInScene(SceneHelper::kMainRoom));
    EXPECT_EQ(f.PlayRoomsOpened(), 0);
    EXPECT_EQ(f.RetryDialogText("Panel/Title"), "Notice");
    EXPECT_EQ(f.RetryDialogText("Panel/Buttons/DoneButton/Label"), "Retry");
    EXPECT_FALSE(f.RetryDialogText("Panel/Message").empty());
    EXPECT_EQ(f.ToJson()["error"], f.RetryDialogText("Panel/Message"));
    ExpectNothingLeftRunning();

    putRight();
    ASSERT_TRUE(f.ClickRetryDialog("Panel/Buttons/DoneButton"));
    EXPECT_EQ(PlayRoomCenter::Instance().StageModel(), stage) << "retry loads the same stage";
    ASSERT_EQ(f.Run(), HeadlessFlow::Stop::Played);
    EXPECT_EQ(f.PlayRoomsOpened(), 1);
    ExpectAllPerfect(f);
}

INSTANTIATE_TEST_SUITE_P(Loads, GameFlowFailureTest, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameFlowTest, LeavingMidLoadCancelsIntoTheRetryDialogInTheChosenLanguage) {
    Quorlin::Platform::SettingsStore::Instance().SetString("language", "ja");
    StartServer();
    auto stage = Stage();
    ASSERT_TRUE(stage);

    HeadlessFlow& f = NewFlow();
    f.Begin(stage);
    // Leave as soon as the loading scene has started its load (after the start-up requests,
    // which take an unknown number of frames).
    ASSERT_TRUE(f.Backend().RunUntil([&] { return !f.ProgressShown().empty(); }, 20'000'000));
    SceneHelper::ShowMainList();
    ASSERT_EQ(f.Run(), HeadlessFlow::Stop::RetryDialog);
    EXPECT_EQ(f.PlayRoomsOpened(), 0);
    ExpectNothingLeftRunning();
    const std::string retry = f.RetryDialogText("Panel/Buttons/DoneButton/Label");
    EXPECT_NE(retry, "Retry");
    EXPECT_EQ(retry, I18N::Text("retry")) << "Japanese table";

    ASSERT_TRUE(f.ClickRetryDialog("Panel/Buttons/DoneButton"));
    ASSERT_EQ(f.Run(), HeadlessFlow::Stop::Played);
    ExpectAllPerfect(f);
}

} // namespace
} // namespace QuorlinE2e

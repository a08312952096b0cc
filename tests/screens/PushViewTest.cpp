// The push view, the push handler and the deep-link opener on the headless backend with the
// packaged "Prefabs/PushView", a stub main list and the stage-info and unlock routes on the
// loopback test server.
#include "platform/core/MainThreadDispatcher.h"
#include "platform/net/HttpClient.h"
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>

#include "ScreensTestSupport.h"
#include "content/hub/PlayRoomCenter.h"
#include "content/hub/SceneHelper.h"
#include "content/local/StoragedSpritesManager.h"
#include "platform/core/AppLinks.h"
#include "platform/engine/Node.h"
#include "platform/engine/SceneManager.h"
#include "screens/ErrorTip.h"
#include "screens/I18N.h"
#include "screens/SongsManager.h"
#include "screens/push/OpenUrlManager.h"
#include "screens/push/PushHandler.h"
#include "screens/push/PushSongChoice.h"
#include "screens/push/PushView.h"
#include "services/ServiceHooks.h"
#include "services/Tracker.h"
#include "tests/support/TestHttpServer.h"

namespace Korvo::Game::Testing {
namespace {

using nlohmann::json;

// One difficulty's entry. The fields sit under an inner "stage" object, which is why the tests
// read an id as Stage()->stage->sid. The artist and the cover path come from the song id: "a1"
// gives "Artist a1" and "/covers/a1.png".
json StageJson(const std::string& sid, const std::string& aid, int difficulty, const std::string& title) {
    return {{"stage",
             {{"sid", sid},
              {"aid", aid},
              {"title", title},
              {"artist", "Artist " + aid},
              {"difficulty", difficulty},
              {"cover", {{"urls", json::array({"/covers/" + aid + ".png"})}}}}}};
}

// A song with the given difficulties (1 easy, 2 normal, 3 hard); unlocked unless `locked`.
json SongJson(const std::string& aid, std::vector<int> difficulties, bool locked = false) {
    // Locked means unlock_type 1 together with unlock_status false, so `locked` is written
    // inverted into unlock_status.
    json song = {{"aid", aid}, {"restriction", {{"unlock_type", 1}, {"unlock_status", !locked}}}};
    // Indexed by the difficulty number itself, so slot 0 is only a filler. The numbers passed in
    // must be 1 to 3; a larger one reads past the array.
    const char* keys[] = {"", "easy", "normal", "hard"};
    // Stage ids follow "s-<aid>-<difficulty>": song "a1" with difficulty 2 gets "s-a1-2" under
    // "normal". The links in the tests spell these ids out, so the format must not change alone.
    for (int d : difficulties)
        song[keys[d]] = StageJson("s-" + aid + "-" + std::to_string(d), aid, d, "Song " + aid);
    return song;
}

// The fixture works on process-wide state (scenes, catalogue, play room, link handlers, service
// hooks), so what SetUp installs TearDown has to take back. Test bodies run on the main thread
// while the server answers on threads of its own; the two meet in the answer fields under `mutex`.
class PushTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        UseLanguage(Lang::EN, "en");
        // A splash scene to be in, beside the test scenes.
        std::ofstream(AssetsRoot() / "Scenes" / "Splash.json")
            << R"({"nodes": [{"name": "Canvas", "anchorMin": [0, 0], "anchorMax": [1, 1]}]})";
        // The routes read the answer fields at each request, so a test can change the reply
        // between two requests without restarting the server.
        server = std::make_unique<Quorlin::Testing::TestHttpServer>(
            [this](httplib::Server& s, Quorlin::Testing::TestHttpServer&) {
                s.Get("/quorlin/stage/info", [this](const httplib::Request&, httplib::Response& res) {
                    std::lock_guard lock(mutex);
                    res.status = infoStatus;
                    res.set_content(infoBody, "application/json");
                });
                // No status is set here, which httplib sends as 200; a refused unlock can be
                // expressed in the body only.
                s.Post("/quorlin/stage/unlocking", [this](const httplib::Request&, httplib::Response& res) {
                    std::lock_guard lock(mutex);
                    res.set_content(unlockBody, "application/json");
                });
            });
        ASSERT_TRUE(server->Started());
        Korvo::Utility::ServiceHooks hooks;
        hooks.udid = [] { return std::string("udid-1"); };
        // Sends the API calls to the loopback server. Other settings are reported as absent.
        hooks.setting = [this](std::string_view key) -> std::optional<std::string> {
            if (key == "quorlin.api_host") return server->BaseUrl();
            return std::nullopt;
        };
        Korvo::Utility::ServiceHooks::Install(std::move(hooks));
        // The sink captures this fixture, so TearDown has to reset it before the fixture is gone.
        Tracker::SetEventLogSink([this](const LogEvent& e) { events.push_back(e); });
        SceneHelper::Reset();
        // Started ahead of the MainRoom load below; a watch begun later would miss that scene.
        SceneHelper::WatchSceneShownCount();
        PushHandler::Reset();
        P::AppLinks::Reset();
        // A fresh, empty list: a song left by an earlier test could otherwise satisfy a lookup
        // that is meant to go to the server.
        SongsManager::Instance().mainAudioModels = std::make_shared<AudioModelList>();
        ASSERT_TRUE(P::SceneManager::Instance().LoadScene("MainRoom"));
        Frame();
        installHandlers();
    }

    void TearDown() override {
        // A lookup still on its way back resumes here rather than outliving the case.
        RunUntil([] {
            // Both counts have to reach zero. A transfer can be over while work it posted still
            // waits for the main thread, and that work would then run in the next test.
            return Quorlin::Platform::HttpClient::InFlight() == 0 &&
                   Quorlin::Platform::MainThreadDispatcher::Instance().PendingCount() == 0;
        });
        // These handlers are static members and outlive the fixture unless emptied here.
        OpenUrlManager::ADClickedHandler = {};
        OpenUrlManager::AudioClickHandler = {};
        OpenUrlManager::StageClickHandler = {};
        SongsManager::Instance().mainAudioModels = std::make_shared<AudioModelList>();
        PlayRoomCenter::Instance().TryDestroyRoom();
        // Drops the prepared stage, the one RequestedStage() reads, so the next test starts with
        // an empty answer.
        PlayRoomCenter::Instance().PrepareLoading(nullptr);
        ScreensTest::TearDown();
        // Destroyed after the wait above, when no request is in flight; the routes use this
        // fixture's mutex and answer strings.
        server.reset();
        SceneHelper::Reset();
        P::AppLinks::Reset();
        Tracker::ResetSinks();
        Korvo::Utility::ServiceHooks::Reset();
    }

    // Connects the link manager to the real song choice. A song goes through DealCellSelected,
    // whether it came from the advertisement or the play path; a stage already picked goes
    // straight to ShowPlayRoom.
    void installHandlers() {
        OpenUrlManager::ADClickedHandler = [](std::shared_ptr<AudioModel> s) { PushSongChoice::DealCellSelected(s); };
        OpenUrlManager::AudioClickHandler = [](std::shared_ptr<AudioModel> s) { PushSongChoice::DealCellSelected(s); };
        OpenUrlManager::StageClickHandler = [](std::shared_ptr<StageModel> s) { PushSongChoice::ShowPlayRoom(s); };
    }

    // The returned pointer shares its model with the catalogue, so a test that keeps it sees later
    // changes, such as an unlock, on the song itself.
    std::shared_ptr<AudioModel> AddToCatalogue(const json& song) {
        auto model = std::make_shared<AudioModel>(song.get<AudioModel>());
        SongsManager::Instance().mainAudioModels->push_back(model);
        return model;
    }

    // Applies to requests answered from now on. Status and body change under one lock, so a reply
    // cannot mix the old status with the new body.
    void AnswerInfo(int status, json body) {
        std::lock_guard lock(mutex);
        infoStatus = status;
        infoBody = body.dump();
    }
    void AnswerUnlock(json body) {
        std::lock_guard lock(mutex);
        unlockBody = body.dump();
    }

    std::vector<PushView*> Views() { return P::SceneManager::Instance().FindObjectsOfType<PushView>(); }
    // Null for no view and also for two or more, so a single ASSERT_NE on the result proves that
    // exactly one is open.
    PushView* OnlyView() {
        auto views = Views();
        return views.size() == 1 ? views.front() : nullptr;
    }

    // Counts since the server started, not since the last call. Tests that loop over cases
    // therefore take the count first and compare with `before + 1`.
    int Requests(const std::string& path) {
        int n = 0;
        for (const auto& r : server->Requests())
            if (r.path == path) ++n;
        return n;
    }

    // Runs frames until `done` (transfers run on their own threads; the bound stops a broken test).
    bool RunUntil(const std::function<bool()>& done) { return _backend->RunUntil(done, 2'000'000); }

    std::vector<std::string> Toasts() {
        std::vector<std::string> out;
        for (ErrorTip* t : P::SceneManager::Instance().FindObjectsOfType<ErrorTip>())
            if (auto* text = t->tipText.Get()) out.push_back(text->String());
        return out;
    }
    // Runs two frames before looking, then compares with the translated "try again later" text, so
    // a toast with another message does not count.
    bool ToastShown() {
        Frames(2);
        for (const auto& t : Toasts())
            if (t == I18N::Text("loading_fail_retry_later")) return true;
        return false;
    }

    bool Has(const std::string& event, const std::string& label) const {
        for (const auto& e : events)
            if (e.event == event && e.label == label) return true;
        return false;
    }

    // Asks for the state in the hierarchy: a button under an inactive parent counts as hidden, and
    // so does an empty reference.
    static bool Shown(const P::ComponentRef<P::Button>& b) { return b && b->GetNode()->ActiveInHierarchy(); }

    // The id of the stage prepared for play. It is empty when no stage is prepared, when the model
    // holds no inner stage, or when that stage has no id.
    std::string RequestedStage() {
        const auto& stage = PlayRoomCenter::Instance().StageModel();
        return stage && stage->stage ? stage->stage->sid.value_or("") : "";
    }

    std::unique_ptr<Quorlin::Testing::TestHttpServer> server;
    // Guards the three answer fields below, written by the tests and read by the server's threads.
    std::mutex mutex;
    int infoStatus = 200;
    // By default a success without an "item", which the view treats as no song found. A test that
    // expects a song from the server has to set its own answer.
    std::string infoBody = R"({"status": 1, "data": {}})";
    std::string unlockBody = R"({"status": 1, "data": {}})";
    std::vector<LogEvent> events;
};

// The song has an easy and a normal stage and the link names the normal one, so the sprite, the
// logged label and the started stage must all follow the link rather than the first difficulty.
TEST_F(PushTest, ACatalogueSongOpensWithoutARequestAndPlaysTheNamedStage) {
    AddToCatalogue(SongJson("a1", {1, 2}));
    const std::string url = "local:push?sid=s-a1-2&aid=a1";
    ASSERT_TRUE(PushHandler::Instance().ParsePush(url));
    Frame();
    PushView* view = OnlyView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetNode()->Parent(), P::SceneManager::Instance().ActiveScene()->FindPath("Canvas"));
    EXPECT_EQ(view->title->String(), "Song a1");
    EXPECT_EQ(view->artist->String(), "Artist a1");
    EXPECT_TRUE(Shown(view->playButton));
    EXPECT_FALSE(Shown(view->adButton));
    // The mark names the stage the play button starts.
    EXPECT_EQ(view->difficultImage->GetSprite(), view->normalSprite);
    EXPECT_EQ(Requests("/quorlin/stage/info"), 0);
    // The open event has to carry the whole link in its extra data. `extra` is tested before it is
    // dereferenced because events may come without it.
    bool logged = false;
    for (const auto& e : events)
        if (e.event == "push" && e.label == "open" && e.extra && (*e.extra)["open_url"] == url) logged = true;
    EXPECT_TRUE(logged);

    // The same link again opens no second view.
    EXPECT_FALSE(PushHandler::Instance().ParsePush(url));
    Frame();
    EXPECT_EQ(Views().size(), 1u);

    // The raw pointer cannot tell whether the view still exists after the click. The reference
    // turns false once the component is destroyed, which shows that playing closes the view.
    P::ComponentRef<PushView> ref(view);
    view->playButton->Click();
    Frame();
    EXPECT_FALSE(ref);
    EXPECT_EQ(RequestedStage(), "s-a1-2");
    EXPECT_EQ(SceneHelper::LastRequestedScene(), SceneHelper::kLoading);
    EXPECT_TRUE(Has("home_difficulty_select", "click_play_normal"));
}

TEST_F(PushTest, TheAdvertisementButtonShowsOnlyForALockedSong) {
    struct Case {
        const char* what;
        json restriction;
        bool adButton;
    };
    // The "free" row has unlock_status false and still counts as open, because unlock_type 0 asks
    // for no unlocking. Only type 1 with a false status brings the advertisement button.
    const Case cases[] = {
        {"no restriction", nullptr, false},
        {"free", {{"unlock_type", 0}, {"unlock_status", false}}, false},
        {"unlocked", {{"unlock_type", 1}, {"unlock_status", true}}, false},
        {"locked", {{"unlock_type", 1}, {"unlock_status", false}}, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new id per case, "b1" to "b4", makes each link different. A link that was just opened
        // is refused when it comes again.
        const std::string aid = "b" + std::to_string(++n);
        json song = SongJson(aid, {1});
        // Removes the key altogether, so this case covers a song with no restriction at all rather
        // than one with a null value.
        if (c.restriction.is_null())
            song.erase("restriction");
        else
            song["restriction"] = c.restriction;
        AddToCatalogue(song);
        ASSERT_TRUE(PushHandler::Instance().ParsePush("local:push?sid=s-" + aid + "-1&aid=" + aid));
        Frame();
        PushView* view = Views().back();
        EXPECT_EQ(Shown(view->adButton), c.adButton);
        // The two buttons exclude each other: one of them is shown in every case.
        EXPECT_EQ(Shown(view->playButton), !c.adButton);
        view->Close();
        Frame();
    }
}

TEST_F(PushTest, MalformedOrIncompletePushLinksOpenNothing) {
    // The song and its stage s-a1-1 do exist, so a refusal below is due to the link and not to a
    // missing song.
    AddToCatalogue(SongJson("a1", {1}));
    const char* links[] = {
        "",                               // nothing
        "local:push?sid=s-a1-1",          // no song
        "local:push?aid=a1",              // no stage
        "local:push?sid=&aid=a1",         // empty stage
        "local:push?sid=s 1&aid=a1",      // a space: not an absolute URI
        "push?sid=s-a1-1&aid=a1",         // no scheme
        "local:push?sid=s-a1-1&aid=a1\n", // a control byte
    };
    for (const char* link : links) {
        SCOPED_TRACE(link);
        EXPECT_FALSE(PushHandler::Instance().ParsePush(link));
    }
    // A frame passes before the check, so a view whose opening was put off would be caught too.
    Frame();
    EXPECT_TRUE(Views().empty());
}

// The notification callback's effect is read from the open views: none on the splash, one on the
// main list.
TEST_F(PushTest, AnOpenedPushIsIgnoredWhileTheSplashIsActive) {
    AddToCatalogue(SongJson("a1", {1}));
    ASSERT_TRUE(P::SceneManager::Instance().LoadScene("Splash"));
    Frame();
    PushHandler::Instance().OnReceiveNotificationResponse("local:push?sid=s-a1-1&aid=a1");
    Frame();
    EXPECT_TRUE(Views().empty());
    ASSERT_TRUE(P::SceneManager::Instance().LoadScene("MainRoom"));
    Frame();
    // Not remembered as shown: on the main list the same link still opens.
    PushHandler::Instance().OnReceiveNotificationResponse("local:push?sid=s-a1-1&aid=a1");
    Frame();
    EXPECT_EQ(Views().size(), 1u);
}

TEST_F(PushTest, ASongNotInTheCatalogueIsFetchedByItsId) {
    // The song comes under "item" and has a hard stage only. Being locked as well, it lets one
    // reply check the stage, the difficulty mark and the choice of button.
    AnswerInfo(200, {{"status", 1}, {"data", {{"item", SongJson("a9", {3}, /*locked=*/true)}}}});
    ASSERT_TRUE(PushHandler::Instance().ParsePush("local:push?sid=s-a9-3&aid=a9"));
    // The view opens as soon as the link is parsed, ahead of the reply; Song() stays null until
    // the lookup has come back.
    PushView* view = OnlyView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(RunUntil([&] { return view->Song() != nullptr; }));
    Frame();
    const auto requests = server->Requests();
    ASSERT_EQ(Requests("/quorlin/stage/info"), 1);
    for (const auto& r : requests) {
        if (r.path != "/quorlin/stage/info") continue;
        EXPECT_EQ(r.params.find("aid")->second, "a9");
    }
    EXPECT_EQ(view->title->String(), "Song a9");
    ASSERT_NE(view->Stage(), nullptr);
    EXPECT_EQ(view->Stage()->stage->sid, "s-a9-3");
    // Locked: only the advertisement button.
    EXPECT_TRUE(Shown(view->adButton));
    EXPECT_FALSE(Shown(view->playButton));
    EXPECT_EQ(view->difficultImage->GetSprite(), view->hardSprite);
}

TEST_F(PushTest, ALookupThatFindsNoSongToastsAndEitherButtonRetries) {
    struct Case {
        const char* what;
        int status;
        json body;
    };
    // Three ways to fail: an HTTP error, a success whose song sits under a key other than "item",
    // and HTTP 200 with status 0 in the body. The last shows that the HTTP status alone does not
    // make a success.
    const Case cases[] = {
        {"server error", 500, {{"status", 0}}},
        {"no item", 200, {{"status", 1}, {"data", {{"other", SongJson("a9", {1})}}}}},
        {"failure envelope", 200, {{"status", 0}, {"err_msg", "no"}}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        // Forgets the link shown before. The differing "case" parameter also keeps the links of
        // the cases apart.
        PushHandler::Reset();
        AnswerInfo(c.status, c.body);
        const int before = Requests("/quorlin/stage/info");
        ASSERT_TRUE(PushHandler::Instance().ParsePush("local:push?sid=s-a9-1&aid=a9&case=" + std::to_string(n)));
        PushView* view = Views().back();
        ASSERT_TRUE(
            RunUntil([&] { return Requests("/quorlin/stage/info") == before + 1 && view->ServerLookups() == 1; }));
        // The reply is handled after the server has counted the request, so the toast needs a wait
        // of its own.
        ASSERT_TRUE(RunUntil([&] { return !Toasts().empty(); }));
        EXPECT_TRUE(ToastShown());
        EXPECT_EQ(view->Song(), nullptr);
        // The view stays; a tap asks again.
        view->playButton->Click();
        // The view's own lookup made the count `before + 1`; the tap has to add exactly one more.
        ASSERT_TRUE(RunUntil([&] { return Requests("/quorlin/stage/info") == before + 2; }));
        view->Close();
        Frames(2);
        // Clears the toasts of this case. One left over would end the next case's wait at once,
        // before its own lookup had failed.
        for (ErrorTip* t : P::SceneManager::Instance().FindObjectsOfType<ErrorTip>())
            P::Node::Destroy(t->GetNode());
        Frame();
    }
    EXPECT_EQ(SceneHelper::LastRequestedScene(), "");
}

TEST_F(PushTest, ASongWithoutADifficultyToastsAndStartsNothing) {
    // Free and unlocked but without an easy, normal or hard entry, so a lock cannot be the reason
    // that nothing starts.
    AddToCatalogue({{"aid", "a5"}, {"restriction", {{"unlock_type", 0}, {"unlock_status", true}}}});
    ASSERT_TRUE(PushHandler::Instance().ParsePush("local:push?sid=s-x&aid=a5"));
    Frame();
    PushView* view = OnlyView();
    ASSERT_NE(view, nullptr);
    // The song itself was found, so the toast below comes from the tap and not from a failed
    // lookup.
    ASSERT_NE(view->Song(), nullptr);
    view->playButton->Click();
    EXPECT_TRUE(ToastShown());
    EXPECT_EQ(SceneHelper::LastRequestedScene(), "");
    EXPECT_EQ(PlayRoomCenter::Instance().StageModel(), nullptr);
    // And through the handler directly: nothing to start is never a play room.
    PushSongChoice::ShowPlayRoom(nullptr);
    EXPECT_EQ(SceneHelper::LastRequestedScene(), "");
}

// The reward is reported directly through DealADRewarded, without showing an advertisement. The
// server's answer must name the same song and say it is unlocked; "a8" for "a7", a false status
// and a missing status are all refused.
TEST_F(PushTest, AnUnlockIsConfirmedOnlyForTheSameSong) {
    struct Case {
        const char* what;
        json data;
        bool unlocks;
    };
    const Case cases[] = {
        {"confirmed", {{"aid", "a7"}, {"unlock_status", true}}, true},
        {"another song", {{"aid", "a8"}, {"unlock_status", true}}, false},
        {"not unlocked", {{"aid", "a7"}, {"unlock_status", false}}, false},
        {"keys missing", {{"aid", "a7"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The confirmed case unlocks its model. A new locked "a7" for each case keeps that result
        // out of the next one.
        SongsManager::Instance().mainAudioModels->clear();
        auto song = AddToCatalogue(SongJson("a7", {2}, /*locked=*/true));
        // Clears the stage prepared by an earlier case; otherwise RequestedStage() would still
        // return "s-a7-2" and a refused unlock would look like a start.
        PlayRoomCenter::Instance().PrepareLoading(nullptr);
        SceneHelper::Reset();
        AnswerUnlock({{"status", 1}, {"data", c.data}});
        const int before = Requests("/quorlin/stage/unlocking");
        PushSongChoice::DealADRewarded(song);
        ASSERT_TRUE(RunUntil([&] { return Requests("/quorlin/stage/unlocking") == before + 1; }));
        // The request reaching the server says nothing yet about the reply being handled. The wait
        // is for the visible outcome: a prepared stage when confirmed, a toast when refused.
        ASSERT_TRUE(RunUntil([&] { return c.unlocks ? !RequestedStage().empty() : !Toasts().empty(); }));
        EXPECT_EQ(!PushSongChoice::IsLocked(*song), c.unlocks);
        EXPECT_EQ(RequestedStage(), c.unlocks ? "s-a7-2" : "");
        for (ErrorTip* t : P::SceneManager::Instance().FindObjectsOfType<ErrorTip>())
            P::Node::Destroy(t->GetNode());
        // A confirmed unlock goes on towards the play scenes, so the main list is loaded again for
        // the next case.
        ASSERT_TRUE(P::SceneManager::Instance().LoadScene("MainRoom"));
        Frame();
    }
}

// The sprite manager counts users by song id: one while the view is open, none after it closes. A
// view that kept its hold would leave the count at 1.
TEST_F(PushTest, TheCoverIsHeldWhileTheViewIsOpen) {
    AddToCatalogue(SongJson("a1", {1}));
    ASSERT_TRUE(PushHandler::Instance().ParsePush("local:push?sid=s-a1-1&aid=a1"));
    Frame();
    PushView* view = OnlyView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(StoragedSpritesManager::Instance().Users("a1"), 1);
    // The default cover until the real one arrives.
    EXPECT_EQ(view->coverImage->GetSprite(), StoragedSpritesManager::Instance().SongDefaultCoverSprite());
    view->closeButton->Click();
    Frame();
    EXPECT_TRUE(Views().empty());
    EXPECT_EQ(StoragedSpritesManager::Instance().Users("a1"), 0);
}

TEST_F(PushTest, DeepLinksOpenOnTheMainListAndMalformedOnesAreCaught) {
    AddToCatalogue(SongJson("a1", {1, 3}));
    auto* opener = OpenUrlManager::Instance();
    // Malformed links, raised through the deep-link event as a running game receives them.
    for (const char* link :
         {"quorlin://open?sid=1 2", "no scheme at all", "quorlin://open?sid=12&", "quorlin://open"}) {
        SCOPED_TRACE(link);
        // Raised as an event, a bad link must not throw into the caller; given to TryOpenUrl
        // directly, it must return false. Both ways in are checked for each link.
        EXPECT_NO_THROW(P::AppLinks::RaiseDeepLink(link));
        EXPECT_FALSE(opener->TryOpenUrl(link));
    }
    Frame();
    EXPECT_TRUE(Views().empty());

    // Only on the main list.
    ASSERT_TRUE(P::SceneManager::Instance().LoadScene("First"));
    Frame();
    // A well-formed link to a catalogue song, so the active scene is what refuses it.
    EXPECT_FALSE(opener->TryOpenUrl("quorlin://open?sid=s-a1-3&aid=a1"));
    ASSERT_TRUE(P::SceneManager::Instance().LoadScene("MainRoom"));
    Frame();

    // The upper-case "SID" has to be read as "sid": the song also has an easy stage, and only a
    // link that was understood leads to s-a1-3. The debug flag in the link must leave the view's
    // isDebug false.
    P::AppLinks::RaiseDeepLink("quorlin://open?SID=s-a1-3&aid=a1&is_debug=TRUE");
    Frame();
    PushView* view = OnlyView();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->isDebug);
    ASSERT_NE(view->Stage(), nullptr);
    view->playButton->Click();
    Frame();
    EXPECT_EQ(RequestedStage(), "s-a1-3");
}

TEST_F(PushTest, TheLaunchLinkOpensOncePerProcess) {
    AddToCatalogue(SongJson("a1", {1}));
    P::AppLinks::SetLaunchURL("quorlin://open?sid=s-a1-1&aid=a1");
    auto* opener = OpenUrlManager::Instance();
    // The manager lives as long as the process and an earlier test may have used up its single
    // check, so the flag is cleared by hand.
    opener->launcherUrlChecked = false;
    EXPECT_TRUE(opener->CheckLauncherUrl());
    // The launch link is still set; the flag alone makes the second check answer false.
    EXPECT_FALSE(opener->CheckLauncherUrl());
    Frame();
    EXPECT_EQ(Views().size(), 1u);
}

TEST_F(PushTest, ADeepLinkWithoutASongToastsInItsView) {
    (void)OpenUrlManager::Instance(); // listens to the deep-link event from its start
    // The link names a stage but no song. The view opens all the same and reports the failure
    // itself, through its toast and HasError().
    P::AppLinks::RaiseDeepLink("quorlin://open?sid=s-a1-1");
    PushView* view = OnlyView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(RunUntil([&] { return !Toasts().empty(); }));
    EXPECT_TRUE(ToastShown());
    EXPECT_TRUE(view->HasError());
    // Missing ids never reach the server.
    EXPECT_EQ(Requests("/quorlin/stage/info"), 0);
}

} // namespace
} // namespace Korvo::Game::Testing

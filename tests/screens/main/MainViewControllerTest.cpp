// The main list in the packaged MainRoom scene: its rows, choosing and unlocking songs, the
// keyboard, the sticky search bar, cover leases and every continuation that may outlive it.
#include "MainListFixture.h"

#include "content/hub/PlayRoomCenter.h"
#include "content/local/StoragedSpritesManager.h"
#include "platform/engine/KeyInput.h"
#include "platform/engine/ScrollArea.h"
#include "screens/BaseDialog.h"
#include "screens/ErrorTip.h"
#include "screens/main/ChoiceLevelItem.h"
#include "screens/main/SongCellView.h"

namespace Korvo::Game::Testing {
namespace {

// Builds one catalogue entry. Each number in difficulties indexes names, so only 1 to 3 are valid,
// and each adds a stage under that name. Leaving out unlocked writes no restriction at all, which
// is a different case from passing false, and a tag of 0 writes no sub_mark. Song("locked", {1,
// 3}, false, 1) thus has easy and hard stages, a restriction with unlock_status false, and tag 1.
json Song(const std::string& aid, std::vector<int> difficulties, std::optional<bool> unlocked = std::nullopt,
          int tag = 0) {
    json song = {{"aid", aid}, {"genre", 1}};
    // The empty name at 0 is padding, so that a difficulty number serves directly as the index.
    const char* names[] = {"", "easy", "normal", "hard"};
    for (int d : difficulties)
        song[names[d]] = Stage(aid, d);
    if (unlocked) song["restriction"] = {{"unlock_type", 1}, {"unlock_status", *unlocked}};
    if (tag) song["sub_mark"] = {{"tag", tag}};
    return song;
}

// A null node counts as hidden, so an EXPECT_FALSE on this also passes when the node is missing
// altogether.
bool Shown(const P::Node* n) {
    return n && n->ActiveInHierarchy();
}

int Toasts() {
    return static_cast<int>(P::SceneManager::Instance().FindObjectsOfType<ErrorTip>().size());
}

// Gives null while no chooser is open. The tests look it up again after closing one instead of
// keeping the old pointer.
ChoiceLevelItem* Chooser() {
    return P::SceneManager::Instance().FindObjectOfType<ChoiceLevelItem>();
}

// The recommended song stands last in the served catalogue and must come out first, while the
// other songs are found by aid.
TEST_F(MainListTest, RowsShowTheCatalogueWithTheRecommendedSongFirst) {
    Catalogue(json::array(
        {Song("free", {1}), Song("locked", {1, 3}, false, 1), Song("open", {2}, true), Song("hot", {1, 2, 3}, false)}));
    SongsManager::Instance().SetRecommendedSongAid("hot");
    MainViewController* screen = OpenMainList();
    ASSERT_NE(screen, nullptr);
    // Four songs make six cells: the header at 0, the songs at 1 to 4 and a strip 20 high at 5. A
    // song's cell index is therefore its list index plus one.
    EXPECT_EQ(screen->GetNumberOfCells(), 6);
    EXPECT_EQ(screen->ShownSongs()->front()->aid, "hot");
    EXPECT_EQ(screen->GetCellViewSize(0), 650);
    EXPECT_EQ(screen->GetCellViewSize(1), 220);
    EXPECT_EQ(screen->GetCellViewSize(5), 20);
    EXPECT_EQ(screen->scroller->ViewForRow(0)->Name(), "[Header]");
    EXPECT_EQ(screen->scroller->ViewForRow(1)->Name(), "hot");

    // The star text allows three stars for each difficulty present: two give 0/6 and three give
    // 0/9. "free" and "open" have a single difficulty and so show no text. "hot" is built without
    // a tag of its own, so its HOT comes from the recommendation.
    const struct {
        const char* aid;
        bool playButton;
        const char* tag; // "" hidden
        std::string stars;
    } rows[] = {
        {"free", true, "", ""},          // no restriction: free to play
        {"locked", false, "NEW", "0/6"}, // behind an advertisement, marked new
        {"open", true, "", ""},          // unlocked before
        {"hot", false, "HOT", "0/9"},    // the recommended song's tag wins
    };
    for (const auto& r : rows) {
        SongCellView* cell = Cell(screen, r.aid);
        ASSERT_NE(cell, nullptr) << r.aid;
        EXPECT_EQ(Shown(cell->PlayButton()), r.playButton) << r.aid;
        // The play and advertisement buttons exclude each other, so one expected flag covers both.
        EXPECT_EQ(Shown(cell->ADButton()), !r.playButton) << r.aid;
        EXPECT_EQ(Shown(cell->tagImage->GetNode()), std::string(r.tag) != "") << r.aid;
        if (std::string(r.tag) != "") {
            EXPECT_EQ(cell->tagText->String(), r.tag) << r.aid;
        }
        EXPECT_EQ(Shown(cell->starDescText->GetNode()), !r.stars.empty()) << r.aid;
        if (!r.stars.empty()) {
            EXPECT_EQ(cell->starDescText->String(), r.stars) << r.aid;
        }
        EXPECT_EQ(cell->songText->String(), std::string("Title ") + r.aid);
    }
    // Marks: the locked song has easy and hard only.
    SongCellView* locked = Cell(screen, "locked");
    // The images count from 0 while difficulties count from 1, so index 1 is the normal mark this
    // song must not show.
    EXPECT_TRUE(Shown(locked->difficultyImages[0]->GetNode()));
    EXPECT_FALSE(Shown(locked->difficultyImages[1]->GetNode()));
    EXPECT_TRUE(Shown(locked->difficultyImages[2]->GetNode()));
}

TEST_F(MainListTest, StarsLightUpToTheTotalOfTheDifficulties) {
    json song = Song("s", {1, 3});
    // These replace the stages Song made, adding progress: 100 earns three stars and 40 earns one,
    // so 4 of the possible 6 are lit.
    song["easy"] = Stage("s", 1, 100);
    song["hard"] = Stage("s", 3, 40);
    Catalogue(json::array({song}));
    MainViewController* screen = OpenMainList();
    SongCellView* cell = Cell(screen, "s");
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->starDescText->String(), "4/6");
    int lit = 0, shown = 0;
    // A star counts as lit only if it is also shown, so a light sprite left on a hidden star does
    // not upset the total.
    for (const auto& star : cell->starList) {
        shown += Shown(star->GetNode()) ? 1 : 0;
        lit += Shown(star->GetNode()) && star->GetSprite() == cell->starLight ? 1 : 0;
    }
    EXPECT_EQ(shown, 6);
    EXPECT_EQ(lit, 4);
}

TEST_F(MainListTest, OneDifficultyPlaysAtOnceWithTheCataloguesOwnStage) {
    Catalogue(json::array({Song("one", {2})}));
    MainViewController* screen = OpenMainList();
    Cell(screen, "one")->rowButton->Click();
    EXPECT_EQ(Chooser(), nullptr);
    EXPECT_EQ(SceneHelper::LastRequestedScene(), SceneHelper::kLoading);
    EXPECT_EQ(SceneHelper::PlayRoomRefer, "home");
    const auto& stage = PlayRoomCenter::Instance().StageModel();
    ASSERT_NE(stage, nullptr);
    // Compares addresses, not contents. The play room has to hold the very stage object in the
    // catalogue, so that a change made through one is seen through the other; an equal copy would
    // fail here.
    EXPECT_EQ(stage.get(), &*SongsManager::Instance().audioModels[0]->normal) << "the catalogue's own stage";
    // The difficulty event is expected too, although no chooser was opened to select it.
    EXPECT_TRUE(Sent("home_song_list", "click_play"));
    EXPECT_TRUE(Sent("home_difficulty_select", "click_play_normal"));
}

TEST_F(MainListTest, TheChooserShowsOnlyThePresentDifficultiesAndPlaysTheChosenOne) {
    Catalogue(json::array({Song("two", {1, 3})}));
    MainViewController* screen = OpenMainList();
    Cell(screen, "two")->rowButton->Click();
    backend->RunFrames(1);
    ChoiceLevelItem* chooser = Chooser();
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(Shown(chooser->Panel(1)));
    EXPECT_FALSE(Shown(chooser->Panel(2)));
    EXPECT_TRUE(Shown(chooser->Panel(3)));
    EXPECT_EQ(chooser->songText->String(), "Title two");
    EXPECT_EQ(SceneHelper::LastRequestedScene(), "") << "nothing starts before a choice";

    // The same chooser is used again for the valid choice below, so a refused difficulty must
    // leave it open and working.
    chooser->ChooseDifficulty(2);
    EXPECT_EQ(SceneHelper::LastRequestedScene(), "") << "a difficulty the song lacks chooses nothing";
    chooser->ChooseDifficulty(3);
    EXPECT_EQ(SceneHelper::LastRequestedScene(), SceneHelper::kLoading);
    EXPECT_EQ(PlayRoomCenter::Instance().StageModel()->stage->difficulty, 3);
    EXPECT_TRUE(Sent("home_difficulty_select", "click_play_hard"));
}

TEST_F(MainListTest, TheKeyboardReachesEverySongAndPlaysIt) {
    Catalogue(json::array({Song("a", {1}), Song("b", {1, 2}), Song("c", {1})}));
    MainViewController* screen = OpenMainList();
    // Runs a frame after each key, so that its effect can be checked before the next one is
    // pressed.
    auto press = [this](P::Key k) {
        P::KeyInput::Instance().Press(k);
        backend->RunFrames(1);
    };
    // Nothing is highlighted at first, so the first Down lands on song 0. Highlighted() counts
    // songs, not cells, and leaves the header out.
    press(P::Key::Down);
    EXPECT_EQ(screen->Highlighted(), 0);
    EXPECT_TRUE(Shown(Cell(screen, "a")->highlight.Get()));
    press(P::Key::Down);
    EXPECT_EQ(screen->Highlighted(), 1);
    EXPECT_FALSE(Shown(Cell(screen, "a")->highlight.Get()));
    EXPECT_TRUE(Shown(Cell(screen, "b")->highlight.Get()));

    // Enter opens the chooser; the chooser takes the keys; Escape closes it.
    press(P::Key::Enter);
    ASSERT_NE(Chooser(), nullptr);
    // The chooser begins at 1 and moves to 2, matching this song's difficulty numbers, whereas the
    // list counts its songs from 0.
    EXPECT_EQ(Chooser()->Highlighted(), 1);
    press(P::Key::Down);
    EXPECT_EQ(Chooser()->Highlighted(), 2);
    EXPECT_EQ(screen->Highlighted(), 1) << "the list under the chooser does not move";
    press(P::Key::Escape);
    backend->RunFrames(1);
    EXPECT_EQ(Chooser(), nullptr);

    // With the chooser gone the list has the keys again and still highlights "b". Enter reopens
    // the chooser, Down moves from easy to normal, and the second Enter plays it.
    press(P::Key::Enter);
    press(P::Key::Down);
    press(P::Key::Enter);
    EXPECT_EQ(SceneHelper::LastRequestedScene(), SceneHelper::kLoading);
    EXPECT_EQ(PlayRoomCenter::Instance().StageModel()->stage->difficulty, 2);
}

TEST_F(MainListTest, TheHighlightScrollsFarSongsIntoView) {
    json items = json::array();
    for (int i = 0; i < 30; ++i)
        items.push_back(Song("s" + std::to_string(i), {1}));
    Catalogue(items);
    MainViewController* screen = OpenMainList();
    // All twenty presses are sent before any frame runs, and none may be lost: the first reaches
    // song 0, so the last reaches song 19.
    for (int i = 0; i < 20; ++i)
        P::KeyInput::Instance().Press(P::Key::Down);
    backend->RunFrames(2);
    EXPECT_EQ(screen->Highlighted(), 19);
    P::ScrollArea* area = screen->scroller->Scroll();
    // RowTop takes a cell index, and the header is cell 0, so song 19 is cell 20. Subtracting the
    // scroll offset gives the row's top within the view, and the two checks below require the
    // whole row to fit there.
    const float top = screen->scroller->RowTop(20) - area->ScrollOffset().y;
    EXPECT_GE(top, 0);
    EXPECT_LE(top + MainViewController::kRowHeight, area->GetNode()->RectSize().y + 0.5f);
    EXPECT_NE(Row(screen, "s19"), nullptr) << "its row is built";
}

// A song with no stage must not vanish from the list or break it. Its title would come from a
// stage, so the text stays empty, and a click ends in exactly one toast.
TEST_F(MainListTest, ASongWithoutADifficultyShowsAToastAndStartsNothing) {
    Catalogue(json::array({Song("empty", {}), Song("fine", {1})}));
    MainViewController* screen = OpenMainList();
    SongCellView* cell = Cell(screen, "empty");
    ASSERT_NE(cell, nullptr) << "listed, with an empty row";
    EXPECT_EQ(cell->songText->String(), "");
    cell->rowButton->Click();
    backend->RunFrames(1);
    EXPECT_EQ(SceneHelper::LastRequestedScene(), "");
    EXPECT_EQ(Chooser(), nullptr);
    EXPECT_EQ(Toasts(), 1);
}

TEST_F(MainListTest, AConfirmedUnlockOpensTheSongAndTurnsItsButton) {
    Catalogue(json::array({Song("lock", {1}, false)}));
    ServeUnlock({{"aid", "lock"}, {"unlock_status", true}});
    MainViewController* screen = OpenMainList();
    // Holds a shared reference to the model, so the test can watch unlockStatus change on the same
    // object the list shows.
    const AudioModelRef song = screen->ShownSongs()->front();
    ASSERT_TRUE(Shown(Cell(screen, "lock")->ADButton()));

    // The refused reward goes first because the request count accumulates: it can be checked
    // against 0 only before the real report is sent.
    screen->DealADRewarded(false, song);
    backend->RunFrames(2);
    EXPECT_EQ(Requests("/quorlin/song/unlock"), 0) << "no reward, no report";

    screen->DealADRewarded(true, song);
    // The answer comes back over later frames, so the test waits on the model's flag and then runs
    // one more frame before checking the scene and the row.
    ASSERT_TRUE(RunUntilAnswered([&] { return song->restriction->unlockStatus; }));
    backend->RunFrames(1);
    EXPECT_EQ(SceneHelper::LastRequestedScene(), SceneHelper::kLoading);
    ASSERT_EQ(Requests("/quorlin/song/unlock"), 1);
    {
        // Takes the fixture's mutex to read the recorded bodies, and the braces release it before
        // the row checks that follow.
        std::lock_guard lock(_mutex);
        ASSERT_EQ(unlockBodies.size(), 1u);
        EXPECT_EQ(json::parse(unlockBodies[0]), json({{"reason", "ad"}, {"aid", "lock"}}));
    }
    // The loading scene has only been requested at this point, so the list still exists and its
    // row must already have swapped buttons.
    EXPECT_TRUE(Shown(Cell(screen, "lock")->PlayButton()));
    EXPECT_FALSE(Shown(Cell(screen, "lock")->ADButton()));
}

// In the first case the request succeeds but the answer names a different song; in the second the
// body is a valid confirmation but the HTTP status is 500. Either one must leave the model, the
// row and the scene as they were.
TEST_F(MainListTest, AnUnconfirmedUnlockShowsTheToastAndKeepsTheSongLocked) {
    const struct {
        const char* name;
        json data;
        int http;
    } cases[] = {
        {"another song", {{"aid", "other"}, {"unlock_status", true}}, 200},
        {"server error", {{"aid", "lock"}, {"unlock_status", true}}, 500},
    };
    for (const auto& c : cases) {
        Catalogue(json::array({Song("lock", {1}, false)}));
        ServeUnlock(c.data, c.http);
        MainViewController* screen = OpenMainList();
        const AudioModelRef song = screen->ShownSongs()->front();
        // The server's count carries on from one case to the next, so each case compares against
        // its own starting value.
        const int before = Requests("/quorlin/song/unlock");
        screen->DealADRewarded(true, song);
        ASSERT_TRUE(RunUntilAnswered([&] { return Toasts() > 0; })) << c.name;
        EXPECT_GT(Requests("/quorlin/song/unlock"), before) << c.name;
        EXPECT_FALSE(song->restriction->unlockStatus) << c.name;
        EXPECT_EQ(SceneHelper::LastRequestedScene(), "") << c.name;
        EXPECT_TRUE(Shown(Cell(screen, "lock")->ADButton())) << c.name;
        // Toasts are removed at once, because one left from the first case would satisfy the
        // Toasts() > 0 wait of the second before its answer had arrived.
        for (ErrorTip* t : P::SceneManager::Instance().FindObjectsOfType<ErrorTip>())
            P::Node::DestroyImmediate(t->GetNode());
    }
}

// The held answer fixes the order: the request reaches the server, the list is left, and only then
// does the reply come. The song is held by shared reference and still becomes unlocked, but screen
// must not be used after Leave().
TEST_F(MainListTest, AnUnlockAnsweredAfterTheListWasLeftTouchesNothingOfIt) {
    Catalogue(json::array({Song("lock", {1}, false)}));
    ServeUnlock({{"aid", "lock"}, {"unlock_status", true}});
    holdUnlock = true;
    MainViewController* screen = OpenMainList();
    const AudioModelRef song = screen->ShownSongs()->front();
    screen->DealADRewarded(true, song);
    ASSERT_TRUE(server->WaitForEvent("request:/quorlin/song/unlock"));
    Leave();
    EXPECT_EQ(MainViewController::Current(), nullptr);
    server->Release();
    ASSERT_TRUE(RunUntilAnswered([&] { return song->restriction->unlockStatus; }));
    backend->RunFrames(2);
    EXPECT_NE(SceneHelper::LastRequestedScene(), SceneHelper::kLoading) << "no play starts from a list that is gone";
}

// Catalogue() is not called here, so opening the list starts a load. holdList has to be set
// beforehand, or the answer could arrive before the indicator is checked.
TEST_F(MainListTest, AnEmptyCatalogueLoadsBehindTheIndicator) {
    ServeList(json::array({Song("x", {1}), Song("y", {1})}));
    holdList = true;
    MainViewController* screen = OpenMainList();
    ASSERT_TRUE(server->WaitForEvent("request:/quorlin/stage/list"));
    backend->RunFrames(2);
    EXPECT_TRUE(Shown(screen->loadingObj.Get())) << "the indicator shows while the catalogue loads";
    server->Release();
    ASSERT_TRUE(RunUntilAnswered([&] { return screen->ShownSongs()->size() == 2; }));
    EXPECT_FALSE(Shown(screen->loadingObj.Get()));
    backend->RunFrames(1);
    EXPECT_NE(Cell(screen, "x"), nullptr);
}

TEST_F(MainListTest, AFirstTimePlayerLeavesForTheGuideWhileTheCatalogueLoadsAndNothingBreaks) {
    ServeList(json::array({Song("x", {1}), Song("y", {1})}));
    // Removing the key makes this a first-time player, and it has to happen before the list opens.
    P::SettingsStore::Instance().DeleteKey(BeginnerGuiderHelper::SHOWED_KEY);
    holdList = true;
    OpenMainList();
    ASSERT_TRUE(server->WaitForEvent("request:/quorlin/stage/list"));
    // At 60 frames a second, 20 frames are about 0.33 s and 40 are about 0.67 s, which puts the
    // two checks on either side of the half second.
    backend->RunFrames(20);
    EXPECT_EQ(SceneHelper::LastRequestedScene(), "") << "not before half a second";
    backend->RunFrames(20);
    EXPECT_EQ(SceneHelper::LastRequestedScene(), SceneHelper::kLoading) << "the guide";
    EXPECT_TRUE(BeginnerGuiderHelper::Showed());
    Leave();
    EXPECT_EQ(MainViewController::Current(), nullptr);
    server->Release();
    // The screen is gone by now, so the wait watches the manager's isLoading. The load belongs to
    // the manager and has to finish without a list to show it.
    ASSERT_TRUE(RunUntilAnswered([] { return !SongsManager::Instance().isLoading; }));
    backend->RunFrames(2);
    EXPECT_EQ(SongsManager::Instance().mainAudioModels->size(), 2u) << "the catalogue still arrives";
}

TEST_F(MainListTest, AFailedLoadOffersARetryThatLoadsAgain) {
    {
        // A body that does not parse makes the load fail and brings up the dialog. It is set under
        // the mutex before the list opens.
        std::lock_guard lock(_mutex);
        listBody = "not json";
    }
    MainViewController* screen = OpenMainList();
    ASSERT_TRUE(RunUntilAnswered([] { return !P::SceneManager::Instance().FindObjectsOfType<BaseDialog>().empty(); }));
    BaseDialog* dialog = P::SceneManager::Instance().FindObjectOfType<BaseDialog>();
    EXPECT_FALSE(Shown(screen->loadingObj.Get()));
    // The good answer is put in place before the click, so that the retry is the request that
    // receives it.
    ServeList(json::array({Song("back", {1})}));
    // The second answer waits, so the indicator is seen however quickly a loaded machine answers.
    holdList = true;
    dialog->doneButton->Click();
    backend->RunFrames(1);
    EXPECT_TRUE(Shown(screen->loadingObj.Get()));
    server->Release();
    ASSERT_TRUE(RunUntilAnswered([&] { return screen->ShownSongs()->size() == 1; }));
    // Exactly two requests, the failed one and the one from the button: the list must not retry by
    // itself.
    EXPECT_EQ(Requests("/quorlin/stage/list"), 2);
}

TEST_F(MainListTest, RowsReleaseTheirCoversOnRebindAndWhenTheListGoes) {
    json items = json::array();
    for (int i = 0; i < 12; ++i) {
        // Written out by hand instead of through Song, because each stage needs its own cover
        // address on the test server.
        json song = {
            {"aid", "c" + std::to_string(i)},
            {"easy", Stage("c" + std::to_string(i), 1, -1, server->BaseUrl() + "/cover" + std::to_string(i) + ".png")}};
        items.push_back(song);
    }
    Catalogue(items);
    MainViewController* screen = OpenMainList();
    auto& covers = StoragedSpritesManager::Instance();
    EXPECT_GE(covers.Users("c0"), 1);
    // Far down: the first rows' views now show other songs, and their leases went with them.
    screen->scroller->Scroll()->SetScrollOffset({0, 100000});
    // With a header of 650, twelve rows of 220 and 20 at the end, the content is 3310 high. The
    // offset just set lies far beyond that, so the list comes to rest on its last rows, "c11"
    // among them.
    backend->RunFrames(2);
    EXPECT_EQ(Row(screen, "c0"), nullptr);
    backend->RunFrames(200); // the preloader's downloads end (the server has no covers)
    EXPECT_EQ(covers.Users("c0"), 0);
    EXPECT_GE(covers.Users("c11"), 1);

    // Leaving must give back the leases of the rows still on view too, so all twelve counts are
    // expected to be zero.
    Leave();
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(covers.Users("c" + std::to_string(i)), 0) << i;
}

TEST_F(MainListTest, CoversBeyondTheFourthArePreloadedInOrder) {
    // Four songs are the boundary and must start no preload at all; with ten, "p4" to "p9" are
    // expected in list order.
    for (int n : {4, 10}) {
        json items = json::array();
        for (int i = 0; i < n; ++i) {
            const std::string aid = "p" + std::to_string(i);
            items.push_back({{"aid", aid}, {"easy", Stage(aid, 1, -1, server->BaseUrl() + "/" + aid + ".png")}});
        }
        Catalogue(items);
        MainViewController* screen = OpenMainList();
        // Started() is compared only after the preloader has stopped, when its record is complete.
        ASSERT_TRUE(RunUntilAnswered([&] { return !screen->Preloader().Running(); }));
        std::vector<std::string> expected;
        for (int i = 4; i < n; ++i)
            expected.push_back("p" + std::to_string(i));
        EXPECT_EQ(screen->Preloader().Started(), expected) << n << " songs";
    }
}

// The notch is 100 high and moves the sticking point to -100, with safeAreaYMin at 100. The corner
// cutout is ignored, so the bar sticks at -40 and safeAreaYMin stays 0, as with no cutout.
TEST_F(MainListTest, TheSearchBarScrollsWithTheListAndSticksBelowACutout) {
    const struct {
        std::vector<P::Rect> cutouts;
        float stickAt;
    } cases[] = {
        {{}, -40.0f},
        {{P::Rect{400, 1820, 280, 100}}, -100.0f}, // a notch across the top edge
        {{P::Rect{0, 1880, 100, 40}}, -40.0f},     // too narrow to count
    };
    json items = json::array();
    for (int i = 0; i < 20; ++i)
        items.push_back(Song("s" + std::to_string(i), {1}));
    Catalogue(items);
    for (const auto& c : cases) {
        // The cutouts are set before each opening, and every case gets a newly opened list over
        // the same catalogue.
        P::TouchInput::Instance().SetCutOuts(c.cutouts);
        MainViewController* screen = OpenMainList();
        P::Node* bar = screen->SearchBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_FLOAT_EQ(bar->LocalPosition().y, -600.0f);
        // The bar moves one for one with the list: -600 + 200 = -400. An offset of 2000 would
        // carry it to 1400, so it stops at stickAt instead.
        screen->scroller->Scroll()->SetScrollOffset({0, 200});
        EXPECT_FLOAT_EQ(bar->LocalPosition().y, -400.0f);
        screen->scroller->Scroll()->SetScrollOffset({0, 2000});
        EXPECT_FLOAT_EQ(bar->LocalPosition().y, c.stickAt);
        EXPECT_FLOAT_EQ(screen->safeAreaYMin, c.stickAt == -40.0f ? 0.0f : -c.stickAt);
    }
}

// Odd songs carry tag 1 and even ones none, so the filter keeps 10 of 20, and the header and end
// strip bring the cells to 12.
TEST_F(MainListTest, TheSearchSeamNarrowsTheListAndTheBackToTopButtonReturns) {
    json items = json::array();
    for (int i = 0; i < 20; ++i)
        items.push_back(Song("s" + std::to_string(i), {1}, std::nullopt, i % 2));
    Catalogue(items);
    MainViewController* screen = OpenMainList();
    screen->SetSongFilter([](const AudioModel& s) { return s.subMark && s.subMark->tag == 1; });
    EXPECT_EQ(screen->ShownSongs()->size(), 10u);
    EXPECT_EQ(screen->GetNumberOfCells(), 12);
    screen->SetNoSearch(true);
    // The header grows from 650 to 770 while the no-search state is on.
    EXPECT_EQ(screen->GetCellViewSize(0), 770);
    screen->SetSongFilter(nullptr);
    screen->SetNoSearch(false);
    // Compares the shared pointers: clearing the filter must return the manager's own list, not a
    // copy with the same songs.
    EXPECT_EQ(screen->ShownSongs(), SongsManager::Instance().mainAudioModels) << "the whole main list again";

    P::ScrollArea* area = screen->scroller->Scroll();
    area->SetScrollOffset({0, 3000});
    backend->RunFrames(1);
    EXPECT_TRUE(Shown(screen->scrollToUpButton.Get()));
    screen->scrollToUpButton->GetComponent<P::Button>()->Click();
    // The return to the top may take many frames, so the test allows up to 600, then runs one more
    // before expecting the button to be hidden.
    ASSERT_TRUE(backend->RunUntil([&] { return area->ScrollOffset().y == 0; }, 600));
    backend->RunFrames(1);
    EXPECT_FALSE(Shown(screen->scrollToUpButton.Get()));
}

} // namespace
} // namespace Korvo::Game::Testing

/*
 * Runs the main song list: it fetches the catalogue, feeds rows to the recycling list, places the
 * search bar while scrolling, and takes a chosen song through its lock and advertisement to the
 * play room. The catalogue or the search bar sets the base list, an optional filter narrows it to
 * _shown, and rows, highlight and song count are all read from _shown. Any change to these inputs
 * must therefore pass through RefreshShownSongs before the list reloads. Callbacks that may fire
 * late hold a ComponentRef and check it, since the screen can be destroyed while they wait.
 */
#include "screens/main/MainViewController.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "ads/ADHelper.h"
#include "content/hub/BeginnerGuiderHelper.h"
#include "content/hub/SceneHelper.h"
#include "content/music/SoundManager.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/Time.h"
#include "platform/engine/Layout.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/ScrollArea.h"
#include "platform/engine/TouchInput.h"
#include "screens/BaseDialog.h"
#include "screens/DialogTool.h"
#include "screens/I18N.h"
#include "screens/MyMusicAddPanel.h"
#include "screens/Setting.h"
#include "screens/UISound.h"
#include "screens/calibration/CalibrationPanel.h"
#include "screens/main/AdUnlock.h"
#include "screens/main/CellViewMainHeader.h"
#include "screens/main/ListHighlight.h"
#include "screens/main/SongCellView.h"
#include "screens/main/SongMarks.h"
#include "screens/main/SongPlayChoice.h"
#include "screens/search/SearchView.h"
#include "services/ExceptionHelper.h"
#include "services/Tracker.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;
using Korvo::Ads::ADHelper;
using Korvo::Ads::ADPlacement;

namespace {

// Holds the screen set by the latest Awake; being a function-local static, it is created on first
// use.
P::ComponentRef<MainViewController>& CurrentRef() {
    static P::ComponentRef<MainViewController> current;
    return current;
}

// Outlives any single screen, so it can be set before the list's scene exists. Start reads and
// clears it in one step, so one request opens the panel once.
bool& SettingsOnStart() {
    static bool open = false;
    return open;
}

Tracker::Extra AidExtra(const AudioModel& song) {
    Tracker::Extra extra = Tracker::Extra::object();
    extra["aid"] = song.aid.value_or("");
    return extra;
}

// Half the search bar's height: its centre is what the scroll moves, so once it sticks it hides
// the list down to this far below its stuck position.
constexpr float kSearchBarHalfHeight = 48.0f;

} // namespace

// Registers the row, search and add-music components along with the screen itself, because the
// scene's layout and its list depend on them.
void MainViewController::Register() {
    if (!P::ComponentRegistry::IsRegistered("MainViewController"))
        P::ComponentRegistry::Register<MainViewController>("MainViewController");
    SongListRows::Register();
    CellViewMainHeader::Register();
    RegisterSearchComponents(); // the scene's search bar
    RegisterMyMusicAddComponents();
}

// Null before the first Awake and after the current screen's OnDestroy.
MainViewController* MainViewController::Current() {
    return CurrentRef().Get();
}

namespace {
// Works like SettingsOnStart, for the calibration panel.
bool& CalibrationOnStart() {
    static bool open = false;
    return open;
}
} // namespace

void MainViewController::OpenCalibrationOnStart(bool open) {
    CalibrationOnStart() = open;
}

void MainViewController::OpenSettingsOnStart(bool open) {
    SettingsOnStart() = open;
}

// Fields guarded by Has are optional and their users check for null. Templates and the reference
// height pass their present values as fallbacks. The list component is looked up on the scroll
// node, and Awake adds one if it is absent.
void MainViewController::Load(const P::LayoutFields& f) {
    scrollView = f.NodeValue("scrollView");
    if (P::Node* n = scrollView.Get()) scroller = n->GetComponent<P::RecyclingListView>();
    headerTemplate = f.String("headerTemplate", headerTemplate);
    rowTemplate = f.String("rowTemplate", rowTemplate);
    footerTemplate = f.String("footerTemplate", footerTemplate);
    if (f.Has("scrollToUpButton")) scrollToUpButton = f.NodeValue("scrollToUpButton");
    if (f.Has("loadingObj")) loadingObj = f.NodeValue("loadingObj");
    referenceHeight = f.Float("referenceHeight", referenceHeight);
    if (f.Has("searchBar")) searchBar = f.NodeValue("searchBar");
    if (f.Has("settingsButton")) settingsButton = f.ComponentValue<P::Button>("settingsButton");
    if (f.Has("addMusicButton")) addMusicButton = f.ComponentValue<P::Button>("addMusicButton");
    if (f.Has("songCountText")) songCountText = f.ComponentValue<P::Text>("songCountText");
}

void MainViewController::Awake() {
    CurrentRef() = P::ComponentRef<MainViewController>(this);
    // The layout may name a plain scroll node, in which case the list component is created here,
    // before Prepare and before Start looks for its scroll area.
    if (P::Node* n = scrollView.Get(); n && !scroller) scroller = n->AddComponent<P::RecyclingListView>();
    if (auto* list = scroller.Get()) SongListRows::Prepare(*list);
    if (P::Node* up = scrollToUpButton.Get())
        if (auto* b = up->GetComponent<P::Button>())
            _upClick = b->OnClick().AddListener([this] { ScrollToTopButtonClicked(); });
    // These two open panels without touching the screen, so unlike the up button they capture
    // nothing.
    if (auto* b = settingsButton.Get()) _settingsClick = b->OnClick().AddListener([] { Setting::Open(); });
    if (auto* b = addMusicButton.Get()) _addMusicClick = b->OnClick().AddListener([] { MyMusicAddPanel::Open(); });
}

void MainViewController::Start() {
    // Comes first so that a catalogue already in memory is shown at once; otherwise the fetch
    // begins here.
    PrepareFetchModels();
    if (P::Node* up = scrollToUpButton.Get()) up->SetActive(false);

    SoundManager::Instance().PlayBGM();
    // A first-time player goes to the guide; the short wait lets the list show first.
    if (!BeginnerGuiderHelper::Showed()) _guideAt = P::Time::FrameTime() + kGuideDelaySeconds;

    const std::string shake = SoundManager::SettingKeyStr(SettingItem::Shake);
    auto& store = P::SettingsStore::Instance();
    // Without a stored setting the sound manager's own value stands; with one, 1 means on and
    // anything else off.
    if (store.HasKey(shake)) SoundManager::Instance().needVibrate = store.GetInt(shake) == 1;

    // Must come before the first OnScrollerScrolled below, which uses the inset to find where the
    // bar sticks.
    ReadSafeArea();
    if (auto* list = scroller.Get())
        if (auto* area = list->Scroll()) {
            _scrolled = area->onValueChanged.AddListener([this](P::Vec2 offset) { OnScrollerScrolled(offset); });
            // Called once by hand, because the bar needs its place before any scroll event
            // arrives.
            OnScrollerScrolled(area->ScrollOffset());
        }
    _keys = P::KeyInput::Instance().AddHandler([this](P::Key key) { return KeyPressed(key); });
    // The exchange clears the request while reading it, so returning to the list later does not
    // open the panel again.
    if (std::exchange(SettingsOnStart(), false)) Setting::Open();
    if (std::exchange(CalibrationOnStart(), false)) CalibrationPanel::Open();
    if (SearchView* view = SearchViewOf()) {
        P::ComponentRef<MainViewController> self(this);
        P::ComponentRef<SearchView> bar(view);
        view->ReLoadData([self, bar] {
            MainViewController* screen = self.Get();
            SearchView* v = bar.Get();
            if (!screen || !v) return;
            // Set before SetShownSongs, whose reload asks for the header height and places the bar
            // according to this flag.
            screen->_noSearch = v->_noSearch;
            screen->SetShownSongs(v->mainAudioModels);
        });
    }
}

// Null when the layout has no bar or the bar lacks the component, and callers then carry on
// without search.
SearchView* MainViewController::SearchViewOf() const {
    P::Node* bar = searchBar.Get();
    return bar ? bar->GetComponent<SearchView>() : nullptr;
}

// Converts a wide notch at the top from screen pixels to layout units. With a reference height of
// 1600, a notch 90 pixels high on a 2400 pixel screen gives 60. Without such a notch, or on an
// exception, the inset is 0.
void MainViewController::ReadSafeArea() {
    safeAreaYMin = 0.0f;
    try {
        const auto& input = P::TouchInput::Instance();
        const P::Vec2 screen = input.ScreenSize();
        if (screen.x <= 0 || screen.y <= 0) return;
        for (const P::Rect& cut : input.CutOuts()) {
            // A notch across the top edge (the screen's origin is its lower-left corner; some
            // devices report the top one above the screen, with y below 0 in their own terms).
            const bool atTop = cut.y < 0 || cut.y + cut.height >= screen.y - 0.5f;
            // A cut-out no wider than a fifth of the screen, such as a small camera hole, does not
            // push the bar down. The first one that qualifies decides.
            if (atTop && cut.width > screen.x / 5.0f) {
                safeAreaYMin = referenceHeight * cut.height / screen.y;
                break;
            }
        }
    } catch (const std::exception& e) {
        ExceptionHelper::Handle(e, ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
        safeAreaYMin = 0.0f;
    }
}

void MainViewController::OnDestroy() {
    // Compared first, since another list screen may already have put itself here in its own Awake.
    if (CurrentRef().Get() == this) CurrentRef().Reset();
    ReleaseCatalogueHandlers();
    if (_keys) P::KeyInput::Instance().RemoveHandler(_keys);
    _keys = 0;
    if (auto* list = scroller.Get()) {
        if (auto* area = list->Scroll()) area->onValueChanged.RemoveListener(_scrolled);
        // The list must not call back into a screen that is gone.
        if (list->DataSource() == this) list->SetDataSource(nullptr);
    }
    if (P::Node* up = scrollToUpButton.Get())
        if (auto* b = up->GetComponent<P::Button>()) b->OnClick().RemoveListener(_upClick);
    if (auto* b = settingsButton.Get()) b->OnClick().RemoveListener(_settingsClick);
    if (auto* b = addMusicButton.Get()) b->OnClick().RemoveListener(_addMusicClick);
    _preloader.Stop();
    // A negative time means that no guide is due.
    _guideAt = -1.0;
}

void MainViewController::ReleaseCatalogueHandlers() {
    // The flag makes this harmless to call twice, or when the catalogue was already loaded and no
    // handlers were ever added.
    if (!_fetchHandlersSet) return;
    auto& songs = SongsManager::Instance();
    songs.FetchedHandler.RemoveListener(_fetched);
    songs.FetchFailureHandler.RemoveListener(_failed);
    _fetchHandlersSet = false;
}

// ---- The catalogue ----

void MainViewController::PrepareFetchModels() {
    auto& songs = SongsManager::Instance();
    // A loaded catalogue needs neither handlers nor a fetch. LoadUIData sets the list's data
    // source itself on this path.
    if (!songs.mainAudioModels->empty()) {
        if (P::Node* l = loadingObj.Get()) l->SetActive(false);
        LoadUIData();
        return;
    }
    if (auto* list = scroller.Get()) list->SetDataSource(this);
    if (P::Node* l = loadingObj.Get()) l->SetActive(true);
    // This screen's handlers replace the earlier ones; each checks that the screen still exists
    // (a first-time player leaves for the guide while the catalogue may still be loading).
    ReleaseCatalogueHandlers();
    songs.FetchedHandler.RemoveAllListeners();
    songs.FetchFailureHandler.RemoveAllListeners();
    P::ComponentRef<MainViewController> self(this);
    _fetched = songs.FetchedHandler.AddListener([self] {
        MainViewController* screen = self.Get();
        if (!screen) return;
        if (P::Node* l = screen->loadingObj.Get()) l->SetActive(false);
        // The fetched event can arrive with an error set, so it is checked here as well as in the
        // failure handler.
        if (!SongsManager::Instance().HasError)
            screen->LoadUIData();
        else
            screen->ShowRetryDialog();
    });
    _failed = songs.FetchFailureHandler.AddListener([self] {
        MainViewController* screen = self.Get();
        if (!screen) return;
        if (P::Node* l = screen->loadingObj.Get()) l->SetActive(false);
        screen->ShowRetryDialog();
    });
    _fetchHandlersSet = true;
    // Started after both handlers are in place, so that a fetch which finishes immediately is
    // still heard.
    songs.Fetch();
}

void MainViewController::ShowRetryDialog() {
    P::ComponentRef<MainViewController> self(this);
    // One function serves both callbacks of the dialog. It dismisses the dialog first, then
    // fetches again with the handlers still registered, so another failure brings up a new dialog.
    auto retry = [self](BaseDialog* dialog) {
        if (dialog) dialog->Dismiss();
        MainViewController* screen = self.Get();
        if (!screen) return;
        if (P::Node* l = screen->loadingObj.Get()) l->SetActive(true);
        SongsManager::Instance().Fetch();
    };
    BaseDialog* dialog =
        DialogTool::Instance()->CreateErrorDialog(I18N::Text("loading_fail_retry"), DialogTool::kDefaultTitle,
                                                  DialogTool::kDefaultDone, retry, std::nullopt, retry, {});
    if (dialog) dialog->Show();
}

void MainViewController::LoadUIData() {
    // The bar starts on its first category with the whole main list, which the list shows as it is.
    if (SearchView* view = SearchViewOf()) view->LoadUIData();
    std::vector<LoadURLInfos> infos;
    for (const auto& song : *SongsManager::Instance().mainAudioModels) {
        const StageModel* first = SongMarks::FirstStage(*song);
        // Songs without a cover address are left out of the preloading but stay in the list.
        if (!first || !first->stage || !first->stage->cover) continue;
        const auto url = first->stage->cover->URL();
        if (!url || url->empty()) continue;
        infos.push_back({*url, song->aid.value_or("")});
    }
    // Must precede the reload below, because the list asks this screen for counts and heights
    // taken from _shown.
    RefreshShownSongs();
    _preloader.Start(std::move(infos));
    if (auto* list = scroller.Get()) {
        if (list->DataSource() == nullptr) list->SetDataSource(this);
        list->ReloadData();
    }
}

// ---- The search bar's seam ----

void MainViewController::RefreshShownSongs() {
    // A null _source means the whole catalogue.
    AudioModelListRef base = _source ? _source : SongsManager::Instance().mainAudioModels;
    if (!_filter) {
        // Without a filter the base list is shared, not copied. With one, a new list is built and
        // the base stays untouched, so the filter can be lifted again.
        _shown = base ? base : std::make_shared<AudioModelList>();
    } else {
        auto list = std::make_shared<AudioModelList>();
        if (base)
            for (const auto& song : *base)
                if (song && _filter(*song)) list->push_back(song);
        _shown = std::move(list);
    }
    // The cast keeps -1 a negative number in the comparison. A highlight on index 7 moves to 0
    // when five songs remain, and to -1 when none do.
    if (_highlighted >= static_cast<int>(_shown->size())) _highlighted = _shown->empty() ? -1 : 0;
    if (auto* t = songCountText.Get())
        t->SetText(I18N::TextWithArgs("main_song_count", {std::to_string(_shown->size())}));
}

// Passing null returns the list to the main catalogue. A filter already set still applies to the
// new songs.
void MainViewController::SetShownSongs(AudioModelListRef songs) {
    _source = std::move(songs);
    ReloadList();
}

// An empty predicate lifts the filter.
void MainViewController::SetSongFilter(SongPredicate predicate) {
    _filter = std::move(predicate);
    ReloadList();
}

void MainViewController::SetNoSearch(bool noResult) {
    _noSearch = noResult;
    // The header is given a different height when a search finds nothing, so the rows must be
    // measured again.
    ReloadList();
}

void MainViewController::ReloadList() {
    RefreshShownSongs();
    if (auto* list = scroller.Get()) {
        list->ReloadData();
        // The bar is placed again from the current offset, since its position and the no-result
        // view depend on more than scrolling.
        if (auto* area = list->Scroll()) OnScrollerScrolled(area->ScrollOffset());
    }
}

// ---- The list's rows ----

int MainViewController::GetNumberOfCells() const {
    return SongListRows::Count(_shown->size());
}

float MainViewController::GetCellViewSize(size_t dataIndex) const {
    // Has to agree with RowTemplate about which row is which, so both derive it from the same song
    // count through SongListRows.
    return SongListRows::Height(dataIndex, _shown->size(), _noSearch ? kHeaderHeightNoResult : kHeaderHeight);
}

int MainViewController::RowTemplate(size_t row) const {
    return SongListRows::KindOf(row, _shown->size());
}

P::Node* MainViewController::CreateRowView(int kind, P::Node* parent) {
    return SongListRows::CreateView(kind, {headerTemplate, rowTemplate, footerTemplate}, parent, "MainViewController");
}

// Row 0 is the header and songs start at row 1, so row 3 shows _shown[2]. The same shift by one
// applies to the highlight.
void MainViewController::GetCellView(P::Node* view, size_t dataIndex) {
    if (view == nullptr) return;
    const SongListRows::Kind kind = SongListRows::NameView(*view, dataIndex, *_shown);
    if (kind == SongListRows::kHeaderRow) {
        // Handed over each time the header row is filled, so the bar refers to the view now in
        // use.
        if (SearchView* bar = SearchViewOf()) bar->_mainHeader = view->Find("Frame");
        return;
    }
    // What remains besides songs needs no data.
    if (kind != SongListRows::kSongRow) return;
    P::ComponentRef<MainViewController> self(this);
    SongListRows::BindSong(
        *view, (*_shown)[dataIndex - 1],
        [self](const AudioModelRef& chosen) {
            if (MainViewController* screen = self.Get()) screen->DealCellSelected(chosen);
        },
        static_cast<int>(dataIndex) - 1 == _highlighted);
}

// ---- Scrolling ----

void MainViewController::OnScrollerScrolled(P::Vec2 scrollPosition) {
    P::Node* bar = searchBar.Get();
    if (!bar) return;
    // The highest place the bar may take, lowered by the notch when there is one.
    const float top = std::min(FILTER_MAX_Y, -safeAreaYMin);
    // The bar moves one for one with the content between its two limits: an offset of 450 asks for
    // y -150, and further scrolling raises it until it sticks at top.
    const float y = std::min(std::max(scrollPosition.y - 600.0f, FILTER_MIN_Y), top);
    bar->SetLocalPosition({0.0f, y, 0.0f});
    // The no-result view shows while the bar is below its stuck position and hides once it sticks.
    if (_noSearch)
        if (P::Node* none = bar->Find("NoSearchView")) none->SetActive(y < top);
}

void MainViewController::ScrollToTopButtonClicked() {
    UISound::Play(SoundType::Next);
    auto* list = scroller.Get();
    _backToTop.Start(list ? list->Scroll() : nullptr);
    UISound::Play(SoundType::Back);
}

void MainViewController::Update() {
    // Checked per frame rather than awaited: the check ends with the list. A list under a
    // dialog the player must answer (the catalogue's retry) keeps still.
    if (_guideAt >= 0 && P::Time::FrameTime() >= _guideAt && !DialogOpen()) {
        // Cleared before the guide is opened, so that the attempt is made once.
        _guideAt = -1.0;
        TryShowGuiderRoom();
    }
    _preloader.Step();

    // Looked up each frame, as the list or its scroll area may be missing.
    if (P::ScrollArea* area = scroller.Get() ? scroller->Scroll() : nullptr)
        _backToTop.Step(*area, scrollToUpButton.Get());
}

// ---- The keyboard ----

bool MainViewController::DialogOpen() const {
    for (BaseDialog* d : P::SceneManager::Instance().FindObjectsOfType<BaseDialog>())
        if (!d->IsDismissed()) return true;
    return false;
}

// Wider than DialogOpen, which the guide's timer uses: an open settings panel also takes the arrow
// keys away from the list, yet does not delay the guide.
bool MainViewController::SomethingAbove() const {
    if (DialogOpen()) return true;
    for (Setting* s : P::SceneManager::Instance().FindObjectsOfType<Setting>())
        if (s->IsActiveAndEnabled()) return true;
    return false;
}

bool MainViewController::KeyPressed(P::Key key) {
    // The search hook is asked before anything else, even while a dialog is open.
    if (searchKeys && searchKeys(key)) return true;
    // The search bar under a dialog or the settings panel does not open.
    if (SomethingAbove()) return key == P::Key::Find;
    switch (key) {
    case P::Key::Up:
        SetHighlighted(ListHighlight::Step(_highlighted, -1, _shown->size()));
        return true;
    case P::Key::Down:
        SetHighlighted(ListHighlight::Step(_highlighted, 1, _shown->size()));
        return true;
    case P::Key::Enter:
    case P::Key::Space:
        // With nothing highlighted, the first press just marks the first song, so that a stray
        // Enter does not start one.
        if (_highlighted < 0) {
            SetHighlighted(ListHighlight::Step(_highlighted, 1, _shown->size()));
            return true;
        }
        // The index is within _shown, because SetHighlighted and RefreshShownSongs both bring it
        // back into range.
        DealCellSelected((*_shown)[static_cast<size_t>(_highlighted)]);
        return true;
    default:
        return false;
    }
}

// An index outside the list clears the highlight. The back-to-top motion is stopped first, or it
// would pull the list away from the chosen row on the next frames.
void MainViewController::SetHighlighted(int index) {
    _highlighted = index >= 0 && index < static_cast<int>(_shown->size()) ? index : -1;
    _backToTop.Stop();
    ShowHighlight();
    auto* list = scroller.Get();
    P::ScrollArea* area = list ? list->Scroll() : nullptr;
    if (_highlighted < 0 || !area) return;
    // One is added for the header row.
    const size_t row = static_cast<size_t>(_highlighted) + 1;
    const float viewHeight = area->GetNode() ? area->GetNode()->RectSize().y : 0.0f;
    // How far the stuck bar reaches down from the view's top: stuck at -60, it covers 48 + 60 =
    // 108 pixels.
    const float covered = kSearchBarHalfHeight - std::min(FILTER_MAX_Y, -safeAreaYMin);
    const float offset = ListHighlight::OffsetShowing(area->ScrollOffset().y, list->RowTop(row), kRowHeight, viewHeight,
                                                      covered, area->MaxOffset().y);
    // Skipped when the row is already in full view, so moving among visible rows leaves the scroll
    // position alone.
    if (offset != area->ScrollOffset().y) area->SetScrollOffset({0.0f, offset});
}

void MainViewController::ShowHighlight() {
    auto* list = scroller.Get();
    if (!list) return;
    // Only rows with a live view are touched; a row that scrolls in later gets its mark from
    // GetCellView.
    for (size_t row = list->FirstLiveRow(); row < list->EndLiveRow(); ++row) {
        P::Node* view = list->ViewForRow(row);
        if (auto* cell = view ? view->GetComponent<SongCellView>() : nullptr)
            cell->SetHighlighted(static_cast<int>(row) - 1 == _highlighted);
    }
}

// ---- Choosing a song ----

void MainViewController::DealCellSelected(const AudioModelRef& song) {
    if (!song) return;
    // An unlocked song goes straight to the difficulty choice, while a locked one goes through an
    // advertisement first.
    if (!SongMarks::IsLocked(*song)) {
        Tracker::Send("home", "song_list", "click_play", std::nullopt, std::nullopt, AidExtra(*song));
        TryShowPlayRoom(song);
        return;
    }
    Tracker::Send("home", "song_list", "click_unlock_play", std::nullopt, std::nullopt, AidExtra(*song));
    ADPlacement placement = ADPlacement::manual;
    // On the first visit of the list in this run the second rewarded unit stands in.
    if (SceneHelper::GetSceneShownCount(SceneHelper::kMainRoom) < 2) {
        Tracker::Send("fast_ad", "main", "check_ad");
        // The fast placement is chosen just when the manual one is not ready.
        if (!ADHelper::IsReady(ADPlacement::manual)) {
            Tracker::Send("fast_ad", "main", "fast_on");
            placement = ADPlacement::fast;
        }
        // This reports the state for tracking and does not change the placement chosen above.
        if (!ADHelper::IsReady(ADPlacement::fast)) Tracker::Send("fast_ad", "main", "fast_not_ready");
    }
    P::ComponentRef<MainViewController> self(this);
    ADHelper::TryShow(placement, [self, song](bool rewarded) {
        // The advertisement may close after the player left the list (a deep link, the guide).
        if (MainViewController* screen = self.Get()) screen->DealADRewarded(rewarded, song);
    });
}

void MainViewController::DealADRewarded(bool rewarded, const AudioModelRef& song) {
    // An advertisement closed without its reward changes nothing, and the song stays locked.
    if (!rewarded || !song) return;
    P::Spawn(ReportADRewarded(song));
}

// The screen goes in as a weak check for the toast, and the callback holds its own reference for
// the same reason.
P::Task<bool> MainViewController::ReportADRewarded(AudioModelRef song) {
    P::ComponentRef<MainViewController> self(this);
    return AdUnlock::Report(song, P::ComponentRef<P::Component>(this), [self, song] {
        if (MainViewController* screen = self.Get()) {
            screen->TryShowPlayRoom(song);
            // The song is marked unlocked by now, so filling the rows again lets its cell reflect
            // that.
            screen->ReloadList();
        }
    });
}

void MainViewController::TryShowPlayRoom(const AudioModelRef& song) {
    // The handler captures nothing, so a difficulty chosen after this screen is gone can still
    // start the song.
    SongPlayChoice::Offer(song, [](const std::shared_ptr<StageModel>& stage) { ShowPlayRoom(stage); });
}

void MainViewController::ShowPlayRoom(const std::shared_ptr<StageModel>& stage) {
    // A stage without its details has neither ids to report nor a difficulty to name, so it is
    // ignored.
    if (!stage || !stage->stage) return;
    const StageMetaModel& meta = *stage->stage;
    Tracker::Extra extra = Tracker::Extra::object();
    extra["aid"] = meta.aid.value_or("");
    extra["sid"] = meta.sid.value_or("");
    Tracker::Send("home", "difficulty_select", std::string("click_play_") + SongMarks::DifficultyName(meta.difficulty),
                  std::nullopt, std::nullopt, extra);
    UISound::Play(SoundType::Play);
    SceneHelper::ShowPlayRoom(stage, "home");
}

void MainViewController::TryShowGuiderRoom() {
    // Asked again, because the guide may have been shown between Start, which set the timer, and
    // now.
    if (!BeginnerGuiderHelper::Showed()) SceneHelper::ShowGuiderRoom();
}

} // namespace Korvo::Game

/*
 * Drives the screen after a play: it refreshes the catalogue with the result, starts the sending
 * of kept reports and lists suggested songs under a header. Start takes the stage and the songs
 * first, then becomes the list's data source, and the list calls back for counts, heights and
 * views. Taps in those rows lead back to the main list, into another play, or through an
 * advertisement and unlock. Callbacks that may fire later hold a component reference and do
 * nothing once the screen is gone.
 */
#include "screens/result/ResultViewController.h"

#include <utility>

#include "ads/ADHelper.h"
#include "content/hub/BeginnerGuiderHelper.h"
#include "content/hub/PlayRoomCenter.h"
#include "content/hub/SceneHelper.h"
#include "content/local/StoreReviewHelper.h"
#include "content/local/StoreReviewManager.h"
#include "platform/core/Log.h"
#include "platform/engine/Layout.h"
#include "platform/engine/ScrollArea.h"
#include "playroom/view/controller/PlayResultKeeper.h"
#include "screens/SongRecommendation.h"
#include "screens/UISound.h"
#include "screens/main/AdUnlock.h"
#include "screens/main/SongMarks.h"
#include "screens/main/SongPlayChoice.h"
#include "screens/result/CellViewResultHeader.h"
#include "services/ResultReportOutbox.h"
#include "services/Tracker.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;
using Korvo::Ads::ADHelper;
using Korvo::Ads::ADPlacement;

namespace {

// Kept as a reference that can turn null, not a raw pointer, so Current can report that no screen
// exists.
P::ComponentRef<ResultViewController>& CurrentRef() {
    static P::ComponentRef<ResultViewController> current;
    return current;
}

// Both keys are present even without a stage or record, then holding empty strings, so events keep
// the same shape.
nlohmann::ordered_json AidSid(const StageModel* stage) {
    nlohmann::ordered_json extra = nlohmann::ordered_json::object();
    const StageMetaModel* meta = stage && stage->stage ? &*stage->stage : nullptr;
    extra["aid"] = meta ? meta->aid.value_or("") : "";
    extra["sid"] = meta ? meta->sid.value_or("") : "";
    return extra;
}

// Shared by all instances and created on first use, so a watcher can be set before any result
// screen exists.
ResultViewController::ReplayWatcher& Watcher() {
    static ResultViewController::ReplayWatcher watcher;
    return watcher;
}

} // namespace

void ResultViewController::SetReplayWatcher(ReplayWatcher watcher) {
    Watcher() = std::move(watcher);
}

void ResultViewController::Register() {
    if (!P::ComponentRegistry::IsRegistered("ResultViewController"))
        P::ComponentRegistry::Register<ResultViewController>("ResultViewController");
    CellViewResultHeader::Register();
    SongListRows::Register();
    // The kept report names the songs this screen will show: the same choice, made without its
    // side effect on the recommended song.
    PlayResultKeeper::SetSuggestionsSource([] {
        // Captures nothing and reads the hub when called, so it works while no result screen
        // exists. Without a stage or its record the list of aids is empty.
        std::vector<std::string> aids;
        const auto& stage = PlayRoomCenter::Instance().StageModel();
        if (!stage || !stage->stage) return aids;
        for (const auto& song : SongRecommendation::Suggest(SongsManager::Instance().audioModels, *stage->stage,
                                                            SongRecommendation::kMaxSongs))
            if (song && song->aid) aids.push_back(*song->aid);
        return aids;
    });
}

ResultViewController* ResultViewController::Current() {
    return CurrentRef().Get();
}

void ResultViewController::Load(const P::LayoutFields& f) {
    scrollView = f.NodeValue("scrollView");
    // The member's present value is passed as the default, so a layout that omits the name keeps
    // the built-in template.
    headerTemplate = f.String("headerTemplate", headerTemplate);
    rowTemplate = f.String("rowTemplate", rowTemplate);
    footerTemplate = f.String("footerTemplate", footerTemplate);
    if (f.Has("pgUpButton")) pgUpButton = f.NodeValue("pgUpButton");
}

void ResultViewController::Awake() {
    // Registered at Awake, so the newest screen replaces an earlier one that may not have been
    // destroyed yet.
    CurrentRef() = P::ComponentRef<ResultViewController>(this);
    if (P::Node* n = scrollView.Get()) {
        scroller = n->GetComponent<P::RecyclingListView>();
        // The layout only has to supply the node; the recycling list is added when the node does
        // not carry one.
        if (!scroller) scroller = n->AddComponent<P::RecyclingListView>();
    }
    if (auto* list = scroller.Get()) SongListRows::Prepare(*list);
    if (P::Node* up = pgUpButton.Get())
        if (auto* b = up->GetComponent<P::Button>()) _upClick = b->OnClick().AddListener([this] { PageUp(); });
}

void ResultViewController::Start() {
    _stageModel = PlayRoomCenter::Instance().StageModel();
    // Must be set before the list gets its data source, because the row count, heights and row
    // kinds are all computed from the size of this vector.
    _audioModels = SongsManager::Instance().RecommendedAudioModels();
    if (P::Node* up = pgUpButton.Get()) up->SetActive(false);
    if (auto* list = scroller.Get()) _contentRect = P::NodeRef(list->ContentNode());
    // Comes before the list is loaded, so the catalogue has already been refreshed with this play
    // when the header binds. That is why the header compares against the best from before the
    // play.
    ReportResult();
    if (auto* list = scroller.Get()) list->SetDataSource(this);

    // The tutorial is recognised by its sid alone; a missing stage or record counts as an ordinary
    // round.
    const bool tutorial = _stageModel && _stageModel->stage && _stageModel->stage->sid == BeginnerGuiderHelper::SID;
    Tracker::SendAFOnce(tutorial ? "finish_tutorial" : "game_finish_1_round");
    if (auto* list = scroller.Get()) list->ReloadData();

    nlohmann::ordered_json extra = StageExtra();
    extra["progress"] = PlayRoomCenter::Instance().GetResultSummary().progress;
    Tracker::Send("game_room", "end_page", "enter", std::nullopt, std::nullopt, extra);
    TryShowStoreReview();
}

void ResultViewController::OnDestroy() {
    // Cleared only if it still points here: when a new screen woke before this one was destroyed,
    // the reference belongs to the new one.
    if (CurrentRef().Get() == this) CurrentRef().Reset();
    if (auto* list = scroller.Get())
        // The list must not call back into a screen that is gone.
        if (list->DataSource() == this) list->SetDataSource(nullptr);
    if (P::Node* up = pgUpButton.Get())
        if (auto* b = up->GetComponent<P::Button>()) b->OnClick().RemoveListener(_upClick);
}

nlohmann::ordered_json ResultViewController::StageExtra() const {
    return AidSid(_stageModel.get());
}

// ---- The report and the review ----

void ResultViewController::ReportResult() {
    const ResultSummary summary = PlayRoomCenter::Instance().GetResultSummary();
    // Writes the summary into the catalogue's entry for this stage; without a stage this is
    // skipped, but the outbox pass below still runs.
    if (_stageModel) SongsManager::Instance().RefreshStageModel(*_stageModel, summary);
    // The play's report (with these suggestions) was kept when the play ended; a pass now sends
    // it, and what fails waits in the outbox for its next try or the next launch.
    ResultReportOutbox::Instance().SendInBackground();
}

bool ResultViewController::TryShowStoreReview() {
    auto& review = StoreReviewManager::Instance();
    if (!review.ShouldShowStoreReview()) return false;
    Tracker::Send("review_alert", "window", "show");
    // Marked before the request is made, so the mark does not depend on how the request ends.
    review.MarkIsShown();
    StoreReviewHelper::RequestReview();
    return true;
}

// ---- The list's rows ----

int ResultViewController::GetNumberOfCells() const {
    // Count, height and kind are all derived from the same song count and have to agree, since
    // GetCellView indexes the songs by row.
    return SongListRows::Count(_audioModels.size());
}

float ResultViewController::GetCellViewSize(size_t dataIndex) const {
    return SongListRows::Height(dataIndex, _audioModels.size(), kHeaderHeight);
}

int ResultViewController::RowTemplate(size_t row) const {
    return SongListRows::KindOf(row, _audioModels.size());
}

P::Node* ResultViewController::CreateRowView(int kind, P::Node* parent) {
    return SongListRows::CreateView(kind, {headerTemplate, rowTemplate, footerTemplate}, parent,
                                    "ResultViewController");
}

void ResultViewController::BindHeader(CellViewResultHeader& header) {
    if (_stageModel) header.Refresh(*_stageModel);
    // The handlers are stored in the header, so they reach the screen through a reference that is
    // checked at click time.
    P::ComponentRef<ResultViewController> self(this);
    // The watch handler is passed only if a watcher is set and reports itself available at this
    // moment; otherwise an empty function hides the button. The choice is made again whenever the
    // header is bound. Testing available before calling it matters, because calling an empty
    // std::function throws.
    header.SetButtonHandlers(
        [self] {
            if (ResultViewController* screen = self.Get()) screen->ReturnToHome();
        },
        [self] {
            if (ResultViewController* screen = self.Get()) screen->Replay();
        },
        Watcher().available && Watcher().available() ? std::function<void()>([self] {
            if (ResultViewController* screen = self.Get()) screen->WatchReplay();
        })
                                                     : std::function<void()>());
}

void ResultViewController::GetCellView(P::Node* view, size_t dataIndex) {
    if (view == nullptr) return;
    const SongListRows::Kind kind = SongListRows::NameView(*view, dataIndex, _audioModels);
    // The header is bound anew each time the list asks for its view, which replaces the previous
    // handlers.
    if (kind == SongListRows::kHeaderRow) {
        if (auto* header = view->GetComponent<CellViewResultHeader>()) BindHeader(*header);
        return;
    }
    // Rows that are neither header nor song need no data, and leaving here also keeps the index
    // below within the songs.
    if (kind != SongListRows::kSongRow) return;
    P::ComponentRef<ResultViewController> self(this);
    // Row 0 is the header, so songs are shifted by one: row 3 shows _audioModels[2].
    SongListRows::BindSong(
        *view, _audioModels[dataIndex - 1],
        [self](const AudioModelRef& chosen) {
            if (ResultViewController* screen = self.Get()) screen->DealCellSelected(chosen);
        },
        false);
}

// ---- Back to the top ----

void ResultViewController::PageUp() {
    // Hidden at once on the tap; afterwards Update hands the button to each step of the scroll,
    // which runs over several frames.
    if (P::Node* up = pgUpButton.Get()) up->SetActive(false);
    auto* list = scroller.Get();
    _backToTop.Start(list ? list->Scroll() : nullptr);
}

void ResultViewController::Update() {
    // The list is looked up again every frame, so nothing happens while the list or its scroll
    // area is missing.
    if (P::ScrollArea* area = scroller.Get() ? scroller->Scroll() : nullptr) _backToTop.Step(*area, pgUpButton.Get());
}

// ---- The two buttons ----

void ResultViewController::ReturnToHome() {
    Tracker::Send("game_room", "end_page", "click_back_home", std::nullopt, std::nullopt, StageExtra());
    UISound::Play(SoundType::Back);
    SceneHelper::ShowMainList();
}

void ResultViewController::Replay() {
    // Checked before the event and the sound, so a replay that cannot start leaves no trace except
    // the log line.
    if (!_stageModel) {
        P::Log::Tagged("ResultViewController", "no stage to replay");
        return;
    }
    Tracker::Send("game_room", "end_page", "click_retry", std::nullopt, std::nullopt, StageExtra());
    UISound::Play(SoundType::Play);
    // Starts the same stage object again; the "result" label sets this apart from a suggested
    // song, which is started with "home".
    SceneHelper::ShowPlayRoom(_stageModel, "result");
}

bool ResultViewController::WatchReplay() {
    const ReplayWatcher& watcher = Watcher();
    // Availability is asked again here because it may have changed since the button was shown.
    // False means nothing was started and no sound was played.
    if (!_stageModel || !watcher.available || !watcher.available() || !watcher.watch) return false;
    UISound::Play(SoundType::Play);
    watcher.watch();
    return true;
}

// ---- A suggested song ----

void ResultViewController::DealCellSelected(const AudioModelRef& song) {
    if (!song) return;
    nlohmann::ordered_json extra = nlohmann::ordered_json::object();
    const bool locked = SongMarks::IsLocked(*song);
    // The key tells what the tap meant: a locked song is logged under the unlock key, any other
    // under the play key.
    extra[locked ? "suggest_unlock_aid" : "suggest_play_aid"] = song->aid.value_or("");
    // Adds aid and sid of the stage just played. Their names differ from the suggestion's key, so
    // the update overwrites nothing.
    extra.update(StageExtra());
    if (!locked) {
        Tracker::Send("game_room", "end_page", "click_play_suggest_song", std::nullopt, std::nullopt, extra);
        TryShowPlayRoom(song);
        return;
    }
    Tracker::Send("game_room", "end_page", "click_unlock_suggest_song", std::nullopt, std::nullopt, extra);
    // Always the manual placement here: the stand-in unit belongs to the main list's first visit.
    P::ComponentRef<ResultViewController> self(this);
    // The callback may come after the screen has closed, so it keeps the song by value and the
    // screen by reference; a reward arriving then starts no unlock from here.
    ADHelper::TryShow(ADPlacement::manual, [self, song](bool rewarded) {
        if (ResultViewController* screen = self.Get()) screen->DealADRewarded(rewarded, song);
    });
}

void ResultViewController::DealADRewarded(bool rewarded, const AudioModelRef& song) {
    // An advertisement closed without its reward ends here: nothing is reported and the song stays
    // locked.
    if (!rewarded || !song) return;
    P::Spawn(ReportADRewarded(song));
}

P::Task<bool> ResultViewController::ReportADRewarded(AudioModelRef song) {
    P::ComponentRef<ResultViewController> self(this);
    // Not a coroutine itself: it returns the task AdUnlock creates. The completion function starts
    // the song's play choice and then reloads the list, so its rows are bound again with the
    // song's new state. It holds its own copies of the song and the screen reference because it
    // runs later.
    return AdUnlock::Report(song, P::ComponentRef<P::Component>(this), [self, song] {
        if (ResultViewController* screen = self.Get()) {
            screen->TryShowPlayRoom(song);
            if (auto* list = screen->scroller.Get()) list->ReloadData();
        }
    });
}

void ResultViewController::TryShowPlayRoom(const AudioModelRef& song) {
    // The stage arrives through a callback, and ShowPlayRoom uses no member of the screen, so the
    // choice can outlast it.
    SongPlayChoice::Offer(song, [](const std::shared_ptr<StageModel>& stage) { ShowPlayRoom(stage); });
}

void ResultViewController::ShowPlayRoom(const std::shared_ptr<StageModel>& stage) {
    // A stage without its record cannot be started; leaving before the event keeps such a choice
    // out of the tracking.
    if (!stage || !stage->stage) return;
    const StageMetaModel& meta = *stage->stage;
    nlohmann::ordered_json extra = nlohmann::ordered_json::object();
    extra["suggest_play_aid"] = meta.aid.value_or("");
    extra["suggest_play_sid"] = meta.sid.value_or("");
    // The hub still holds the stage just played: the next play room has not been prepared.
    extra.update(AidSid(PlayRoomCenter::Instance().StageModel().get()));
    Tracker::Send("game_room", "difficulty_select",
                  std::string("click_play_") + SongMarks::DifficultyName(meta.difficulty), std::nullopt, std::nullopt,
                  extra);
    UISound::Play(SoundType::Play);
    // Has to come after the event above, which still reads the previous stage from the hub.
    SceneHelper::ShowPlayRoom(stage, "home");
}

} // namespace Korvo::Game

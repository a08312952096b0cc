#include "screens/result/ResultViewController.h"

#include <utility>

#include "ads/ADHelper.h"
#include "content/hub/BeginnerGuiderHelper.h"
#include "content/hub/PlayRoomCenter.h"
#include "content/hub/SceneHelper.h"
#include "content/local/StoreReviewHelper.h"
#include "content/local/StoreReviewManager.h"
#include "platform/core/Log.h"
#include "platform/engine/InputActivity.h"
#include "platform/engine/Layout.h"
#include "platform/engine/ScrollArea.h"
#include "playroom/view/controller/PlayResultKeeper.h"
#include "screens/I18N.h"
#include "screens/SongRecommendation.h"
#include "screens/ToastManager.h"
#include "screens/UISound.h"
#include "screens/main/CellViewFooter.h"
#include "screens/main/ChoiceLevelItem.h"
#include "screens/main/SongCellView.h"
#include "screens/main/SongMarks.h"
#include "screens/main/SongPlayChoice.h"
#include "screens/main/UnlockReport.h"
#include "screens/result/CellViewResultHeader.h"
#include "services/ResultReportOutbox.h"
#include "services/Tracker.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;
using Korvo::Ads::ADHelper;
using Korvo::Ads::ADPlacement;

namespace {

enum RowKind : int { kHeaderRow = 0, kSongRow = 1, kFooterRow = 2 };

P::ComponentRef<ResultViewController>& CurrentRef() {
    static P::ComponentRef<ResultViewController> current;
    return current;
}

nlohmann::ordered_json AidSid(const StageModel* stage) {
    nlohmann::ordered_json extra = nlohmann::ordered_json::object();
    const StageMetaModel* meta = stage && stage->stage ? &*stage->stage : nullptr;
    extra["aid"] = meta ? meta->aid.value_or("") : "";
    extra["sid"] = meta ? meta->sid.value_or("") : "";
    return extra;
}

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
    SongCellView::Register();
    CellViewFooter::Register();
    ChoiceLevelItem::Register();
    // The kept report names the songs this screen will show: the same choice, made without its
    // side effect on the recommended song.
    PlayResultKeeper::SetSuggestionsSource([] {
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
    headerTemplate = f.String("headerTemplate", headerTemplate);
    rowTemplate = f.String("rowTemplate", rowTemplate);
    footerTemplate = f.String("footerTemplate", footerTemplate);
    if (f.Has("pgUpButton")) pgUpButton = f.NodeValue("pgUpButton");
}

void ResultViewController::Awake() {
    CurrentRef() = P::ComponentRef<ResultViewController>(this);
    if (P::Node* n = scrollView.Get()) {
        scroller = n->GetComponent<P::RecyclingListView>();
        if (!scroller) scroller = n->AddComponent<P::RecyclingListView>();
    }
    if (auto* list = scroller.Get()) {
        list->SetMargin(kRowHeight * 2);
        if (auto* area = list->Scroll()) area->SetMovement(P::ScrollArea::Movement::Elastic);
    }
    if (P::Node* up = pgUpButton.Get())
        if (auto* b = up->GetComponent<P::Button>()) _upClick = b->OnClick().AddListener([this] { PageUp(); });
}

void ResultViewController::Start() {
    _stageModel = PlayRoomCenter::Instance().StageModel();
    _audioModels = SongsManager::Instance().RecommendedAudioModels();
    if (P::Node* up = pgUpButton.Get()) up->SetActive(false);
    if (auto* list = scroller.Get()) _contentRect = P::NodeRef(list->ContentNode());
    ReportResult();
    if (auto* list = scroller.Get()) list->SetDataSource(this);

    const bool tutorial = _stageModel && _stageModel->stage && _stageModel->stage->sid == BeginnerGuiderHelper::SID;
    Tracker::SendAFOnce(tutorial ? "finish_tutorial" : "game_finish_1_round");
    if (auto* list = scroller.Get()) list->ReloadData();

    nlohmann::ordered_json extra = StageExtra();
    extra["progress"] = PlayRoomCenter::Instance().GetResultSummary().progress;
    Tracker::Send("game_room", "end_page", "enter", std::nullopt, std::nullopt, extra);
    TryShowStoreReview();
}

void ResultViewController::OnDestroy() {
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
    if (_stageModel) SongsManager::Instance().RefreshStageModel(*_stageModel, summary);
    // The play's report (with these suggestions) was kept when the play ended; a pass now sends
    // it, and what fails waits in the outbox for its next try or the next launch.
    ResultReportOutbox::Instance().SendInBackground();
}

bool ResultViewController::TryShowStoreReview() {
    auto& review = StoreReviewManager::Instance();
    if (!review.ShouldShowStoreReview()) return false;
    Tracker::Send("review_alert", "window", "show");
    review.MarkIsShown();
    StoreReviewHelper::RequestReview();
    return true;
}

// ---- The list's rows ----

int ResultViewController::GetNumberOfCells() const {
    return static_cast<int>(_audioModels.size()) + 2;
}

float ResultViewController::GetCellViewSize(size_t dataIndex) const {
    if (dataIndex == 0) return kHeaderHeight;
    if (dataIndex <= _audioModels.size()) return kRowHeight;
    return kFooterHeight;
}

int ResultViewController::RowTemplate(size_t row) const {
    if (row == 0) return kHeaderRow;
    if (row <= _audioModels.size()) return kSongRow;
    return kFooterRow;
}

P::Node* ResultViewController::CreateRowView(int kind, P::Node* parent) {
    const std::string& prefab = kind == kHeaderRow ? headerTemplate : kind == kSongRow ? rowTemplate : footerTemplate;
    P::Node* view = P::Instantiate(prefab, parent);
    if (view == nullptr) {
        // The list needs a view; an empty one keeps the rows below in place.
        P::Log::Tagged("ResultViewController", "cannot build the row template " + prefab);
        view = P::Node::Create("Row", parent);
    }
    return view;
}

void ResultViewController::BindHeader(CellViewResultHeader& header) {
    if (_stageModel) header.Refresh(*_stageModel);
    P::ComponentRef<ResultViewController> self(this);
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
    if (dataIndex == 0) {
        view->SetName(kHeaderName);
        if (auto* header = view->GetComponent<CellViewResultHeader>()) BindHeader(*header);
        return;
    }
    if (dataIndex > _audioModels.size()) {
        view->SetName(kFooterName);
        return;
    }
    const AudioModelRef& song = _audioModels[dataIndex - 1];
    view->SetName(song->aid.value_or(""));
    if (auto* cell = view->GetComponent<SongCellView>()) {
        cell->Refresh(song);
        P::ComponentRef<ResultViewController> self(this);
        cell->SetSelectedHandler([self](const AudioModelRef& chosen) {
            if (ResultViewController* screen = self.Get()) screen->DealCellSelected(chosen);
        });
        cell->SetHighlighted(false);
    }
}

// ---- Back to the top ----

void ResultViewController::PageUp() {
    _isMove = true;
    if (P::Node* up = pgUpButton.Get()) up->SetActive(false);
    if (auto* list = scroller.Get())
        if (auto* area = list->Scroll()) area->SetScrollOffset(area->ScrollOffset()); // stops a flick
}

void ResultViewController::Update() {
    P::ScrollArea* area = scroller.Get() ? scroller->Scroll() : nullptr;
    if (!area) return;
    const float y = area->ScrollOffset().y;
    if (P::Node* up = pgUpButton.Get()) up->SetActive(y > 1.0f);
    if (y <= 1.0f) _isMove = false;
    // The click on the button itself was a press of an earlier frame; any new press takes over.
    if (P::InputActivity::WentDownThisFrame()) {
        _isMove = false;
    } else if (_isMove) {
        const float next = y * 0.9f;
        area->SetScrollOffset({0.0f, next <= 1.0f ? 0.0f : next});
    }
}

// ---- The two buttons ----

void ResultViewController::ReturnToHome() {
    Tracker::Send("game_room", "end_page", "click_back_home", std::nullopt, std::nullopt, StageExtra());
    UISound::Play(SoundType::Back);
    SceneHelper::ShowMainList();
}

void ResultViewController::Replay() {
    if (!_stageModel) {
        P::Log::Tagged("ResultViewController", "no stage to replay");
        return;
    }
    Tracker::Send("game_room", "end_page", "click_retry", std::nullopt, std::nullopt, StageExtra());
    UISound::Play(SoundType::Play);
    SceneHelper::ShowPlayRoom(_stageModel, "result");
}

bool ResultViewController::WatchReplay() {
    const ReplayWatcher& watcher = Watcher();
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
    extra[locked ? "suggest_unlock_aid" : "suggest_play_aid"] = song->aid.value_or("");
    extra.update(StageExtra());
    if (!locked) {
        Tracker::Send("game_room", "end_page", "click_play_suggest_song", std::nullopt, std::nullopt, extra);
        TryShowPlayRoom(song);
        return;
    }
    Tracker::Send("game_room", "end_page", "click_unlock_suggest_song", std::nullopt, std::nullopt, extra);
    // Always the manual placement here: the stand-in unit belongs to the main list's first visit.
    P::ComponentRef<ResultViewController> self(this);
    ADHelper::TryShow(ADPlacement::manual, [self, song](bool rewarded) {
        if (ResultViewController* screen = self.Get()) screen->DealADRewarded(rewarded, song);
    });
}

void ResultViewController::DealADRewarded(bool rewarded, const AudioModelRef& song) {
    if (!rewarded || !song) return;
    P::Spawn(ReportADRewarded(song));
}

P::Task<bool> ResultViewController::ReportADRewarded(AudioModelRef song) {
    P::ComponentRef<ResultViewController> self(this);
    const bool confirmed = co_await UnlockReport::Send(song->aid.value_or(""));
    // Nothing of `this` before the check: the screen may have gone while the report ran.
    if (confirmed) SongPlayChoice::MarkUnlocked(*song);
    ResultViewController* screen = self.Get();
    if (!screen) co_return confirmed;
    if (!confirmed) {
        ToastManager::Instance()->Show(I18N::Text("loading_fail_retry_later"));
        co_return false;
    }
    screen->TryShowPlayRoom(song);
    if (auto* list = screen->scroller.Get()) list->ReloadData();
    co_return true;
}

void ResultViewController::TryShowPlayRoom(const AudioModelRef& song) {
    SongPlayChoice::Offer(song, [](const std::shared_ptr<StageModel>& stage) { ShowPlayRoom(stage); });
}

void ResultViewController::ShowPlayRoom(const std::shared_ptr<StageModel>& stage) {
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
    SceneHelper::ShowPlayRoom(stage, "home");
}

} // namespace Korvo::Game

#pragma once
// The result screen ("EndRoom"): the play just ended in a large header row (CellViewResultHeader)
// over up to ten suggested songs, shown with the main list's own rows and chooser. From here the
// player plays the same difficulty again, goes home, or picks a suggested song (a locked one
// after a rewarded advertisement and the server's confirmation, as on the main list). Starting
// the screen raises the catalogue's best for the play, has the play's kept result report sent,
// sends its events and may ask for a store review.
//
// The report itself was kept on disk when the play ended (PlayResultKeeper), before the
// interstitial could end the app; this screen only asks the outbox to send what it keeps.
//
// Everything that completes later (the advertisement's close, the unlock report) checks that the
// screen still exists, so leaving the scene at any moment is safe.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Task.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/ListDataSource.h"
#include "platform/engine/Node.h"
#include "platform/engine/RecyclingListView.h"
#include "screens/SongsManager.h"
#include "screens/main/BackToTop.h"
#include "screens/main/SongListRows.h"
#include "screens/main/SongListSource.h"

namespace Korvo::Game {

class CellViewResultHeader;

class ResultViewController : public Quorlin::Platform::Component, public SongListSource {
public:
    static constexpr float kHeaderHeight = 650.0f;
    static constexpr float kRowHeight = SongListRows::kRowHeight;
    static constexpr float kFooterHeight = SongListRows::kFooterHeight;
    static constexpr const char* kHeaderName = SongListRows::kHeaderName;
    static constexpr const char* kFooterName = SongListRows::kFooterName;

    Quorlin::Platform::ComponentRef<Quorlin::Platform::RecyclingListView> scroller;
    std::string headerTemplate = "Prefabs/EndRoom/CellViewResultHeader";
    std::string rowTemplate = "Prefabs/MainRoom/SongCellView";
    std::string footerTemplate = "Prefabs/MainRoom/CellViewFooter";
    Quorlin::Platform::NodeRef pgUpButton;
    Quorlin::Platform::NodeRef scrollView;

    static void Register();
    // The screen currently shown, or null.
    static ResultViewController* Current();

    int GetNumberOfCells() const override;
    float GetCellViewSize(size_t dataIndex) const override;
    void GetCellView(Quorlin::Platform::Node* view, size_t dataIndex) override;

    // Watching the play just ended again. The game flow that records plays installs it: whether
    // it holds that play's recording, and the start of its playback (the loading scene and the
    // play room, the recorded fingers fed to it; its end comes back here).
    struct ReplayWatcher {
        std::function<bool()> available;
        std::function<void()> watch;
    };
    static void SetReplayWatcher(ReplayWatcher watcher);

    // Back to the top of the list.
    void PageUp();
    void ReturnToHome();
    void Replay();
    // The play just ended, played back from its recording; false when there is none to watch.
    bool WatchReplay();

    void DealCellSelected(const AudioModelRef& song);
    void TryShowPlayRoom(const AudioModelRef& song);
    // A suggested song's stage, chosen: its event, the sound Play and the play room (refer "home").
    static void ShowPlayRoom(const std::shared_ptr<StageModel>& stage);
    // Raises the catalogue's best for this play and has the kept report sent.
    void ReportResult();
    // After the advertisement's close: an earned reward starts the unlock report.
    void DealADRewarded(bool rewarded, const AudioModelRef& song);
    // The unlock report; on confirmation the song is unlocked, played and the list redrawn, else
    // the failure toast shows. Resolves to whether the server confirmed.
    Quorlin::Platform::Task<bool> ReportADRewarded(AudioModelRef song);
    // Asks for the store review when the rule says so; whether it asked.
    bool TryShowStoreReview();

    const AudioModelList& Suggestions() const { return _audioModels; }
    bool IsMoving() const { return _backToTop.IsMoving(); }

    // ListDataSource (the rest through the operations above)
    int RowTemplate(size_t row) const override;
    Quorlin::Platform::Node* CreateRowView(int rowTemplate, Quorlin::Platform::Node* parent) override;

    void Load(const Quorlin::Platform::LayoutFields& fields) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // The (aid, sid) of the stage just played, the extra keys of most of this screen's events.
    nlohmann::ordered_json StageExtra() const;
    void BindHeader(CellViewResultHeader& header);

    Quorlin::Platform::NodeRef _contentRect;
    BackToTop _backToTop;
    std::shared_ptr<StageModel> _stageModel;
    AudioModelList _audioModels;
    Quorlin::Platform::Event<>::ListenerId _upClick = 0;
};

} // namespace Korvo::Game

#pragma once
// The main list ("MainRoom"): the songs of the catalogue, the recommended one first, in a
// recycling list under a header row, with a search bar that scrolls with the list and then
// sticks under the top of the screen. A tap (or Enter on the highlighted row) plays a free song
// or opens the difficulty chooser; a locked song first shows a rewarded advertisement and reports
// the unlock to the server. The screen also starts the background music, sends a first-time
// player into the guide, and opens the settings panel from its button and the "Add your music"
// panel (screens/MyMusicAddPanel) from its own.
//
// The search bar's seam: the node `searchBar` ("SearchBar") is where the search view is built. It
// hands the screen the songs to show with SetShownSongs (null: the whole main list) or a
// predicate with SetSongFilter, says "no result" with SetNoSearch, and may take keys first
// through `searchKeys`. Until a search view does so, the screen shows the whole main list.
// The scene's bar is a SearchView (screens/search): the screen sets its `reLoadData` and
// `_mainHeader`, has it build its categories in LoadUIData, and shows its `mainAudioModels`.
//
// Everything that completes later (the catalogue's handlers, the advertisement's close, the
// unlock report, cover loads, the guide's timer) checks that the screen still exists or is
// cleared when it goes, so leaving the scene at any moment is safe.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Task.h"
#include "platform/engine/Button.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineMath.h"
#include "platform/engine/Event.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/KeyInput.h"
#include "platform/engine/ListDataSource.h"
#include "platform/engine/Node.h"
#include "platform/engine/RecyclingListView.h"
#include "screens/SongsManager.h"
#include "screens/main/BackToTop.h"
#include "screens/main/CoverPreloader.h"
#include "screens/main/SongListRows.h"
#include "screens/main/SongListSource.h"

namespace Korvo::Game {

class SearchView;

class MainViewController : public Quorlin::Platform::Component, public SongListSource {
public:
    using LoadURLInfos = Korvo::Game::LoadURLInfos;
    using SongPredicate = std::function<bool(const AudioModel&)>;

    static constexpr float FILTER_MIN_Y = -600.0f;
    static constexpr float FILTER_MAX_Y = -40.0f;
    static constexpr float kHeaderHeight = 650.0f;
    static constexpr float kHeaderHeightNoResult = 770.0f;
    static constexpr float kRowHeight = SongListRows::kRowHeight;
    static constexpr float kFooterHeight = SongListRows::kFooterHeight;
    static constexpr double kGuideDelaySeconds = 0.5;
    static constexpr const char* kHeaderName = SongListRows::kHeaderName;
    static constexpr const char* kFooterName = SongListRows::kFooterName;

    Quorlin::Platform::ComponentRef<Quorlin::Platform::RecyclingListView> scroller;
    std::string headerTemplate = "Prefabs/MainRoom/CellViewMainHeader";
    std::string rowTemplate = "Prefabs/MainRoom/SongCellView";
    std::string footerTemplate = "Prefabs/MainRoom/CellViewFooter";
    Quorlin::Platform::NodeRef scrollToUpButton;
    Quorlin::Platform::NodeRef scrollView;
    Quorlin::Platform::NodeRef loadingObj;
    // The canvas's reference height, which the safe area is measured in.
    float referenceHeight = 1920.0f;
    float safeAreaYMin = 0.0f;
    Quorlin::Platform::NodeRef searchBar;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Button> settingsButton;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Button> addMusicButton;
    // "N songs" in the bar while no search view stands in it.
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Text> songCountText;
    // Asked for a key before the list (the search view's shortcuts); true consumes it.
    std::function<bool(Quorlin::Platform::Key)> searchKeys;

    static void Register();
    // The screen currently shown, or null.
    static MainViewController* Current();
    // Opens the settings panel as the next main list starts (the window's --settings).
    static void OpenSettingsOnStart(bool open);
    // Opens the calibration panel as the next main list starts (`quorlin calibrate`).
    static void OpenCalibrationOnStart(bool open);

    void PrepareFetchModels();
    void LoadUIData();

    int GetNumberOfCells() const override;
    float GetCellViewSize(size_t dataIndex) const override;
    void GetCellView(Quorlin::Platform::Node* view, size_t dataIndex) override;
    void OnScrollerScrolled(Quorlin::Platform::Vec2 scrollPosition);
    void ScrollToTopButtonClicked();

    void DealCellSelected(const AudioModelRef& song);
    void TryShowPlayRoom(const AudioModelRef& song);
    static void ShowPlayRoom(const std::shared_ptr<StageModel>& stage);
    // After the advertisement's close: an earned reward starts the unlock report.
    void DealADRewarded(bool rewarded, const AudioModelRef& song);
    // The unlock report; on confirmation the song is unlocked, played and its row redrawn, else
    // the failure toast shows. Resolves to whether the server confirmed.
    Quorlin::Platform::Task<bool> ReportADRewarded(AudioModelRef song);
    void TryShowGuiderRoom();

    // The search bar's seam (see the top of this file).
    Quorlin::Platform::Node* SearchBar() const { return searchBar.Get(); }
    // The search view on the bar's node, or null.
    SearchView* SearchViewOf() const;
    void SetShownSongs(AudioModelListRef songs);
    void SetSongFilter(SongPredicate predicate);
    void SetNoSearch(bool noResult);
    bool NoSearch() const { return _noSearch; }
    // The songs the list shows now.
    const AudioModelListRef& ShownSongs() const { return _shown; }
    void ReloadList();

    // The keyboard's highlighted song (index into ShownSongs), -1 when none.
    int Highlighted() const { return _highlighted; }
    void SetHighlighted(int index);
    bool IsScrollingToTop() const { return _backToTop.IsMoving(); }
    const CoverPreloader& Preloader() const { return _preloader; }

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
    void ShowRetryDialog();
    void RefreshShownSongs();
    void ReadSafeArea();
    void ShowHighlight();
    bool KeyPressed(Quorlin::Platform::Key key);
    bool SomethingAbove() const;
    bool DialogOpen() const;
    void ReleaseCatalogueHandlers();

    BackToTop _backToTop;
    bool _noSearch = false;
    bool _fetchHandlersSet = false;
    int _highlighted = -1;
    double _guideAt = -1.0;
    AudioModelListRef _source;
    SongPredicate _filter;
    AudioModelListRef _shown = std::make_shared<AudioModelList>();
    CoverPreloader _preloader;
    Quorlin::Platform::Event<>::ListenerId _fetched = 0, _failed = 0;
    Quorlin::Platform::Event<>::ListenerId _upClick = 0, _settingsClick = 0, _addMusicClick = 0;
    Quorlin::Platform::Event<Quorlin::Platform::Vec2>::ListenerId _scrolled = 0;
    Quorlin::Platform::KeyInput::HandlerId _keys = 0;
};

} // namespace Korvo::Game

/*
 * Drives the search field and the category buttons, and decides which songs the main list shows.
 * Choosing another category, typing and closing the field each set mainAudioModels and then call
 * reLoadData if it is set; LoadUIData fills the list without calling it. The last chosen category
 * is remembered throughout, as the list to return to when the text is empty, finds nothing or the
 * field closes. Awake has to run before the field can move, since it hands the motion its nodes
 * and places.
 */
#include "screens/search/SearchView.h"

#include "content/music/SoundManager.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/Layout.h"
#include "platform/engine/LayoutGroup.h"
#include "platform/engine/Node.h"
#include "platform/engine/ScrollArea.h"
#include "screens/I18N.h"
#include "screens/Setting.h"
#include "screens/search/RectOffsets.h"
#include "screens/search/SearchMatch.h"
#include "services/Tracker.h"

#include <utility>

namespace Korvo::Game {

namespace P = Quorlin::Platform;

namespace {

constexpr float kFilterButtonWidth = 160;
constexpr float kFilterRowPadding = 45;
constexpr float kFilterRowHeight = 90;

// The All filter comes from the game, not the server: its title is shown in the player's language.
std::string FilterTitle(const FilterModel& filter) {
    if (filter == FilterModel::AllFilter()) return I18N::Text("filter_all", filter.title.value_or("All"));
    return filter.title.value_or("");
}

// A missing button, image or sprite leaves the look as it was.
void SetLook(P::Button* button, const std::shared_ptr<const P::Sprite>& sprite) {
    if (!button || !sprite) return;
    if (auto* image = button->GetNode()->GetComponent<P::Image>()) image->SetSprite(sprite);
}

// Kept outside any one view, so a text set before a view exists is still there when its LoadUIData
// runs.
std::string& TextOnStart() {
    static std::string text;
    return text;
}

} // namespace

// Has to come before LoadUIData, which takes the text once. A second call replaces a text not yet
// taken, and an empty one leaves the field shut.
void SearchView::SearchOnStart(std::string text) {
    TextOnStart() = std::move(text);
}

void RegisterSearchComponents() {
    // Each name is checked on its own, so the function can be called again and other code may have
    // registered the text field already.
    if (!P::ComponentRegistry::IsRegistered("TextField")) P::ComponentRegistry::Register<P::TextField>("TextField");
    if (P::ComponentRegistry::IsRegistered("SearchView")) return;
    P::ComponentRegistry::Register<SearchView>("SearchView");
}

void SearchView::Load(const P::LayoutFields& f) {
    searchClearButton = f.ComponentValue<P::Button>("searchClearButton");
    searchInputField = f.ComponentValue<P::TextField>("searchInputField");
    searchButton = f.ComponentValue<P::Button>("searchButton");
    searchCloseButton = f.ComponentValue<P::Button>("searchCloseButton");
    noSearchView = f.NodeValue("noSearchView");
    filterTransform = f.NodeValue("filterTransform");
    filterButton = f.String("filterButton", filterButton);
    ChoiceSprite = f.SpriteValue("ChoiceSprite");
    NormalSprite = f.SpriteValue("NormalSprite");
    settingButton = f.ComponentValue<P::Button>("settingButton");
    searchInputBox = f.NodeValue("searchInputBox");
}

void SearchView::Awake() {
    auto node = [](auto& ref) -> P::Node* { return ref ? ref->GetNode() : nullptr; };
    // A layout that names no box slides the input field's own node instead.
    P::Node* box = searchInputBox ? searchInputBox.Get() : node(searchInputField);
    _motion.SetParts({node(searchButton), node(searchCloseButton), box}, {SEARCH_INPUT_X_SHOW, SEARCH_INPUT_WIDTH_SHOW},
                     {SEARCH_INPUT_X_HIDE, SEARCH_INPUT_WIDTH_HIDE});
    if (auto* field = searchInputField.Get()) {
        field->SetCharacterLimit(kCharacterLimit);
        field->SetPlaceholder(I18N::Text("search_placeholder"));
        field->onValueChanged.AddListener([this](const std::string& text) { FilterSearchKeyword(text); });
    }
    if (auto* clear = searchClearButton.Get()) {
        clear->OnClick().AddListener([this] {
            if (auto* field = searchInputField.Get()) {
                field->SetText("");
                if (SearchFieldOpen()) field->Focus();
            }
        });
    }
    if (auto* open = searchButton.Get()) open->OnClick().AddListener([this] { OpenSearchField(); });
    if (auto* close = searchCloseButton.Get()) close->OnClick().AddListener([this] { CloseSearchField(); });
    if (auto* set = settingButton.Get()) set->OnClick().AddListener([this] { OpenSet(); });
    // More categories than the bar holds scroll sideways.
    if (P::Node* holder = filterTransform.Get()) {
        // A viewport that already has a scroll area keeps its own settings.
        if (P::Node* viewport = holder->Parent(); viewport && !viewport->GetComponent<P::ScrollArea>()) {
            auto* area = viewport->AddComponent<P::ScrollArea>();
            area->SetContent(holder);
            area->SetVertical(false);
            area->SetHorizontal(true);
            area->SetMovement(P::ScrollArea::Movement::Clamped);
        }
    }
}

// IsOpen turns true when the slide begins, so a field still on its way counts as open here.
// Calling Shut then would stop that slide and hide the field.
void SearchView::Start() {
    // A hidden field takes no typing; it gets the focus when it opens.
    if (P::Node* view = noSearchView.Get()) view->SetActive(false);
    if (auto* clear = searchClearButton.Get()) clear->GetNode()->SetActive(false);
    // The list may have loaded the categories (and opened the field) before this bar started.
    if (!_motion.IsOpen()) _motion.Shut();
}

void SearchView::OnEnable() {
    _keys.Open([this](P::Key key) { return KeyPressed(key); });
}

void SearchView::OnDisable() {
    _keys.Close();
}

// The key callback holds `this`, so it must not outlive the view.
void SearchView::OnDestroy() {
    _keys.Close();
}

// Returns true when the bar has taken the key. Escape counts only while the field is open; Find on
// an open field just gives it the focus, without replaying the motion.
bool SearchView::KeyPressed(P::Key key) {
    switch (key) {
    case P::Key::Find:
        if (!SearchFieldOpen())
            OpenSearchField();
        else if (auto* field = searchInputField.Get())
            field->Focus();
        return true;
    case P::Key::Escape:
        if (!SearchFieldOpen()) return false;
        CloseSearchField();
        return true;
    default:
        return false;
    }
}

// Rebuilds the category buttons from the current filters, so it can run again when they change.
// The old nodes go first, or the row would hold both sets.
void SearchView::LoadUIData() {
    for (auto& button : _filterButtonList)
        if (P::Button* b = button.Get()) P::Node::DestroyImmediate(b->GetNode());
    _filterButtonList.clear();

    auto& songs = SongsManager::Instance();
    const auto filters = songs.GetFilterModels();
    P::Node* holder = filterTransform.Get();
    for (size_t i = 0; holder && filters && i < filters->size(); ++i) {
        const FilterModel filter = (*filters)[i];
        P::Node* made = P::Instantiate(filterButton, holder);
        auto* button = made ? made->GetComponent<P::Button>() : nullptr;
        if (!button) {
            if (made) P::Node::DestroyImmediate(made);
            continue;
        }
        made->SetName("Filter" + std::to_string(i));
        if (P::Node* label = made->Find("Text"))
            if (auto* text = label->GetComponent<P::Text>()) text->SetText(FilterTitle(filter));
        const int index = static_cast<int>(i);
        // The filter is captured by value, so a later click does not depend on the list it was
        // read from.
        button->OnClick().AddListener([this, filter, index] { ButtonClick(filter, index); });
        _filterButtonList.emplace_back(button);
    }

    // A fresh list starts on the first category, and so does its highlighted button.
    _currentChoice = 0;
    if (!_filterButtonList.empty()) {
        ShowSelectedButton();
        // A button in the list means the loop ran, so `holder` cannot be null here. Five buttons
        // make the row 5 * 160 + 45 = 845 wide.
        holder->SetSize(
            {static_cast<float>(_filterButtonList.size()) * kFilterButtonWidth + kFilterRowPadding, kFilterRowHeight});
    }
    if (filters && !filters->empty()) _lastSelectedCategoryFilter = filters->front();
    mainAudioModels = songs.MainSongModels();

    if (!TextOnStart().empty()) {
        // Taking the text empties the shared copy, so a later load does not open the field again.
        // It is stored in `_startText` before Open, whose callback runs at once when there is no
        // field node to slide.
        _startText = std::exchange(TextOnStart(), std::string());
        Tracker::Send("home", "main", "open_search_bar");
        _motion.Open([this] {
            if (auto* f = searchInputField.Get()) {
                f->Focus();
                f->CommitText(_startText);
            }
            _startText.clear();
        });
    }
}

void SearchView::ResetImage() {
    for (auto& button : _filterButtonList)
        SetLook(button.Get(), NormalSprite);
}

// Resetting first leaves at most one button highlighted; an index outside the list leaves none.
void SearchView::ShowSelectedButton() {
    ResetImage();
    if (_currentChoice >= 0 && static_cast<size_t>(_currentChoice) < _filterButtonList.size())
        SetLook(_filterButtonList[static_cast<size_t>(_currentChoice)].Get(), ChoiceSprite);
}

void SearchView::ButtonClick(const FilterModel& filter, int i) {
    SoundManager::Play(SoundType::Back);
    // The click sound has played by now, but choosing the category already in use neither fetches
    // nor redraws anything.
    if (i == _currentChoice && filter == _lastSelectedCategoryFilter) return;
    _currentChoice = i;
    _lastSelectedCategoryFilter = filter;
    mainAudioModels = SongsManager::Instance().GetSonglistBy(filter);
    ShowSelectedButton();
    if (reLoadData) reLoadData();
}

// Typing searches the whole main list, whatever category is chosen, while an empty key brings back
// the category's own list. A key that finds nothing shows the no-result view and keeps the
// category's songs in the list, so there is still something to pick.
void SearchView::FilterSearchKeyword(const std::string& text) {
    auto& songs = SongsManager::Instance();
    const std::string key = Search::Fold(text);

    AudioModelListRef candidates;
    if (key.empty()) {
        candidates = songs.GetSonglistBy(_lastSelectedCategoryFilter);
        // Set only for an empty category; a search without a match is marked by `_noSearch`
        // instead.
        isEmpty = !candidates || candidates->empty();
    } else {
        const auto& main = songs.MainSongModels();
        // A missing main list becomes an empty result, which takes the no-result branch below.
        candidates = std::make_shared<AudioModelList>(main ? Search::FindSongs(*main, text) : AudioModelList{});
        isEmpty = false;
    }
    if (auto* clear = searchClearButton.Get()) clear->GetNode()->SetActive(!key.empty());

    float headerOffset = 0;
    bool noSearch = false;
    // An empty key stays out of the no-result branch even when the category has no songs: no songs
    // for "" hides the view, no songs for "zzz" shows it.
    if ((candidates && !candidates->empty()) || key.empty()) {
        if (P::Node* view = noSearchView.Get()) view->SetActive(false);
        mainAudioModels = candidates;
    } else {
        if (P::Node* view = noSearchView.Get()) view->SetActive(true);
        mainAudioModels = songs.GetSonglistBy(_lastSelectedCategoryFilter);
        headerOffset = kNoSearchHeaderOffset;
        noSearch = true;
    }
    if (!mainAudioModels) mainAudioModels = std::make_shared<AudioModelList>();
    // Done for each text, so the next match puts the offset back to 0. SetBottomOffset holds the
    // top edge, so the header changes height from below. `_noSearch` changes only together with
    // the header.
    if (P::Node* header = _mainHeader.Get()) {
        SetBottomOffset(*header, headerOffset);
        _noSearch = noSearch;
    }
    // Comes last, because the list, the header and the flag must all be in place before the redraw
    // reads them.
    if (reLoadData) reLoadData();
}

void SearchView::OpenSearchField() {
    Tracker::Send("home", "main", "open_search_bar");
    P::ComponentRef<P::TextField> field = searchInputField;
    // Runs when the slide ends and looks the field up again, as it may be gone by then. Selecting
    // everything lets the next typed character replace text left in the field.
    _motion.Open([field] {
        if (auto* f = field.Get()) {
            f->SelectAll();
            f->Focus();
        }
    });
}

void SearchView::CloseSearchField() {
    if (auto* field = searchInputField.Get()) {
        field->SetText("");
        field->Blur();
    }
    _motion.Close({});
    // Set as soon as the motion starts, not at its end, so the list is back on the chosen category
    // while the field is still leaving.
    mainAudioModels = SongsManager::Instance().GetSonglistBy(_lastSelectedCategoryFilter);
    if (!mainAudioModels) mainAudioModels = std::make_shared<AudioModelList>();
    if (reLoadData) reLoadData();
}

void SearchView::OpenSet() {
    Setting::Open();
}

} // namespace Korvo::Game

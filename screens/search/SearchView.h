#pragma once
// The search bar of the main list: a row of category buttons built from the catalogue's filters,
// a search button that slides the text field open, a close button that slides it shut, a clear
// button shown while text is typed, and the view shown when a search finds nothing. It decides
// which songs the main list shows (`mainAudioModels`) and asks the list to redraw through
// `reLoadData` after every change. It also opens the settings panel.
//
// The list embeds it: the list sets `reLoadData` (ReLoadData) and `_mainHeader`, draws
// `mainAudioModels`, reads `_noSearch` for its header height, and moves the bar as it scrolls.
//
// Keys: the find command ("/" or Ctrl+F) opens the field and focuses it; Escape shuts an open
// field. Typed text reaches the field through the window's text input (input methods included).
#include "content/records/FilterModel.h"
#include "platform/engine/Button.h"
#include "platform/engine/Component.h"
#include "platform/engine/TextField.h"
#include "screens/DialogKeys.h"
#include "screens/SongsManager.h"
#include "screens/search/SearchFieldMotion.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quorlin::Platform {
class Sprite;
}

namespace Korvo::Game {

class SearchView : public Quorlin::Platform::Component {
public:
    static constexpr const char* kPrefab = "Prefabs/Search/SearchView";
    // A search text longer than this many code points is cut; no title is that long.
    static constexpr size_t kCharacterLimit = 64;
    // The header row's bottom offset while a search finds nothing: room for the no-result view.
    static constexpr float kNoSearchHeaderOffset = 150;

    static constexpr float SEARCH_INPUT_WIDTH_SHOW = -60;
    static constexpr float SEARCH_INPUT_WIDTH_HIDE = -500;
    static constexpr float SEARCH_INPUT_X_SHOW = 0;
    static constexpr float SEARCH_INPUT_X_HIDE = 500;

    Quorlin::Platform::ComponentRef<Quorlin::Platform::Button> searchClearButton;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::TextField> searchInputField;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Button> searchButton;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Button> searchCloseButton;
    Quorlin::Platform::NodeRef noSearchView;
    Quorlin::Platform::NodeRef filterTransform;
    // The prefab of one category button (a Button with a child "Text").
    std::string filterButton = "Prefabs/Search/FilterButton";
    AudioModelListRef mainAudioModels = std::make_shared<AudioModelList>();
    bool _noSearch = false;
    Quorlin::Platform::NodeRef _mainHeader;
    std::vector<Quorlin::Platform::ComponentRef<Quorlin::Platform::Button>> _filterButtonList;
    FilterModel _lastSelectedCategoryFilter;
    int _currentChoice = 0;
    std::shared_ptr<const Quorlin::Platform::Sprite> ChoiceSprite;
    std::shared_ptr<const Quorlin::Platform::Sprite> NormalSprite;
    std::function<void()> reLoadData;
    bool isEmpty = false;
    // The settings button of the bar (optional).
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Button> settingButton;
    // The node that slides with the field (its frame); the field's own node when not set.
    Quorlin::Platform::NodeRef searchInputBox;

    // Builds the category buttons from the catalogue's filters and shows the whole main list.
    void LoadUIData();
    // Applies a search text (every change of the field).
    void FilterSearchKeyword(const std::string& text);
    // Selects category button `i`.
    void ButtonClick(const FilterModel& filter, int i);
    // Gives every category button the normal look.
    void ResetImage();
    void ReLoadData(std::function<void()> callback) { reLoadData = std::move(callback); }
    // Opens the settings panel.
    void OpenSet();

    // The search button's and the close button's actions.
    void OpenSearchField();
    void CloseSearchField();
    bool SearchFieldOpen() const { return _motion.IsOpen(); }
    // The field is open, in place, and any text asked for at start is typed.
    bool ShowingSearch() const { return _motion.IsOpen() && _motion.Settled() && _startText.empty(); }

    // A developer aid (the window's --search TEXT): the next bar to load its categories opens its
    // field and types `text` into it, as a player would.
    static void SearchOnStart(std::string text);

    void Load(const Quorlin::Platform::LayoutFields& fields) override;

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void ShowSelectedButton();
    bool KeyPressed(Quorlin::Platform::Key key);

    SearchFieldMotion _motion;
    std::string _startText;
    DialogKeys _keys;
};

// Registers the search bar with the layout loader (once).
void RegisterSearchComponents();

} // namespace Korvo::Game

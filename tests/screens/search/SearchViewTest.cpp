// The search bar over a small catalogue: the category buttons, typing, the no-result state with
// its taller header, the field's open and close motions, the keys and the settings panel.
#include "SearchFixture.h"

#include "platform/engine/Graphic.h"
#include "platform/engine/KeyInput.h"
#include "platform/engine/TextField.h"

namespace Korvo::Game::Testing {
namespace {

using Aids = std::vector<std::string>;

std::string Title(P::Button* button) {
    auto* text = button->GetNode()->Find("Text")->GetComponent<P::Text>();
    return text->String();
}
// Hands out the bare sprite pointer so that a look is compared by identity: the button must show
// the very sprite held in ChoiceSprite or NormalSprite.
const P::Sprite* Look(P::Button* button) {
    return button->GetNode()->GetComponent<P::Image>()->GetSprite().get();
}

TEST_F(SearchViewTest, CategoryButtonsComeFromTheFiltersWithTheFirstSelected) {
    ASSERT_EQ(view->_filterButtonList.size(), 5u);
    const std::vector<std::string> titles = {"All", "Pop", "Rock", "New", "Jazz"};
    for (size_t i = 0; i < titles.size(); ++i) {
        P::Button* b = view->_filterButtonList[i].Get();
        EXPECT_EQ(Title(b), titles[i]);
        EXPECT_EQ(Look(b), i == 0 ? view->ChoiceSprite.get() : view->NormalSprite.get()) << i;
    }
    EXPECT_EQ(view->filterTransform->Size().x, 845.f);
    EXPECT_EQ(view->filterTransform->Size().y, 90.f);
    EXPECT_EQ(view->mainAudioModels, SongsManager::Instance().MainSongModels());
    EXPECT_EQ(view->_lastSelectedCategoryFilter, FilterModel::AllFilter());

    // Loading again makes the buttons afresh, not a second row.
    view->LoadUIData();
    // The children are counted after a frame has run. A second row added beside the first would
    // give 10 instead of 5.
    Frame();
    EXPECT_EQ(view->filterTransform->ChildCount(), 5u);
}

TEST_F(SearchViewTest, ChoosingACategoryShowsItsSongsAndTheSameButtonAgainOnlySounds) {
    view->_filterButtonList[2]->Click(); // Rock: genre 2
    EXPECT_EQ(Shown(), (Aids{"s2", "s4"}));
    EXPECT_EQ(reloads, 1);
    // The choice is the button's place in the row, counted from 0 with "All" first. It is not the
    // genre, even though both are 2 for Rock.
    EXPECT_EQ(view->_currentChoice, 2);
    EXPECT_EQ(Look(view->_filterButtonList[2].Get()), view->ChoiceSprite.get());
    EXPECT_EQ(Look(view->_filterButtonList[0].Get()), view->NormalSprite.get());

    // Clicking the button that is already chosen must leave the list alone, so the reload counter
    // stays at 1.
    view->_filterButtonList[2]->Click();
    EXPECT_EQ(reloads, 1);

    view->_filterButtonList[3]->Click(); // New: tag 1
    EXPECT_EQ(Shown(), (Aids{"s2"}));
    EXPECT_EQ(reloads, 2);
}

TEST_F(SearchViewTest, TypingSearchesTheWholeListWhateverTheCategory) {
    view->searchButton->Click();
    // Waits until the opening motion has ended, so that the steps below work on a field that is
    // fully open.
    Seconds(0.3);
    view->_filterButtonList[1]->Click(); // Pop: s1, s3
    reloads = 0;
    Type("SUNLIT");
    // Pop holds only s1 and s3, so finding s2 shows that the search runs over all songs and not
    // over the chosen category.
    EXPECT_EQ(Shown(), (Aids{"s2"}));
    EXPECT_TRUE(Active("Bar/FieldArea/InputField/ClearButton"));
    EXPECT_FALSE(Active("NoSearchView"));
    EXPECT_FALSE(view->isEmpty);
    // The counter was set to 0 after the category click, so this counts the typing alone: one new
    // text gives one reload.
    EXPECT_EQ(reloads, 1);

    Type("ひかり");
    EXPECT_EQ(Shown(), (Aids{"s3"}));
    Type("anime");
    EXPECT_EQ(Shown(), (Aids{"s3"}));
    Type("봄날의노래");
    EXPECT_EQ(Shown(), (Aids{"s4"}));

    // Clearing returns to the chosen category and hides the clear button; the field keeps focus.
    view->searchClearButton->Click();
    EXPECT_TRUE(view->searchInputField->IsFocused());
    EXPECT_EQ(view->searchInputField->GetText(), "");
    EXPECT_EQ(Shown(), (Aids{"s1", "s3"}));
    EXPECT_FALSE(Active("Bar/FieldArea/InputField/ClearButton"));
}

TEST_F(SearchViewTest, NothingFoundShowsTheNoResultViewTheCategoryAndATallerHeader) {
    view->_filterButtonList[2]->Click();
    Type("thunderstorm");
    EXPECT_TRUE(Active("NoSearchView"));
    // A search without a result does not empty the list. It falls back to the chosen category, so
    // the no-result view appears together with Rock's two songs.
    EXPECT_EQ(Shown(), (Aids{"s2", "s4"}));
    EXPECT_TRUE(view->_noSearch);
    // The header row's content leaves the bottom 150 of its cell to the no-result view.
    EXPECT_FLOAT_EQ(header->RectSize().y, 620.f);
    // The position is that of the centre, so adding half the height gives the top edge. If the
    // height changes by 150, the position has to move by 75 for this sum to stay 0.
    EXPECT_FLOAT_EQ(header->LocalPosition().y + 0.5f * header->Size().y, 0.f); // the top edge stays

    Type("");
    EXPECT_FALSE(Active("NoSearchView"));
    EXPECT_FALSE(view->_noSearch);
    EXPECT_FLOAT_EQ(header->RectSize().y, 770.f);
    EXPECT_EQ(Shown(), (Aids{"s2", "s4"}));
}

TEST_F(SearchViewTest, AnEmptyCategoryWithNoTextIsMarkedEmptyAndNoHeaderLeavesNoSearchAlone) {
    view->_filterButtonList[4]->Click(); // Jazz: nobody
    view->FilterSearchKeyword("");
    // The flag stands for a category without songs while nothing is typed. Further down, a text
    // that finds nothing clears it again and shows the no-result view instead.
    EXPECT_TRUE(view->isEmpty);
    EXPECT_TRUE(Shown().empty());
    EXPECT_FALSE(Active("NoSearchView"));

    view->_mainHeader = P::NodeRef{};
    view->FilterSearchKeyword("nothing at all");
    EXPECT_FALSE(view->isEmpty);
    EXPECT_TRUE(Active("NoSearchView"));
    // With no header there is nothing to resize, so this flag stays false even though the
    // no-result view is on. It follows the header's state, not the outcome of the search.
    EXPECT_FALSE(view->_noSearch);
}

TEST_F(SearchViewTest, TheSearchButtonSlidesTheFieldOpenAndTheCloseButtonShutsIt) {
    EXPECT_FALSE(Active("Bar/FieldArea/InputField"));
    EXPECT_TRUE(Active("Bar/SearchButton"));
    EXPECT_FALSE(Active("Bar/CloseButton"));

    view->searchButton->Click();
    EXPECT_EQ(events, (std::vector<std::string>{"home_main/open_search_bar"}));
    Frame();
    P::Node* field = Bar("Bar/FieldArea/InputField");
    EXPECT_TRUE(field->ActiveSelf());
    // After one frame the field is already active but still on its way in from the right. Focus
    // comes only when the motion has ended, hence the check that it is not focused yet.
    EXPECT_GT(field->LocalPosition().x, 0.f);
    EXPECT_FALSE(view->searchInputField->IsFocused());
    Seconds(0.3);
    EXPECT_FLOAT_EQ(field->LocalPosition().x, SearchView::SEARCH_INPUT_X_SHOW);
    EXPECT_FLOAT_EQ(field->Size().x, SearchView::SEARCH_INPUT_WIDTH_SHOW);
    EXPECT_FLOAT_EQ(field->Size().y, 80.f);
    EXPECT_TRUE(view->searchInputField->IsFocused());
    EXPECT_FALSE(Active("Bar/SearchButton"));
    EXPECT_TRUE(Active("Bar/CloseButton"));
    EXPECT_FLOAT_EQ(Bar("Bar/CloseButton")->LocalScale().x, 1.f);

    // Typed text goes to the focused field the way the window delivers it.
    P::TextField::Focused()->CommitText("blue");
    EXPECT_EQ(Shown(), (Aids{"s1"}));
    // Choosing Pop while "blue" is still typed sets the category that the close button has to
    // return to.
    view->_filterButtonList[1]->Click();
    reloads = 0;

    view->searchCloseButton->Click();
    EXPECT_EQ(view->searchInputField->GetText(), "");
    EXPECT_EQ(Shown(), (Aids{"s1", "s3"})); // the chosen category
    // Closing may reload the list more than once, since it both clears the text and shuts the
    // field. Only the lower bound is fixed.
    EXPECT_GE(reloads, 1);
    Seconds(0.3);
    EXPECT_FALSE(field->ActiveSelf());
    EXPECT_FLOAT_EQ(field->LocalPosition().x, SearchView::SEARCH_INPUT_X_HIDE);
    EXPECT_FLOAT_EQ(field->Size().x, SearchView::SEARCH_INPUT_WIDTH_HIDE);
    EXPECT_TRUE(Active("Bar/SearchButton"));
    EXPECT_FALSE(Active("Bar/CloseButton"));
    // The focused field is shared by the whole program. If the hidden field kept the focus,
    // committed text would still go to it and start a search nobody can see.
    EXPECT_EQ(P::TextField::Focused(), nullptr);
}

TEST_F(SearchViewTest, FindOpensAndFocusesTheFieldAndEscapeShutsIt) {
    P::KeyInput::Instance().Press(P::Key::Escape); // nothing open: not the bar's key
    P::KeyInput::Instance().Press(P::Key::Find);
    Seconds(0.3);
    EXPECT_TRUE(view->SearchFieldOpen());
    EXPECT_TRUE(view->searchInputField->IsFocused());

    // Input-method composition is not a search until it is committed.
    P::TextField::Focused()->SetComposition("ひか");
    // "ひか" would find s3 if it were searched, so seeing all four songs shows that the composition
    // was left out. Committing "ヒカ" then narrows the list to s3.
    EXPECT_EQ(Shown().size(), 4u);
    P::TextField::Focused()->CommitText("ヒカ");
    EXPECT_EQ(Shown(), (Aids{"s3"}));

    P::KeyInput::Instance().Press(P::Key::Escape);
    Seconds(0.3);
    EXPECT_FALSE(view->SearchFieldOpen());
    EXPECT_FALSE(Active("Bar/FieldArea/InputField"));
    // Escape drops the text as well as shutting the field, which is why the whole catalogue is
    // back.
    EXPECT_EQ(Shown().size(), 4u);
}

TEST_F(SearchViewTest, TypedTextIsCappedAndTheSettingsButtonOpensThePanel) {
    Type(std::string(500, 'a'));
    // size() counts bytes. The typed text is plain ASCII, so bytes and characters are the same
    // number here.
    EXPECT_EQ(view->searchInputField->GetText().size(), SearchView::kCharacterLimit);

    Bar("Bar/SettingButton")->GetComponent<P::Button>()->Click();
    Frame();
    // ASSERT and not EXPECT, because the next line goes through this pointer and must not run when
    // the panel is missing.
    ASSERT_NE(canvas->Find("SetPanel"), nullptr);
    EXPECT_NE(canvas->Find("SetPanel")->GetComponent<Setting>(), nullptr);
}

} // namespace
} // namespace Korvo::Game::Testing

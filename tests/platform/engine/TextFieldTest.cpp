/*
 * Types, pastes and composes text in a single-line field and checks the stored text, the shown
 * text and the changes reported. GetText holds committed text only, while the Text component also
 * shows a running composition, or the placeholder when there is nothing else. Carets and limits
 * count code points, not bytes. Editing calls act at once; only the focus test depends on touches
 * and frames.
 */
#include "platform/engine/TextField.h"

#include "platform/engine/Graphic.h"
#include "platform/engine/Node.h"
#include "platform/engine/TouchInput.h"
#include "platform/engine/Utf8Text.h"
#include "tests/platform/engine/EngineTestSupport.h"

#include <string>
#include <vector>

namespace Quorlin::Platform::Testing {
namespace {

// A 600x100 field at screen (100..700, 100..200), placeholder "Search", counting its changes.
class TextFieldTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Node* n = Node::Create("Field");
        n->SetAnchors({0, 0}, {0, 0});
        n->SetPivot({0, 0});
        n->SetSize({600, 100});
        n->SetLocalPosition({100, 100, 0});
        field = n->AddComponent<TextField>();
        field->SetPlaceholder("Search");
        // Records each reported change in order, so the tests can also notice a report that should
        // not have happened.
        field->onValueChanged.AddListener([this](const std::string& s) { values.push_back(s); });
        Frame();
    }
    // Press and release each get a frame of their own, so the field sees both as separate events.
    void Tap(Vec2 p) {
        const int f = TouchInput::Instance().PressFinger(p);
        Frame();
        TouchInput::Instance().ReleaseFinger(f);
        Frame();
    }
    // Reads what the user would see, which can differ from GetText while composing or when the
    // placeholder is up.
    std::string Shown() const { return field->GetNode()->GetComponent<Text>()->String(); }
    TextField* field = nullptr;
    std::vector<std::string> values;
};

TEST_F(TextFieldTest, ATouchFocusesAndATouchElsewhereBlurs) {
    EXPECT_EQ(Shown(), "Search");
    EXPECT_TRUE(field->ShowingPlaceholder());
    Tap({300, 150});
    EXPECT_TRUE(field->IsFocused());
    EXPECT_EQ(TextField::Focused(), field);
    // The field ends at y = 200, so this touch lands outside it and takes the focus away.
    Tap({300, 500});
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(TextField::Focused(), nullptr);
}

TEST_F(TextFieldTest, CaretSelectionBackspaceAndDeleteWorkInCodePoints) {
    field->CommitText("héllo");
    // Five characters but six bytes, as é takes two; a caret counted in bytes would give 6.
    EXPECT_EQ(field->Caret(), 5u);
    field->Backspace();
    EXPECT_EQ(field->GetText(), "héll");
    field->SetCaret(2);
    field->Backspace(); // removes the two-byte "é" whole
    EXPECT_EQ(field->GetText(), "hll");
    // The caret is at 1 after the backspace, so Delete takes the l that follows it, and the e
    // committed next goes between h and l.
    field->Delete();
    EXPECT_EQ(field->GetText(), "hl");
    field->CommitText("e");
    EXPECT_EQ(field->GetText(), "hel");
    field->SetCaret(3);
    // Moves back from the end to the start; the true makes the move extend a selection, which the
    // paste then replaces.
    field->MoveCaret(-3, true);
    EXPECT_EQ(field->SelectedText(), "hel");
    field->Paste("Yo");
    EXPECT_EQ(field->GetText(), "Yo");
    field->SelectAll();
    field->Delete();
    EXPECT_EQ(field->GetText(), "");
    EXPECT_EQ(Shown(), "Search");
    field->Backspace(); // nothing left: no change reported
    // One entry per edit that changed the text: moving the caret, selecting, and the last
    // backspace on an empty field add none.
    EXPECT_EQ(values, (std::vector<std::string>{"héllo", "héll", "hll", "hl", "hel", "Yo", ""}));
}

TEST_F(TextFieldTest, TheCapAndTheCleanUpHoldForTypingAndPaste) {
    field->SetCharacterLimit(5);
    struct Case {
        const char* input;
        const char* text;
    };
    const Case cases[] = {
        {"abcdefgh", "abcde"},                  // cut at the cap
        {"ありがとうございます", "ありがとう"}, // the cap counts characters, not bytes
        {"a\nb\tc\x1b", "abc"},                 // no control characters in a line
        {"ok\xff\xfe!", "ok!"},                 // invalid bytes dropped
        {"\xc3", ""},                           // a cut sequence
    };
    for (const auto& c : cases) {
        // Empties the field first; otherwise text left by the previous case would use up part of
        // the cap of 5.
        field->SetText("");
        field->Paste(c.input);
        EXPECT_EQ(field->GetText(), c.text) << c.input;
    }
    field->SetText("abcde");
    // The field is already at its cap, so typed text is dropped and does not push out what is
    // there.
    field->CommitText("x");
    EXPECT_EQ(field->GetText(), "abcde");
    // Lowering the cap also cuts text already in the field, here from five characters to two.
    field->SetCharacterLimit(2);
    EXPECT_EQ(field->GetText(), "ab");
}

TEST_F(TextFieldTest, JapaneseCompositionShowsAtTheCaretUntilCommitted) {
    field->Focus();
    field->CommitText("曲 ");
    // The input method's editing events, as SDL delivers them while kana are typed and converted.
    field->SetComposition("か");
    // Each call replaces the composition before it. If they were added together, the field would
    // show かかな.
    field->SetComposition("かな");
    EXPECT_EQ(Shown(), "曲 かな");
    EXPECT_EQ(field->GetText(), "曲 ");
    field->Backspace(); // while composing, editing keys belong to the input method
    EXPECT_EQ(field->GetText(), "曲 ");
    field->SetComposition("仮名");
    // The commit takes the place of the composition, so 仮名 appears once and not twice.
    field->CommitText("仮名");
    EXPECT_FALSE(field->Composing());
    EXPECT_EQ(field->GetText(), "曲 仮名");
    EXPECT_EQ(Shown(), "曲 仮名");
}

TEST_F(TextFieldTest, KoreanSyllablesComposeAndCommitOneByOne) {
    field->Focus();
    // Hangul: each syllable is composed from jamo, then committed when the next one starts.
    field->SetComposition("ㅎ");
    field->SetComposition("하");
    field->SetComposition("한");
    EXPECT_EQ(Shown(), "한");
    // Nothing is committed yet, but a running composition is enough to hide the placeholder.
    EXPECT_TRUE(field->ShowingPlaceholder() == false);
    field->CommitText("한");
    field->SetComposition("ㄱ");
    field->SetComposition("글");
    EXPECT_EQ(Shown(), "한글");
    field->CommitText("글");
    EXPECT_EQ(field->GetText(), "한글");
    EXPECT_EQ(field->Caret(), 2u);
    // Blurring abandons an unfinished composition.
    field->SetComposition("ㅇ");
    field->Blur();
    EXPECT_EQ(Shown(), "한글");
    // Only the two commits were reported; the steps of a composition, and the one dropped by the
    // blur, were not.
    EXPECT_EQ(values, (std::vector<std::string>{"한", "한글"}));
}

TEST_F(TextFieldTest, CompositionReplacesASelection) {
    field->SetText("abc");
    field->SelectAll();
    field->SetComposition("に");
    // The selected text is removed as soon as the composition starts, not when it is committed.
    EXPECT_EQ(field->GetText(), "");
    EXPECT_EQ(Shown(), "に");
}

TEST(Utf8TextTest, BoundariesSkipContinuationBytes) {
    // The characters take 1, 2, 3 and 4 bytes, so the boundaries are at 0, 1, 3, 6 and 10. From 1
    // the next is 3, and from the end at 10 the previous is 6.
    const std::string s = "aé한😀";
    EXPECT_EQ(Utf8Text::CodePoints(s), 4u);
    EXPECT_EQ(Utf8Text::NextBoundary(s, 1), 3u);
    EXPECT_EQ(Utf8Text::PreviousBoundary(s, s.size()), s.size() - 4);
    EXPECT_EQ(Utf8Text::Prefix(s, 3), "aé한");
    EXPECT_EQ(Utf8Text::CleanLine("\xed\xa0\x80x"), "x"); // a surrogate is not text
}

} // namespace
} // namespace Quorlin::Platform::Testing

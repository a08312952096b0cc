/*
 * Feeds hand-made SDL events to SdlInput and checks where they end up: in the focused text field,
 * in the touch fingers that lane keys produce, or in the scroll area under the pointer. The
 * fixture builds a list and a field on the shared Engine, and a headless backend steps the frames.
 * Tests call HandleEvent first and then run a frame where the result is per-frame state, such as
 * fingers.
 */
#include "platform/backends/sdl/SdlInput.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/engine/Engine.h"
#include "platform/engine/InputActivity.h"
#include "platform/engine/Node.h"
#include "platform/engine/ScrollArea.h"
#include "platform/engine/TextField.h"
#include "platform/engine/TouchInput.h"

using namespace Quorlin::Platform;

namespace {

SDL_Event Text(Uint32 type, const char* utf8) {
    SDL_Event e{};
    e.type = type;
    // The event starts zeroed and the copy stops one byte short of the buffer, so text that is too
    // long is cut and still ends in a null. SDL keeps typed and composed text in different union
    // members, hence the two branches.
    if (type == SDL_TEXTINPUT)
        std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    else
        std::strncpy(e.edit.text, utf8, sizeof e.edit.text - 1);
    return e;
}

SDL_Event KeyDown(SDL_Keycode k) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    return e;
}

SDL_Event Wheel(float y, int windowX, int windowY) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = y;
    // The cast drops the fraction: 0.5 gives y = 0, so a half notch is visible only in preciseY.
    e.wheel.y = static_cast<Sint32>(y);
    e.wheel.mouseX = windowX;
    e.wheel.mouseY = windowY;
    return e;
}

// A window of 1000x960 (canvas at x 230..770, half scale) over a list area filling the lower
// half of the canvas and a text field at its top.
class SdlTextInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Instance().Reset();
        Engine::Instance().Attach();
        input.SetWindowSize(1000, 960);
        Node* list = Node::Create("List");
        list->SetAnchors({0, 0}, {0, 0});
        list->SetPivot({0, 0});
        list->SetSize({1080, 960});
        area = list->AddComponent<ScrollArea>();
        Node* content = Node::Create("Content", list);
        content->SetSize({1080, 5000});
        area->SetContent(content);
        Node* f = Node::Create("Field");
        f->SetAnchors({0, 0}, {0, 0});
        f->SetPivot({0, 0});
        f->SetSize({1080, 200});
        f->SetLocalPosition({0, 1700, 0});
        field = f->AddComponent<TextField>();
        frames.RunFrame();
    }
    void TearDown() override { Engine::Instance().Reset(); }

    HeadlessBackend frames;
    SdlInput input;
    ScrollArea* area = nullptr;
    TextField* field = nullptr;
};

TEST_F(SdlTextInputTest, TextAndCompositionReachTheFocusedFieldOnly) {
    EXPECT_FALSE(input.HandleEvent(Text(SDL_TEXTINPUT, "x"))) << "no field has focus";
    field->Focus();
    EXPECT_TRUE(input.HandleEvent(Text(SDL_TEXTEDITING, "にほ")));
    EXPECT_EQ(field->DisplayText(), "にほ");
    EXPECT_TRUE(input.HandleEvent(Text(SDL_TEXTINPUT, "日本")));
    // An empty composition is still handled, and it must leave the committed text alone.
    EXPECT_TRUE(input.HandleEvent(Text(SDL_TEXTEDITING, "")));
    EXPECT_EQ(field->GetText(), "日本");
    EXPECT_TRUE(input.HandleEvent(KeyDown(SDLK_BACKSPACE)));
    // Backspace takes one whole character, three UTF-8 bytes here, not one byte.
    EXPECT_EQ(field->GetText(), "日");
}

TEST_F(SdlTextInputTest, LaneKeysTypeIntoAFocusedFieldInsteadOfPressingLanes) {
    field->Focus();
    EXPECT_TRUE(input.HandleEvent(KeyDown(SDLK_d)));
    frames.RunFrame();
    // HandleEvent returns true with and without focus, so the finger list is what tells typing
    // from pressing a lane.
    EXPECT_TRUE(TouchInput::Instance().Fingers().empty());
    field->Blur();
    EXPECT_TRUE(input.HandleEvent(KeyDown(SDLK_d)));
    frames.RunFrame();
    EXPECT_EQ(TouchInput::Instance().Fingers().size(), 1u);
    EXPECT_TRUE(InputActivity::WentDownThisFrame());
    frames.RunFrame();
    EXPECT_FALSE(InputActivity::WentDownThisFrame());
}

TEST_F(SdlTextInputTest, TheWheelScrollsTheAreaUnderThePointer) {
    // Window (500, 800) is canvas (540, 320): inside the list.
    EXPECT_TRUE(input.HandleEvent(Wheel(-2.0f, 500, 800))); // two notches towards the user
    EXPECT_FLOAT_EQ(area->ScrollOffset().y, 2 * SdlTextInput::kWheelStep);
    EXPECT_TRUE(input.HandleEvent(Wheel(0.5f, 500, 800))); // a touchpad's half notch back
    EXPECT_FLOAT_EQ(area->ScrollOffset().y, 1.5f * SdlTextInput::kWheelStep);
    // Canvas y is 1920 - 2 * 100 = 1720, within the field's 1700 to 1900 and above the list's top
    // at 960. The event still counts as handled.
    EXPECT_TRUE(input.HandleEvent(Wheel(-3.0f, 500, 100))); // over the field: no area there
    EXPECT_FLOAT_EQ(area->ScrollOffset().y, 1.5f * SdlTextInput::kWheelStep);
}

} // namespace

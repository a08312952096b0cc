/*
 * Hands hand-built SDL events straight to the input layer, without SDL's queue or a window.
 * HandleEvent takes them in and a frame of the headless backend passes them on, so the tests run a
 * frame before they look at the shared TouchInput and KeyInput. A dropped file is the exception,
 * since its event is raised inside HandleEvent. The engine is reset around each test because those
 * objects are shared by the whole process.
 */
#include "platform/backends/sdl/SdlInput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/core/Log.h"
#include "platform/core/SettingsStore.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FileDropInput.h"
#include "platform/engine/KeyInput.h"
#include "platform/engine/Node.h"
#include "platform/engine/TouchInput.h"

using namespace Quorlin::Platform;

namespace {

// Coordinates are window pixels with y pointing down. SDL_Event is a union, so just the member
// that belongs to the type is filled. The device id stays 0, which marks a real mouse as opposed
// to SDL_TOUCH_MOUSEID.
SDL_Event Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x, e.motion.y = y;
    } else {
        e.button.x = x, e.button.y = y, e.button.button = SDL_BUTTON_LEFT;
    }
    return e;
}

// Inside this namespace the function hides the platform's type of the same name, which is why the
// tests below spell out Quorlin::Platform::Key.
SDL_Event Key(Uint32 type, SDL_Keycode k, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// Window events share one SDL type; what happened is told by this second code.
SDL_Event Window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

class SdlInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Instance().Reset();
        Engine::Instance().Attach();
        // The scale is the smaller of 1000/1080 and 960/1920, so 0.5, and the 460 pixels left over
        // make two bars of 230.
        input.SetWindowSize(1000, 960); // canvas 540 wide at x 230..770, half scale
        input.SetLaneKeyPositions({Vec2{135, 200}, Vec2{405, 200}, Vec2{675, 200}, Vec2{945, 200}});
    }
    void TearDown() override { Engine::Instance().Reset(); }
    const std::vector<Finger>& Fingers() { return TouchInput::Instance().Fingers(); }

    HeadlessBackend frames;
    SdlInput input;
};

TEST_F(SdlInputTest, MouseIsOneFingerInCanvasCoordinatesAcrossTheLetterbox) {
    // Canvas x is (500 - 230) * 2 = 540 and canvas y is (960 - 480) * 2 = 960, since the canvas
    // counts y upwards from the bottom.
    input.HandleEvent(Mouse(SDL_MOUSEBUTTONDOWN, 500, 480));
    frames.RunFrame();
    ASSERT_EQ(Fingers().size(), 1u);
    EXPECT_EQ(Fingers()[0].screenPosition, (Vec2{540, 960}));

    // The lower left corner of the canvas in window pixels. The finger moves to (0, 0), but its
    // start position stays where the press was.
    input.HandleEvent(Mouse(SDL_MOUSEMOTION, 230, 960));
    frames.RunFrame();
    EXPECT_EQ(Fingers()[0].screenPosition, (Vec2{0, 0}));
    EXPECT_EQ(Fingers()[0].startScreenPosition, (Vec2{540, 960}));

    input.HandleEvent(Mouse(SDL_MOUSEBUTTONUP, 230, 960));
    frames.RunFrame();
    EXPECT_TRUE(Fingers().empty());
}

TEST_F(SdlInputTest, PressesInTheBarsAndTouchEmulatedMouseAreIgnored) {
    // x 100 lies in the left bar, which ends at 230.
    input.HandleEvent(Mouse(SDL_MOUSEBUTTONDOWN, 100, 480));
    // SDL also reports a touch as a mouse press, marked with this device id. Taking both would
    // turn one touch into two fingers.
    SDL_Event fromTouch = Mouse(SDL_MOUSEBUTTONDOWN, 500, 480);
    fromTouch.button.which = SDL_TOUCH_MOUSEID;
    input.HandleEvent(fromTouch);
    frames.RunFrame();
    EXPECT_TRUE(Fingers().empty());
    // Motion and release of a button that never made a finger are harmless.
    input.HandleEvent(Mouse(SDL_MOUSEMOTION, 500, 480));
    input.HandleEvent(Mouse(SDL_MOUSEBUTTONUP, 500, 480));
    frames.RunFrame();
    EXPECT_TRUE(Fingers().empty());
}

TEST_F(SdlInputTest, TouchFingersAreTrackedSeparately) {
    // SDL gives touch positions as fractions of the window. (0.25, 1.0) is pixel (250, 960), which
    // is canvas ((250 - 230) * 2, 0) = (40, 0).
    auto touch = [](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id, e.tfinger.x = x, e.tfinger.y = y;
        return e;
    };
    input.HandleEvent(touch(SDL_FINGERDOWN, 11, 0.5f, 0.5f));
    input.HandleEvent(touch(SDL_FINGERDOWN, 12, 0.25f, 1.0f));
    frames.RunFrame();
    ASSERT_EQ(Fingers().size(), 2u);
    EXPECT_EQ(Fingers()[0].screenPosition, (Vec2{540, 960}));
    EXPECT_EQ(Fingers()[1].screenPosition, (Vec2{40, 0}));
    input.HandleEvent(touch(SDL_FINGERUP, 11, 0.5f, 0.5f));
    frames.RunFrame();
    ASSERT_EQ(Fingers().size(), 1u);
    // The finger that stays down keeps its own position and moves up to index 0.
    EXPECT_EQ(Fingers()[0].screenPosition, (Vec2{40, 0}));
}

TEST_F(SdlInputTest, LaneKeysHoldFingersAtTheLaneCentresAndRepeatsAddNothing) {
    std::vector<Vec2> downs;
    TouchInput::Instance().AddFingerDownHandler([&](const Finger& f) { downs.push_back(f.screenPosition); });
    // No keys were set, so the defaults D, F, J and K stand for lanes 1 to 4.
    input.HandleEvent(Key(SDL_KEYDOWN, SDLK_d));
    input.HandleEvent(Key(SDL_KEYDOWN, SDLK_k));
    input.HandleEvent(Key(SDL_KEYDOWN, SDLK_d, true));
    input.HandleEvent(Key(SDL_KEYDOWN, SDLK_a)); // not a lane key
    frames.RunFrame();
    // Four events make two fingers: the repeat of D and the unassigned A add none.
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[0], (Vec2{135, 200}));
    EXPECT_EQ(downs[1], (Vec2{945, 200}));
    EXPECT_EQ(Fingers().size(), 2u);

    input.HandleEvent(Key(SDL_KEYUP, SDLK_d));
    frames.RunFrame();
    ASSERT_EQ(Fingers().size(), 1u);
    EXPECT_EQ(Fingers()[0].screenPosition, (Vec2{945, 200}));
}

TEST_F(SdlInputTest, CommandKeysReachTheKeyHandlersOncePerPress) {
    std::vector<Quorlin::Platform::Key> keys;
    KeyInput::Instance().AddHandler([&](Quorlin::Platform::Key k) {
        keys.push_back(k);
        return true;
    });
    struct Case {
        SDL_Keycode sdl;
        Quorlin::Platform::Key key;
    };
    const Case cases[] = {{SDLK_RETURN, Quorlin::Platform::Key::Enter},
                          {SDLK_KP_ENTER, Quorlin::Platform::Key::Enter},
                          {SDLK_SPACE, Quorlin::Platform::Key::Space},
                          {SDLK_ESCAPE, Quorlin::Platform::Key::Escape},
                          {SDLK_TAB, Quorlin::Platform::Key::Tab}};
    for (const Case& c : cases) {
        keys.clear();
        EXPECT_TRUE(input.HandleEvent(Key(SDL_KEYDOWN, c.sdl)));
        // Down, repeat and up are all reported as handled, yet the three together must reach the
        // handler as a single key.
        EXPECT_TRUE(input.HandleEvent(Key(SDL_KEYDOWN, c.sdl, true))); // held: repeats add nothing
        EXPECT_TRUE(input.HandleEvent(Key(SDL_KEYUP, c.sdl)));
        EXPECT_TRUE(keys.empty()); // delivered in the frame's Input phase, not at once
        frames.RunFrame();
        ASSERT_EQ(keys.size(), 1u) << SDL_GetKeyName(c.sdl);
        EXPECT_EQ(keys[0], c.key) << SDL_GetKeyName(c.sdl);
        EXPECT_TRUE(Fingers().empty());
    }
}

TEST_F(SdlInputTest, ALaneKeyOnACommandKeyStaysALaneKey) {
    int commands = 0;
    // The incremented count is above zero in each call, so the handler counts and returns true in
    // one expression.
    KeyInput::Instance().AddHandler([&](Quorlin::Platform::Key) { return ++commands > 0; });
    // Space would be a command by default. Given to lane 1 it must make a finger at that lane's
    // centre and not reach the command handler.
    input.SetLaneKeys({SDLK_SPACE, SDLK_f, SDLK_j, SDLK_k});
    input.HandleEvent(Key(SDL_KEYDOWN, SDLK_SPACE));
    input.HandleEvent(Key(SDL_KEYDOWN, SDLK_RETURN));
    frames.RunFrame();
    ASSERT_EQ(Fingers().size(), 1u);
    EXPECT_EQ(Fingers()[0].screenPosition, (Vec2{135, 200}));
    EXPECT_EQ(commands, 1); // Return only
}

TEST_F(SdlInputTest, EveryKeyIsNamedAndACaptureTakesKeysFromTheLanesAndTheCommands) {
    int commands = 0;
    KeyInput::Instance().AddHandler([&](Quorlin::Platform::Key) { return ++commands > 0; });
    struct Case {
        SDL_Keycode key;
        const char* name;
    };
    // The names are SDL's own key names. The rows mix a lane key, a command key and keys that are
    // neither, because naming must not depend on what a key does.
    const Case cases[] = {{SDLK_d, "D"},   {SDLK_a, "A"},           {SDLK_RETURN, "Return"},
                          {SDLK_UP, "Up"}, {SDLK_KP_4, "Keypad 4"}, {SDLK_LSHIFT, "Left Shift"}};
    for (const Case& c : cases) {
        input.HandleEvent(Key(SDL_KEYDOWN, c.key));
        frames.RunFrame();
        EXPECT_EQ(KeyInput::Instance().LastKeyName(), c.name);
        input.HandleEvent(Key(SDL_KEYUP, c.key));
        input.HandleEvent(Key(SDL_KEYDOWN, c.key, true)); // a repeat names nothing
        frames.RunFrame();
        // A name lasts for the frame of its press. This frame saw just a release and a repeat, so
        // the name is empty again.
        EXPECT_EQ(KeyInput::Instance().LastKeyName(), "") << c.name;
    }
    // Of the six keys Return alone is a command; D went to its lane.
    EXPECT_EQ(commands, 1);

    // A lane key held when the capture begins still comes up; nothing pressed during it plays.
    input.HandleEvent(Key(SDL_KEYDOWN, SDLK_f));
    frames.RunFrame();
    ASSERT_EQ(Fingers().size(), 1u);
    KeyInput::Instance().BeginCapture();
    commands = 0;
    // One lane key and two command keys: during the capture they are taken and named, but make no
    // finger and call no command.
    for (SDL_Keycode k : {SDLK_d, SDLK_ESCAPE, SDLK_RETURN}) {
        EXPECT_TRUE(input.HandleEvent(Key(SDL_KEYDOWN, k)));
        frames.RunFrame();
        EXPECT_EQ(KeyInput::Instance().LastKeyName(), SDL_GetKeyName(k));
    }
    // F went down before the capture, so its release has to get through, or the finger would stay
    // held.
    input.HandleEvent(Key(SDL_KEYUP, SDLK_f));
    frames.RunFrame();
    EXPECT_TRUE(Fingers().empty());
    EXPECT_EQ(commands, 0);
    KeyInput::Instance().EndCapture();
    // D was pressed during the capture and never released here. It still makes a finger, so a
    // captured press must not leave the key marked as held.
    input.HandleEvent(Key(SDL_KEYDOWN, SDLK_d));
    frames.RunFrame();
    EXPECT_EQ(Fingers().size(), 1u) << "after the capture the lanes play again";
}

// Keeps the calls in order, not just the last state, so that a repeated pause would show up as a
// second entry.
class PauseProbe : public Component {
public:
    std::vector<bool> calls;
    void OnApplicationPause(bool paused) override { calls.push_back(paused); }
};

TEST_F(SdlInputTest, LosingFocusOrMinimisingPausesTheAppOnceAndLiftsFingers) {
    Node* n = Node::Create("Probe");
    auto* probe = n->AddComponent<PauseProbe>();
    Node* hidden = Node::Create("Hidden");
    auto* inactiveProbe = hidden->AddComponent<PauseProbe>();
    // An inactive node's components must hear of the pause too, as the check on inactiveProbe
    // shows.
    hidden->SetActive(false);
    frames.RunFrame();

    input.HandleEvent(Key(SDL_KEYDOWN, SDLK_f));
    input.HandleEvent(Mouse(SDL_MOUSEBUTTONDOWN, 500, 480));
    frames.RunFrame();
    ASSERT_EQ(Fingers().size(), 2u);

    // Minimising can bring both events. The second finds the app already paused and must not add
    // another call.
    input.HandleEvent(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    input.HandleEvent(Window(SDL_WINDOWEVENT_MINIMIZED));
    frames.RunFrame();
    EXPECT_TRUE(Fingers().empty());
    EXPECT_EQ(probe->calls, (std::vector<bool>{true}));
    EXPECT_EQ(inactiveProbe->calls, (std::vector<bool>{true}));

    // The key's release came while away: pressing it again makes a new finger.
    input.HandleEvent(Window(SDL_WINDOWEVENT_RESTORED));
    input.HandleEvent(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
    input.HandleEvent(Key(SDL_KEYDOWN, SDLK_f));
    frames.RunFrame();
    // The two events on the way back give one resume in the same manner.
    EXPECT_EQ(probe->calls, (std::vector<bool>{true, false}));
    // The new finger is F's. The mouse press from before the pause does not come back by itself.
    EXPECT_EQ(Fingers().size(), 1u);
}

TEST_F(SdlInputTest, LaneKeysComeFromTheStoredSettingsAndBadValuesKeepDefaults) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / "quorlin-sdl-keys";
    std::filesystem::remove_all(dir);
    struct Case {
        const char* name;
        std::array<const char*, 4> stored; // null: not set
        std::array<SDL_Keycode, 4> want;
    };
    // An unknown name costs its own lane alone: S, NoSuchKey, L and ; give S, F, L and ;. A key
    // stored for two lanes is refused for both, so lane 1 does not keep A.
    const Case cases[] = {
        {"nothing stored", {nullptr, nullptr, nullptr, nullptr}, {SDLK_d, SDLK_f, SDLK_j, SDLK_k}},
        {"arrows", {"Left", "Down", "Up", "Right"}, {SDLK_LEFT, SDLK_DOWN, SDLK_UP, SDLK_RIGHT}},
        {"one unknown name", {"S", "NoSuchKey", "L", ";"}, {SDLK_s, SDLK_f, SDLK_l, SDLK_SEMICOLON}},
        {"escape is reserved", {"Escape", nullptr, nullptr, nullptr}, {SDLK_d, SDLK_f, SDLK_j, SDLK_k}},
        {"two lanes on one key", {"A", "A", nullptr, nullptr}, {SDLK_d, SDLK_f, SDLK_j, SDLK_k}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsStore settings;
        // The rows share the directory but not their values: the Escape row expects J on lane 3
        // although the row before it stored L there.
        settings.Open(dir);
        for (int i = 0; i < 4; ++i) {
            if (c.stored[i]) settings.SetString(SdlInput::kKeySettings[i], c.stored[i]);
        }
        LogCapture log;
        input.LoadKeys(settings);
        // The same input object serves all rows, so LoadKeys has to replace the keys of the row
        // before. After the arrows, the unknown name must give F and not Down.
        EXPECT_EQ(input.LaneKeys(), c.want);
    }
    // The last row ended on the defaults, so a real press of D shows that the loaded keys are the
    // ones in use.
    input.HandleEvent(Key(SDL_KEYDOWN, SDLK_d));
    frames.RunFrame();
    EXPECT_EQ(Fingers().size(), 1u);
}

// A dropped file reaches the game-free drop event with its path, once, and takes no finger;
// the event's memory is SDL's to free (the sanitizer build sees a leak or a double free).
TEST_F(SdlInputTest, ADroppedFileRaisesTheDropEventWithItsPath) {
    std::vector<std::string> dropped;
    const int id = FileDropInput::Instance().Dropped.AddListener([&](const std::string& p) { dropped.push_back(p); });
    SDL_Event e{};
    e.type = SDL_DROPFILE;
    // Allocated with SDL's own allocator because a drop event's string is released with SDL_free.
    // HandleEvent takes it over, so the test does not free it.
    e.drop.file = SDL_strdup("/music/my song.mp3");
    EXPECT_TRUE(input.HandleEvent(e));
    // A drop without a file counts as handled but raises nothing, so the list below holds one
    // path.
    SDL_Event empty{};
    empty.type = SDL_DROPFILE;
    empty.drop.file = nullptr;
    EXPECT_TRUE(input.HandleEvent(empty));
    // The listener refers to a local vector while FileDropInput lives on, so it is removed before
    // the vector goes away.
    FileDropInput::Instance().Dropped.RemoveListener(id);
    EXPECT_EQ(dropped, (std::vector<std::string>{"/music/my song.mp3"}));
    EXPECT_TRUE(Fingers().empty());
}

} // namespace

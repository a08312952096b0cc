/*
 * Checks how pressed keys and key names wait until Deliver and then reach handlers, newest first.
 * A handler that returns true consumes the key and ends the walk. The name of the last key is
 * tracked separately from the handlers, and a capture mode uses it to pick up a key by name. The
 * tests call Deliver by hand, so one call stands for one frame's input phase.
 */
#include "platform/engine/KeyInput.h"

#include <gtest/gtest.h>

#include <string>

namespace Quorlin::Platform {
namespace {

class KeyInputTest : public ::testing::Test {
protected:
    void TearDown() override { keys.Reset(); }
    KeyInput keys;
    std::string log;
};

TEST_F(KeyInputTest, NewestHandlerIsAskedFirstAndConsumingStopsTheWalk) {
    keys.AddHandler([&](Key k) {
        log += std::string("room:") + KeyName(k) + " ";
        return true;
    });
    // The dialog consumes Escape only, so Space passes on to the room. Once the dialog is removed,
    // Escape reaches the room too.
    const auto dialog = keys.AddHandler([&](Key k) {
        log += std::string("dialog:") + KeyName(k) + " ";
        return k == Key::Escape;
    });
    keys.Press(Key::Escape);
    keys.Press(Key::Space);
    EXPECT_EQ(log, "") << "keys wait for the Input phase";
    keys.Deliver();
    EXPECT_EQ(log, "dialog:Escape dialog:Space room:Space ");

    log.clear();
    keys.RemoveHandler(dialog);
    keys.Press(Key::Escape);
    keys.Deliver();
    EXPECT_EQ(log, "room:Escape ");
}

TEST_F(KeyInputTest, HandlersMayRemoveThemselvesOthersAndPressKeys) {
    KeyInput::HandlerId lower = 0, upper = 0;
    lower = keys.AddHandler([&](Key k) {
        log += std::string("lower:") + KeyName(k) + " ";
        return false;
    });
    // Added last, so asked first. It returns false, which would let the walk go on to lower, but
    // lower has just been removed. The Tab pressed here waits for the next Deliver.
    upper = keys.AddHandler([&](Key k) {
        log += std::string("upper:") + KeyName(k) + " ";
        keys.RemoveHandler(upper);
        keys.RemoveHandler(lower);
        keys.Press(Key::Tab);
        return false;
    });
    keys.Press(Key::Enter);
    keys.Deliver();
    EXPECT_EQ(log, "upper:Enter ") << "a removed handler is not called in the same walk";
    keys.Deliver();
    EXPECT_EQ(log, "upper:Enter ") << "the key pressed in the handler found no handler";
    EXPECT_FALSE(keys.HasHandlers());
}

TEST_F(KeyInputTest, TheLastKeyNamedBeforeAFrameIsItsKeyForTheWholeFrame) {
    EXPECT_EQ(keys.LastKeyName(), "");
    keys.NoteKeyName("A");
    keys.NoteKeyName("Left Shift");
    EXPECT_EQ(keys.LastKeyName(), "") << "names wait for the Input phase, as keys do";
    keys.Deliver();
    EXPECT_EQ(keys.LastKeyName(), "Left Shift");
    keys.Deliver();
    EXPECT_EQ(keys.LastKeyName(), "") << "a frame without a key has no name";
}

TEST_F(KeyInputTest, ACaptureForgetsTheKeyThatStartedItAndEndsOnReset) {
    keys.AddHandler([&](Key k) {
        // BeginCapture is called while Enter is being delivered. It clears the name "Return", or
        // the key that opened the capture would be taken as its answer.
        if (k == Key::Enter) keys.BeginCapture();
        return true;
    });
    keys.NoteKeyName("Return");
    keys.Press(Key::Enter);
    keys.Deliver();
    EXPECT_TRUE(keys.Capturing());
    EXPECT_EQ(keys.LastKeyName(), "");
    keys.NoteKeyName("Q");
    keys.Deliver();
    EXPECT_EQ(keys.LastKeyName(), "Q");
    keys.EndCapture();
    EXPECT_FALSE(keys.Capturing());
    keys.BeginCapture();
    keys.NoteKeyName("W");
    // Reset drops the waiting name "W" as well as the capture, so the following Deliver brings no
    // name.
    keys.Reset();
    EXPECT_FALSE(keys.Capturing());
    keys.Deliver();
    EXPECT_EQ(keys.LastKeyName(), "");
}

} // namespace
} // namespace Quorlin::Platform

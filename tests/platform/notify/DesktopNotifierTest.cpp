// Desktop notifications: the recorder a headless run installs, and the session notifier failing
// soft where there is no session bus (every test machine without a desktop): one log line, the
// game's call returns at once, later notifications are dropped without asking again.
#include "platform/core/DesktopNotifier.h"
#include "platform/core/Log.h"
#include "platform/notify/LibnotifyNotifier.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace Quorlin::Platform {
namespace {

// Sets or removes an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : _name(name) {
        if (const char* old = std::getenv(name)) _old = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (_old)
            ::setenv(_name, _old->c_str(), 1);
        else
            ::unsetenv(_name);
    }

private:
    const char* _name;
    std::optional<std::string> _old;
};

TEST(DesktopNotifierTest, TheRecorderKeepsWhatItShowsAndPlaysTheClick) {
    auto recorder = std::make_shared<RecordingDesktopNotifier>();
    DesktopNotifier::Install(recorder);
    int clicks = 0;
    DesktopNotifier::Notify({"Title", "Body", [&] { ++clicks; }});
    DesktopNotifier::Notify({"Second", "", {}});
    const auto shown = recorder->Notifications();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].title, "Title");
    EXPECT_EQ(shown[0].body, "Body");
    EXPECT_TRUE(recorder->Activate(0));
    EXPECT_TRUE(recorder->Activate(1)); // no action: nothing happens
    EXPECT_FALSE(recorder->Activate(2));
    EXPECT_EQ(clicks, 1);
    DesktopNotifier::Install(nullptr);
    EXPECT_NO_THROW(DesktopNotifier::Notify({"dropped", "", {}}));
}

TEST(DesktopNotifierTest, WithoutASessionBusTheSessionNotifierFailsSoftOnce) {
    const auto runtime = std::filesystem::temp_directory_path() / ("quorlin-notify-" + std::to_string(::getpid()));
    std::filesystem::create_directories(runtime);
    {
        ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
        ScopedEnv dir("XDG_RUNTIME_DIR", runtime.string());
        ASSERT_FALSE(LibnotifyNotifier::SessionBusAvailable());
        LogCapture log;
        {
            LibnotifyNotifier notifier("QuorlinTest");
            for (int i = 0; i < 3; ++i)
                notifier.Show({"Title", "Body", {}});
        }
        int offLines = 0;
        for (const auto& line : log.Lines())
            if (line.find("desktop notifications are off") != std::string::npos) ++offLines;
        EXPECT_EQ(offLines, 1);
    }
    std::filesystem::remove_all(runtime);
}

// A bus address that leads nowhere: the notifier's own thread finds out, the caller never waits.
TEST(DesktopNotifierTest, ABusThatDoesNotAnswerIsLoggedOnceToo) {
    const auto runtime = std::filesystem::temp_directory_path() / ("quorlin-notify-bus-" + std::to_string(::getpid()));
    std::filesystem::create_directories(runtime);
    {
        ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (runtime / "no-bus").string());
        LogCapture log;
        {
            LibnotifyNotifier notifier("QuorlinTest");
            notifier.Show({"Title", "Body", {}});
            notifier.Show({"Title", "Body", {}});
        } // joins its thread, after the shows were tried
        int offLines = 0;
        for (const auto& line : log.Lines())
            if (line.find("desktop notifications are off") != std::string::npos) ++offLines;
        EXPECT_EQ(offLines, 1);
    }
    std::filesystem::remove_all(runtime);
}

} // namespace
} // namespace Quorlin::Platform

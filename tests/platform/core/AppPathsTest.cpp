/*
 * Checks how the data directory is chosen from the command line, a direct call or the environment,
 * and what AppPaths and AppInfo report afterwards. The chosen directory and the first-run flag are
 * static state shared by the tests, so a test calls Init or SetDataDir before it reads them. Real
 * directories are made under a TempDir.
 */
#include "platform/core/AppPaths.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Quorlin::Platform;
using Quorlin::Platform::Testing::TempDir;

TEST(AppPaths, DataDirFromTheCommandLineInBothFormsAndFirstRunWhenNew) {
    TempDir root;
    const auto fresh = root.Path() / "fresh";
    struct Case {
        std::vector<std::string> args;
        std::filesystem::path expected;
    };
    const std::vector<Case> cases{
        {{"quorlin", "--data-dir", fresh.string()}, fresh},
        {{"quorlin", "play", "--data-dir=" + (root.Path() / "eq").string(), "--headless"}, root.Path() / "eq"},
    };
    for (const auto& c : cases) {
        // Holds borrowed pointers into c.args, which outlives the Init call.
        std::vector<const char*> argv;
        for (const auto& a : c.args) argv.push_back(a.c_str());
        ASSERT_TRUE(AppPaths::Init(static_cast<int>(argv.size()), argv.data()));
        EXPECT_EQ(AppPaths::DataDir(), c.expected);
        EXPECT_TRUE(std::filesystem::is_directory(c.expected));
        EXPECT_TRUE(AppPaths::IsFirstRun()) << "the directory was new";
        EXPECT_TRUE(AppInfo::IsFirstRun());
    }
    // A second run over the same directory is not a first run.
    ASSERT_TRUE(AppPaths::SetDataDir(fresh));
    EXPECT_FALSE(AppPaths::IsFirstRun());
    EXPECT_EQ(AppPaths::PersistentDataPath(), fresh.string());
    EXPECT_EQ(AppPaths::PersistentDataPath().back() == '/', false);
}

TEST(AppPaths, DefaultsFollowTheEnvironment) {
    const char* savedData = std::getenv("QUORLIN_DATA_DIR");
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    // Copied now because a later setenv or unsetenv may invalidate the pointer getenv returned.
    const std::string keepData = savedData ? savedData : "";
    const std::string keepXdg = savedXdg ? savedXdg : "";

    setenv("QUORLIN_DATA_DIR", "/var/q", 1);
    setenv("XDG_DATA_HOME", "/xdg", 1);
    EXPECT_EQ(AppPaths::DefaultDataDir(), std::filesystem::path("/var/q"));
    unsetenv("QUORLIN_DATA_DIR");
    EXPECT_EQ(AppPaths::DefaultDataDir(), std::filesystem::path("/xdg/quorlin"));
    // An empty XDG_DATA_HOME counts as unset, so the default falls back to the home directory.
    setenv("XDG_DATA_HOME", "", 1);
    // Makes sure HOME exists, since building a path from a null getenv result below would be
    // undefined.
    setenv("HOME", std::getenv("HOME") ? std::getenv("HOME") : "/nonexistent-home", 1);
    EXPECT_EQ(AppPaths::DefaultDataDir(), std::filesystem::path(std::getenv("HOME")) / ".local/share/quorlin");

    // The variable was removed above, so only a former value needs restoring; XDG_DATA_HOME is
    // still set to an empty string and must be removed if it was absent before.
    if (savedData) setenv("QUORLIN_DATA_DIR", keepData.c_str(), 1);
    if (savedXdg) {
        setenv("XDG_DATA_HOME", keepXdg.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}

TEST(AppPaths, TemporaryDirLiesInsideTheDataDirAndVersionIsSet) {
    TempDir root;
    ASSERT_TRUE(AppPaths::SetDataDir(root.Path()));
    const auto tmp = AppPaths::TemporaryDir();
    EXPECT_EQ(tmp.parent_path(), root.Path());
    EXPECT_TRUE(std::filesystem::is_directory(tmp));
    EXPECT_FALSE(AppInfo::Version().empty());
    EXPECT_NE(AppInfo::Version(), "0.0.0");
}

TEST(AppPaths, UncreatableDataDirIsReported) {
    TempDir root;
    root.Write("file", "x");
    // "file" is a regular file, so no directory can be created beneath it. The failed call must
    // leave the first-run flag false as well.
    EXPECT_FALSE(AppPaths::SetDataDir(root.Path() / "file" / "sub"));
    EXPECT_FALSE(AppPaths::IsFirstRun());
}

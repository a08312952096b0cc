/*
 * Exercises a typed key-value store kept as settings.json in the directory given to Open. Setters
 * change memory and Save writes the file, so the tests open the same directory with a second store
 * to see what reached the disk. Bad input is handled at two levels: a file that cannot be parsed
 * gives an empty but usable store, while a bad entry is dropped on its own.
 */
#include "platform/core/SettingsStore.h"

#include "TempDir.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

using namespace Quorlin::Platform;
using Quorlin::Platform::Testing::TempDir;

namespace {

// Reads in binary mode, so two calls compare the file byte for byte.
std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(SettingsStore, SavedValuesSurviveARestartAndUnsavedOnesDoNot) {
    TempDir dir;
    {
        // This store is destroyed before the file is opened again, so the values can only come
        // from disk, and a save on destruction would show up as the unsaved key.
        SettingsStore store;
        store.Open(dir.Path());
        store.SetInt("shake", 1);
        store.SetInt("min", INT32_MIN);
        store.SetFloat("af_launcher_time", 1.7e9f);
        // JSON has no literal for infinity, so this value would be lost if written as a plain
        // number.
        store.SetFloat("odd", -INFINITY);
        store.SetString("SongsManager.RECOMMENDED_AID_KEY", "42");
        store.SetString("unicode", "caf\xC3\xA9 \"quoted\"\n");
        ASSERT_TRUE(store.Save());
        store.SetInt("unsaved", 5);
    }
    SettingsStore reopened;
    EXPECT_TRUE(reopened.Open(dir.Path()));
    EXPECT_EQ(reopened.GetInt("shake"), 1);
    EXPECT_EQ(reopened.GetInt("min"), INT32_MIN);
    EXPECT_FLOAT_EQ(reopened.GetFloat("af_launcher_time"), 1.7e9f);
    EXPECT_TRUE(std::isinf(reopened.GetFloat("odd")) && reopened.GetFloat("odd") < 0);
    EXPECT_EQ(reopened.GetString("SongsManager.RECOMMENDED_AID_KEY"), "42");
    EXPECT_EQ(reopened.GetString("unicode"), "caf\xC3\xA9 \"quoted\"\n");
    EXPECT_FALSE(reopened.HasKey("unsaved"));
    // Save goes through this temporary file, which must be gone after a success.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "settings.json.tmp"));
}

TEST(SettingsStore, DefaultsTypesAndDeletion) {
    TempDir dir;
    SettingsStore store;
    store.Open(dir.Path());
    EXPECT_EQ(store.GetInt("missing", 7), 7);
    EXPECT_EQ(store.GetString("missing", "dflt"), "dflt");
    store.SetInt("k", 3);
    EXPECT_FLOAT_EQ(store.GetFloat("k", 2.5f), 2.5f) << "another type reads as the default";
    EXPECT_EQ(store.GetString("k", "x"), "x");
    // Setting a key again with another type replaces the old value, so the int read falls back to
    // -1.
    store.SetString("k", "now a string");
    EXPECT_EQ(store.GetInt("k", -1), -1);
    EXPECT_EQ(store.GetString("k"), "now a string");
    store.SetInt("other", 1);
    store.DeleteKey("k");
    EXPECT_FALSE(store.HasKey("k"));
    EXPECT_TRUE(store.HasKey("other"));
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("other"));
    ASSERT_TRUE(store.Save());
    SettingsStore reopened;
    reopened.Open(dir.Path());
    EXPECT_FALSE(reopened.HasKey("other")) << "DeleteAll must reach the file on Save";
}

TEST(SettingsStore, CorruptFilesGiveAnEmptyStoreAndOneLogLine) {
    // The truncated case holds a complete entry for shake and lacks only the last two braces. The
    // key must still be absent: nothing is salvaged from a file that does not parse.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"truncated", R"({"format":1,"values":{"shake":{"int":1})"},
        {"not json", "\xff garbage"},
        {"array", "[1,2,3]"},
        {"values not object", R"({"format":1,"values":[]})"},
        {"empty", ""},
        // Deeper than the recursive parser could take without overflowing the stack.
        {"nested 100000 deep", R"({"format":1,"values":{"shake":)" + std::string(100000, '[') + std::string(100000, ']') +
                                   "}}"},
    };
    for (const auto& [name, content] : cases) {
        TempDir dir;
        dir.Write("settings.json", content);
        LogCapture log;
        SettingsStore store;
        EXPECT_FALSE(store.Open(dir.Path())) << name;
        EXPECT_FALSE(store.HasKey("shake")) << name;
        EXPECT_EQ(log.Lines().size(), 1u) << name;
        // Still usable, and the next save replaces the bad file with a good one.
        store.SetInt("shake", 0);
        ASSERT_TRUE(store.Save()) << name;
        SettingsStore reopened;
        EXPECT_TRUE(reopened.Open(dir.Path())) << name;
        // The stored 0 differs from the default 9, so a key that was not saved would show.
        EXPECT_EQ(reopened.GetInt("shake", 9), 0) << name;
    }
}

// The value 99999999999 is above the int32 maximum of 2147483647, so its entry is dropped, not
// clamped. An entry needs exactly one known type, which rules out both bool and the int-and-string
// pair. Four entries are skipped, yet the log gets one line for the whole file.
TEST(SettingsStore, MalformedEntriesAreSkippedAndTheRestKept) {
    TempDir dir;
    dir.Write("settings.json", R"({"format":1,"values":{
        "good": {"int": 4},
        "tooBig": {"int": 99999999999},
        "wrongType": {"int": "four"},
        "unknownType": {"bool": true},
        "twoTypes": {"int": 1, "string": "x"},
        "text": {"string": "ok"}
    }})");
    LogCapture log;
    SettingsStore store;
    EXPECT_TRUE(store.Open(dir.Path()));
    EXPECT_EQ(store.GetInt("good"), 4);
    EXPECT_EQ(store.GetString("text"), "ok");
    for (const char* bad : {"tooBig", "wrongType", "unknownType", "twoTypes"}) EXPECT_FALSE(store.HasKey(bad)) << bad;
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST(SettingsStore, FailedSaveReportsFalseAndLeavesTheOldFile) {
    TempDir dir;
    SettingsStore store;
    store.Open(dir.Path());
    store.SetInt("a", 1);
    ASSERT_TRUE(store.Save());
    // Taken while a is 1 on disk; the failed save of 2 must leave these bytes as they are.
    const std::string before = ReadAll(dir.Path() / "settings.json");
    // A directory where the temp file must go makes the write fail whatever the permissions.
    std::filesystem::create_directory(dir.Path() / "settings.json.tmp");
    store.SetInt("a", 2);
    LogCapture log;
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(log.Contains("SettingsStore >> cannot save"));
    EXPECT_EQ(ReadAll(dir.Path() / "settings.json"), before);
}

// The vibration default of a first launch: the remote flag "need_vibration" read as an integer,
// 0 and 1 stored as "shake", anything else stores nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "app/flow/VibrationDefault.h"
#include "platform/core/SettingsStore.h"
#include "services/ABManager.h"

namespace {

using Quorlin::App::VibrationDefault;
namespace P = Quorlin::Platform;

TEST(VibrationDefaultTest, OnlyZeroAndOneBecomeTheStoredSwitch) {
    // The process id in the name keeps test processes running side by side out of each other's
    // settings.
    const auto dir = std::filesystem::temp_directory_path() / ("quorlin-vibration-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto& store = P::SettingsStore::Instance();
    ASSERT_TRUE(store.Open(dir));
    struct Case {
        std::string flag;
        std::optional<int> shake;
    };
    // "2" and "-1" are whole numbers outside the accepted pair, while "1x" shows that a leading 1
    // followed by other text is not read as 1.
    const Case cases[] = {{"0", 0},
                          {"1", 1},
                          {"2", std::nullopt},
                          {"-1", std::nullopt},
                          {"1x", std::nullopt},
                          {"", std::nullopt},
                          {"yes", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE("need_vibration=" + c.flag);
        // Without this the switch stored for "1" would still be there at "2", and HasKey would be
        // true although nothing was stored.
        store.DeleteKey(VibrationDefault::kShakeKey);
        Korvo::Game::ABManager::GetABDict().Set(VibrationDefault::kFlag, c.flag);
        EXPECT_EQ(VibrationDefault::Apply(), c.shake.has_value());
        EXPECT_EQ(store.HasKey(VibrationDefault::kShakeKey), c.shake.has_value());
        if (c.shake) {
            // The fallback -1 is neither switch value, so a missing key cannot pass for a stored
            // 0.
            EXPECT_EQ(store.GetInt(VibrationDefault::kShakeKey, -1), *c.shake);
        }
    }
    // The flag dictionary is shared by the whole process, so the last case's value must not stay
    // in it.
    Korvo::Game::ABManager::ResetToDefaults();
    std::filesystem::remove_all(dir);
}

} // namespace

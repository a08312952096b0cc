/*
 * Replaces device, account, clock and salt lookups with fixed or test-owned values, so results
 * computed from them repeat exactly. SetUp installs the hooks, clears cached data and fixes the
 * clock; TearDown undoes this for the next test. The hooks for settings, ids, flags and model read
 * the fixture's members when called, so a test may change those members after SetUp.
 */
#pragma once
// Installs deterministic service hooks for one test and restores the defaults afterwards.
#include "platform/core/Time.h"
#include "services/AndroidHelper.h"
#include "services/ServiceHooks.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace QuorlinTest {

class ServiceFixture : public ::testing::Test {
protected:
    static constexpr int64_t kWallClock = 1700000000123;
    static constexpr int64_t kServerTs = 1700000005000;
    static constexpr int32_t kSalt = 12345;

    void SetUp() override {
        using Korvo::Utility::ServiceHooks;
        ServiceHooks h;
        // A key missing from the map gives nullopt, which differs from a key stored with empty
        // text.
        h.setting = [this](std::string_view key) -> std::optional<std::string> {
            auto it = settings.find(std::string(key));
            if (it == settings.end()) return std::nullopt;
            return it->second;
        };
        h.udid = [this] { return udid; };
        h.auid = [this] { return auid; };
        h.appsFlyerId = [] { return std::string("af-77"); };
        h.serverTimestamp = [] { return kServerTs; };
        h.abFlags = [this] { return flags; };
        h.randomSalt = [] { return kSalt; };
        h.language = [] { return std::string("en-US"); };
        h.deviceModel = [this] { return model; };
        h.operatingSystem = [] { return std::string("Android OS 13 / API-33 (TQ1A.230105)"); };
        h.cpuInfo = [] { return std::string("Test CPU"); };
        ServiceHooks::Install(std::move(h));
        // Cached answers from an earlier test would otherwise hide the hooks just installed.
        Korvo::Utility::AndroidHelper::ResetCaches();
        Quorlin::Platform::Time::SetWallClockSource([] { return kWallClock; });
        flags =
            nlohmann::ordered_json{{"ab_flag", "cover"},         {"need_vibration", "0"},
                                   {"extra_blood", "0"},         {"fast_ad_disable", false},
                                   {"waterfall_ad_delay", 2000}, {"configuration_minimum_fetch_interval", 14400000}};
    }

    void TearDown() override {
        // Some installed lambdas capture this, so they must be gone before the fixture is
        // destroyed.
        Korvo::Utility::ServiceHooks::Reset();
        Korvo::Utility::AndroidHelper::ResetCaches();
        Quorlin::Platform::Time::Reset();
    }

    std::map<std::string, std::string> settings;
    std::string udid;
    std::string auid;
    std::string model = "Pixel 7 Pro";
    nlohmann::ordered_json flags;
};

} // namespace QuorlinTest

/*
 * Gives each ad test a clean process state and the means to play the SDK's part. SetUp opens an
 * empty store, creates the backend, resets the shared managers, and then installs the scripted SDK
 * and the event sink. Tests act through sdk, backend and events, and TearDown detaches everything
 * the shared objects were given. A derived fixture that overrides either method has to call this
 * one too.
 */
#pragma once
// A scripted mediation SDK (every call recorded, every callback fired by the test), the headless
// backend for the frame clock and timers, a private settings directory and the tracker's events
// collected.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ads/ADConfigManager.h"
#include "ads/ADHelper.h"
#include "ads/ADManager.h"
#include "ads/MediationSdk.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/core/SettingsStore.h"
#include "services/ABManager.h"
#include "services/Tracker.h"

namespace QuorlinTest {

// Calls are recorded as "name:argument", or the bare name for "init". Loading or showing changes
// nothing else: a unit is ready only while the test keeps its id in the ready set, and showing it
// does not take it out.
class ScriptedSdk : public Korvo::Ads::MediationSdk {
public:
    std::vector<std::string> calls;
    // One set serves both rewarded and interstitial units, so an id placed here is ready in either
    // format.
    std::set<std::string> ready;

    void SetSdkKey(const std::string& key) override { calls.push_back("key:" + key); }
    void SetUserId(const std::string& id) override { calls.push_back("user:" + id); }
    void InitializeSdk() override { calls.push_back("init"); }
    void LoadRewardedAd(const std::string& id) override { calls.push_back("load_rewarded:" + id); }
    bool IsRewardedAdReady(const std::string& id) const override { return ready.contains(id); }
    void ShowRewardedAd(const std::string& id) override { calls.push_back("show_rewarded:" + id); }
    void LoadInterstitial(const std::string& id) override { calls.push_back("load_interstitial:" + id); }
    bool IsInterstitialReady(const std::string& id) const override { return ready.contains(id); }
    void ShowInterstitial(const std::string& id) override { calls.push_back("show_interstitial:" + id); }

    // Matches the whole entry, not a prefix: after "load_rewarded:u", counting "load_rewarded"
    // gives 0.
    int Count(const std::string& call) const {
        int n = 0;
        for (const auto& c : calls)
            n += c == call ? 1 : 0;
        return n;
    }
    static Korvo::Ads::MediationAdInfo Info(const std::string& unit, const std::string& network = "house") {
        Korvo::Ads::MediationAdInfo info;
        info.adUnitIdentifier = unit;
        info.networkName = network;
        info.networkPlacement = "np";
        info.creativeIdentifier = "c1";
        info.placement = std::nullopt;
        info.revenue = 0.25;
        return info;
    }
};

class AdsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> serial{0};
        // The process id keeps test programs running side by side apart, and the serial number
        // does so for tests within one program.
        dir = std::filesystem::temp_directory_path() /
              ("quorlin-ads-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // Must come before Reload below, which then finds no stored configuration and falls back
        // to the default.
        Quorlin::Platform::SettingsStore::Instance().Open(dir);
        backend = std::make_unique<Quorlin::Platform::HeadlessBackend>(60.0);
        Korvo::Game::ABManager::ResetToDefaults();
        Korvo::Ads::ADManager::Instance().Reset();
        Korvo::Ads::ADHelper::Reset();
        Korvo::Ads::ADConfigManager::Instance().Reload();
        sdk = std::make_shared<ScriptedSdk>();
        Korvo::Ads::MediationSdk::Install(sdk);
        // Installed last, so events raised during the setup above are not collected. The sink
        // holds this fixture's address, which is why TearDown must reset it.
        Korvo::Game::Tracker::SetEventLogSink([this](const Korvo::Game::LogEvent& e) { events.push_back(e); });
    }
    void TearDown() override {
        // The manager and helper are reset first, while the SDK and the backend they may still use
        // exist. The directory goes last.
        Korvo::Ads::ADManager::Instance().Reset();
        Korvo::Ads::ADHelper::Reset();
        Korvo::Ads::MediationSdk::Install(nullptr);
        Korvo::Game::Tracker::ResetSinks();
        Korvo::Game::ABManager::ResetToDefaults();
        backend.reset();
        std::filesystem::remove_all(dir);
    }

    // The labels of the events named `event` ("ad_error", "ad_manual" …), in order.
    std::vector<std::string> Labels(const std::string& event) const {
        std::vector<std::string> labels;
        for (const auto& e : events)
            if (e.event == event) labels.push_back(e.label);
        return labels;
    }

    std::filesystem::path dir;
    std::unique_ptr<Quorlin::Platform::HeadlessBackend> backend;
    std::shared_ptr<ScriptedSdk> sdk;
    std::vector<Korvo::Game::LogEvent> events;
};

} // namespace QuorlinTest

/*
 * Exercises the cached platform look-ups (system language, network operator, CPU text) and the
 * conversion of desktop locale names to language tags. The cached cases replace entries in the
 * process-wide ServiceHooks, so a test changes what the platform would answer and then sees
 * whether the helper asked again. Exceptions passed to the two reporting hooks are collected in
 * separate vectors, which tells a non-fatal report from a handled one. ResetCaches has to run
 * before a second scenario in the same test, or a cached answer would hide the new hook.
 */
#include "services/AndroidHelper.h"

#include "tests/services/ServiceFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Korvo::Utility;

namespace {

class AndroidHelperTest : public QuorlinTest::ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        // Works on a copy of the installed hooks and puts it back whole, so the hooks that the
        // base SetUp may have installed stay in force. That is why the base SetUp runs first.
        auto hooks = ServiceHooks::Current();
        hooks.logNonFatalCrash = [this](const std::exception& e) { nonFatal.push_back(e.what()); };
        hooks.handleException = [this](const std::exception& e) { handled.push_back(e.what()); };
        ServiceHooks::Install(hooks);
    }
    void Set(std::function<void(ServiceHooks&)> change) {
        auto hooks = ServiceHooks::Current();
        change(hooks);
        ServiceHooks::Install(hooks);
    }
    std::vector<std::string> nonFatal, handled;
};

TEST_F(AndroidHelperTest, LanguageIsCachedOnceNonEmptyAndFailuresLeaveTheCache) {
    int calls = 0;
    std::string answer;
    Set([&](ServiceHooks& h) {
        h.language = [&] {
            ++calls;
            return answer;
        };
    });
    EXPECT_EQ(AndroidHelper::GetSystemLanguage(), "");
    EXPECT_EQ(AndroidHelper::GetSystemLanguage(), "");
    EXPECT_EQ(calls, 2); // an empty answer is asked again
    answer = "ja-JP";
    EXPECT_EQ(AndroidHelper::GetSystemLanguage(), "ja-JP");
    answer = "ko-KR";
    // The hook would now say ko-KR. The old text shows that the cache answered, and the count is 3
    // because only the first ja-JP read asked.
    EXPECT_EQ(AndroidHelper::GetSystemLanguage(), "ja-JP");
    EXPECT_EQ(calls, 3);

    AndroidHelper::ResetCaches();
    Set([&](ServiceHooks& h) { h.language = []() -> std::string { throw std::runtime_error("no helper"); }; });
    EXPECT_EQ(AndroidHelper::GetSystemLanguage(), "");
    EXPECT_EQ(nonFatal, (std::vector<std::string>{"no helper"}));
}

TEST_F(AndroidHelperTest, NetworkOperatorNeedsAnActivityAndIsCached) {
    EXPECT_FALSE(AndroidHelper::HasActivity());
    // This empty answer is not cached either: the next read, with no reset between, gets the new
    // hook's text.
    EXPECT_EQ(AndroidHelper::GetNetworkOperatorName(), "");

    std::string answer = "Carrier & Sons";
    Set([&](ServiceHooks& h) { h.networkOperator = [&] { return answer; }; });
    EXPECT_EQ(AndroidHelper::GetNetworkOperatorName(), "Carrier & Sons");
    answer = "Other";
    EXPECT_EQ(AndroidHelper::GetNetworkOperatorName(), "Carrier & Sons");

    AndroidHelper::ResetCaches();
    Set([&](ServiceHooks& h) { h.networkOperator = []() -> std::string { throw std::runtime_error("denied"); }; });
    EXPECT_EQ(AndroidHelper::GetNetworkOperatorName(), "");
    EXPECT_EQ(nonFatal, (std::vector<std::string>{"denied"}));
    EXPECT_TRUE(handled.empty());
}

TEST_F(AndroidHelperTest, ProcessorTextFallsBackToNullOrException) {
    struct Case {
        std::function<std::string()> hook;
        std::string text;
        size_t handledCount;
    };
    const Case cases[] = {
        {[] { return std::string("ARMv8 Processor rev 1 (v8l)"); }, "ARMv8 Processor rev 1 (v8l)", 0},
        {[] { return std::string(); }, "Null", 0},
        {[]() -> std::string { throw std::runtime_error("jni"); }, "Exception", 1},
    };
    for (const auto& c : cases) {
        AndroidHelper::ResetCaches();
        // The vector lives through the whole loop, so without this the count would include the
        // cases before.
        handled.clear();
        Set([&](ServiceHooks& h) { h.cpuInfo = c.hook; });
        EXPECT_EQ(AndroidHelper::GetCPUInfo(), c.text);
        Set([&](ServiceHooks& h) { h.cpuInfo = [] { return std::string("changed"); }; });
        EXPECT_EQ(AndroidHelper::GetCPUInfo(), c.text); // cached, whatever it was
        EXPECT_EQ(handled.size(), c.handledCount);
    }
}

TEST(AndroidHelperLocale, DesktopLocalesBecomeLanguageTags) {
    // The encoding after the dot and the modifier after the @ are dropped, and the underscore
    // becomes a hyphen: ja_JP.eucJP@x gives ja-JP. C, POSIX and the empty name carry no language
    // and give en.
    const std::pair<std::string, std::string> cases[] = {
        {"en_US.UTF-8", "en-US"}, {"de_CH", "de-CH"}, {"ja_JP.eucJP@x", "ja-JP"}, {"C", "en"},
        {"POSIX", "en"},          {"", "en"},         {"C.UTF-8", "en"},          {"ko", "ko"},
    };
    for (const auto& [locale, tag] : cases)
        EXPECT_EQ(AndroidHelper::LanguageFromLocale(locale), tag) << locale;
}

} // namespace

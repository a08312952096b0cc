/*
 * Checks how ad configurations are hashed, read, defaulted and stored. The first tests call the
 * ADConfigHelper functions and the record conversions directly on small JSON values. The
 * ADConfigManagerTest cases go through the settings store instead: text is written there, by hand
 * or by UpdateConfig, and Reload turns it into the configuration in force. They rely on AdsFixture
 * opening an empty store for each test.
 */
#include "ads/ADConfig.h"

#include <gtest/gtest.h>

#include "ads/ADConfigHelper.h"
#include "ads/ADConfigManager.h"
#include "ads/AdSettings.h"
#include "platform/core/SettingsStore.h"
#include "tests/ads/AdsFixture.h"

namespace QuorlinTest {
namespace {

using Korvo::Ads::ADConfig;
using Korvo::Ads::ADConfigHelper;
using Korvo::Ads::ADConfigManager;
using Korvo::Ads::AdSettings;
using Json = nlohmann::json;

// The digests are compared as text, so upper-case hex digits would fail here.
TEST(ADConfigHelperTest, MD5StrIsLowerCaseHexOfTheUtf8Bytes) {
    EXPECT_EQ(ADConfigHelper::MD5Str(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(ADConfigHelper::MD5Str("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

// Rebuilds the check id independently of CheckIdFor, so a mistake shared by CheckIdFor and
// VerifyId would still show. The expected order is hash, upper-case, hash again, upper-case again.
TEST(ADConfigHelperTest, VerifyIdHashesTheUpperCaseFirstDigestAndComparesExactly) {
    const std::string id = AdSettings::ManualRewardedId();
    // h1 = upper(md5(id + salt)); check = upper(md5(h1)), written out here step by step.
    std::string h1 = ADConfigHelper::MD5Str(id + AdSettings::Salt());
    // The cast to unsigned char matters because std::toupper is undefined for negative values
    // other than EOF, and plain char may be signed.
    for (auto& c : h1)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string check = ADConfigHelper::MD5Str(h1);
    // Copied before the loop below raises the case, so the two strings are the same digest and
    // differ in nothing but case.
    std::string lower = check;
    for (auto& c : check)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    struct Case {
        std::string id, checkId;
        bool ok;
    } cases[] = {
        {id, check, true},
        {id, lower, false},                           // lower case fails
        {"", check, false},                           // empty id
        {id, "", false},                              // empty check id
        {AdSettings::FastRewardedId(), check, false}, // another unit's check
        {id, ADConfigHelper::CheckIdFor(id, "otherSalt"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ADConfigHelper::VerifyId(c.id, c.checkId), c.ok) << c.id << " " << c.checkId;
}

// No map at all, a JSON value that is not an object and a missing key all give an empty result
// instead of an exception.
TEST(ADConfigHelperTest, GetConfigValueSafeNeedsAMapThatHoldsTheKey) {
    EXPECT_FALSE(ADConfigHelper::GetConfigValueSafe(std::nullopt, "max"));
    EXPECT_FALSE(ADConfigHelper::GetConfigValueSafe(Json::array({1}), "max"));
    EXPECT_FALSE(ADConfigHelper::GetConfigValueSafe(Json{{"other", 1}}, "max"));
    EXPECT_EQ(*ADConfigHelper::GetConfigValueSafe(Json{{"max", 1}}, "max"), 1);
}

TEST(ADConfigRecordsTest, ConvertFromReadsTheSourcesEntryOrNothing) {
    // One map mixes ad units keyed by source with entries that are no unit, such as the text under
    // "bad". Looking up such an entry must give nothing rather than throw.
    const Json map = {{"max", {{"id", "a"}, {"check_id", "B"}}}, {"bad", "text"}, {"count_down_interval", 30}};
    const auto unit = Korvo::Ads::ADIDItem::ConvertFrom(map, "max");
    // Stops the test before an empty optional is dereferenced below.
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->id, "a");
    EXPECT_EQ(unit->checkID, "B");
    EXPECT_FALSE(Korvo::Ads::ADIDItem::ConvertFrom(map, ""));
    EXPECT_FALSE(Korvo::Ads::ADIDItem::ConvertFrom(map, "other"));
    EXPECT_FALSE(Korvo::Ads::ADIDItem::ConvertFrom(map, "bad")); // not an ad unit
    EXPECT_FALSE(Korvo::Ads::ADIDItem::ConvertFrom(std::nullopt, "max"));
}

// Reading the record succeeds with type 7; the number is only judged when ADType() maps it to the
// enum. In the same way an unrecognised source is accepted while reading and shows up as a null
// ADSource().
TEST(ADConfigRecordsTest, MediationTypesOutsideTheKnownOnesReadAsUnknown) {
    const auto item = Json{{"source", "max"}, {"type", 7}}.get<Korvo::Ads::ADMediationItem>();
    EXPECT_EQ(item.ADType(), Korvo::Ads::ADType::Unkonwn);
    EXPECT_EQ(Json({{"source", "max"}, {"type", 2}}).get<Korvo::Ads::ADMediationItem>().ADType(),
              Korvo::Ads::ADType::Banner);
    EXPECT_EQ(Json({{"source", "other"}, {"type", 1}}).get<Korvo::Ads::ADMediationItem>().ADSource(), nullptr);
}

// The default is kept as text, so it is parsed here like any other configuration. The manual and
// fast units come from the rewarded maps and the passive one from the interstitial map, and each
// must pass IsValid with its own check id.
TEST(ADConfigRecordsTest, TheDefaultHasThreeDistinctVerifiedUnitsAndNoRetryInterval) {
    const auto config = Json::parse(ADConfigManager::GetDefaultADConfig()).get<ADConfig>();
    ASSERT_TRUE(config.manualAd && config.passiveAd && config.fastAd);
    EXPECT_FALSE(config.bannerAd);
    const auto manual = Korvo::Ads::ADIDItem::ConvertFrom(config.manualAd->rewardVideo, "max");
    const auto passive = Korvo::Ads::ADIDItem::ConvertFrom(config.passiveAd->interstitial, "max");
    const auto fast = Korvo::Ads::ADIDItem::ConvertFrom(config.fastAd->rewardVideo, "max");
    ASSERT_TRUE(manual && passive && fast);
    EXPECT_TRUE(manual->IsValid() && passive->IsValid() && fast->IsValid());
    EXPECT_NE(manual->id, fast->id);
    EXPECT_NE(manual->id, passive->id);
    EXPECT_EQ(config.manualAd->retryBaseInterval, 0);
    EXPECT_EQ(config.manualAd->countdownInterval, 30);
}

class ADConfigManagerTest : public AdsFixture {};

// Each text fails in its own way: no text, no JSON, JSON of the wrong kind, an object where the
// mediation list belongs, a type given as "1" instead of 1, and 99999999999, which does not fit a
// 32-bit integer. One bad field is enough to make the manager drop the whole text and use the
// default.
TEST_F(ADConfigManagerTest, UnreadableStoredConfigurationsGiveTheDefault) {
    const std::string defaultManualId = AdSettings::ManualRewardedId();
    for (const char* stored : {"", "not json", "null", R"({"manual_ad": 5})", R"({"manual_ad": {"mediation": {}}})",
                               R"({"passive_ad": {"mediation": [{"source": "max", "type": "1"}]}})", "[1,2]",
                               R"({"manual_ad": {"count_down_interval": 99999999999}})"}) {
        auto& store = Quorlin::Platform::SettingsStore::Instance();
        store.SetString(ADConfigManager::kStoredKey, stored);
        auto& manager = ADConfigManager::Instance();
        // The manager is one instance for the whole process, so the new text has no effect on its
        // configuration until it is told to read the store again.
        manager.Reload();
        ASSERT_TRUE(manager.config.manualAd) << stored;
        const auto unit = Korvo::Ads::ADIDItem::ConvertFrom(manager.config.manualAd->rewardVideo, "max");
        ASSERT_TRUE(unit) << stored;
        EXPECT_EQ(unit->id, defaultManualId) << stored;
        // The bad text stays until a fetch replaces it.
        EXPECT_EQ(store.GetString(ADConfigManager::kStoredKey), stored);
    }
}

// UpdateConfig only writes to the store, and Reload plays the part of the next launch. The fetched
// configuration has no passiveAd while the default has one, so that field tells which of the two
// is in force.
TEST_F(ADConfigManagerTest, AnAcceptedConfigurationIsUsedFromTheNextLaunchOn) {
    auto& manager = ADConfigManager::Instance();
    ADConfig fetched;
    fetched.manualAd = Korvo::Ads::ADConfigItem{};
    fetched.manualAd->rewardVideo = Json{{"max", {{"id", "0123456789abcdef"}, {"check_id", "X"}}}};
    // The empty second entry must survive the trip to text and back: the list keeps size 2 and
    // index 1 stays empty, so positions do not shift.
    fetched.manualAd->mediation =
        std::vector<std::optional<Korvo::Ads::ADMediationItem>>{Korvo::Ads::ADMediationItem{"max", 1}, std::nullopt};
    manager.UpdateConfig(fetched);
    // In force now: still the default.
    EXPECT_TRUE(manager.config.passiveAd);
    manager.Reload();
    ASSERT_TRUE(manager.config.manualAd);
    EXPECT_FALSE(manager.config.passiveAd);
    ASSERT_TRUE(manager.config.manualAd->mediation);
    EXPECT_EQ(manager.config.manualAd->mediation->size(), 2u);
    EXPECT_FALSE((*manager.config.manualAd->mediation)[1]);
    EXPECT_EQ(Korvo::Ads::ADIDItem::ConvertFrom(manager.config.manualAd->rewardVideo, "max")->id, "0123456789abcdef");
}

// Neither a configuration with fastAd alone nor an absent one may create the key. The fixture's
// store starts empty, so finding the key could only mean that one of these two calls wrote it.
TEST_F(ADConfigManagerTest, AConfigurationWithoutManualOrPassiveIsNotStored) {
    auto& manager = ADConfigManager::Instance();
    ADConfig onlyFast;
    onlyFast.fastAd = Korvo::Ads::ADConfigItem{};
    manager.UpdateConfig(onlyFast);
    manager.UpdateConfig(std::nullopt);
    EXPECT_FALSE(Quorlin::Platform::SettingsStore::Instance().HasKey(ADConfigManager::kStoredKey));
}

} // namespace
} // namespace QuorlinTest

// Typed reads of remote values and the minimum fetch interval's bounds: what a wrong-typed or
// out-of-range remote or stored value turns into.
#include "services/RemoteConfigValue.h"
#include "services/MinimumFetchInterval.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using Korvo::Game::ConfigValue;
using Korvo::Game::MinimumFetchInterval;
using Korvo::Game::RemoteConfigValueError;
using Json = nlohmann::json;

ConfigValue Remote(Json value) {
    return ConfigValue(std::move(value), ConfigValue::Source::Remote);
}

// One value with the outcome of all three typed reads, so a row also shows which reads must refuse
// it.
struct ReadCase {
    const char* name;
    Json value;
    std::string text;
    std::optional<bool> boolean; // none: the read raises
    std::optional<int64_t> integer;
};

// Conversion goes by the whole value: the text "-7" reads as an integer but "12abc" does not,
// "TRUE" reads as a boolean but the number 1 does not, and 1.5 is refused rather than cut to 1.
// 18446744073709551615 is above the signed 64-bit maximum, so it can be read as text alone.
TEST(ConfigValueTest, TypedReadsConvertOnlyWhereExact) {
    const ReadCase cases[] = {
        {"string", "cover", "cover", std::nullopt, std::nullopt},
        {"numeric string", "2000", "2000", std::nullopt, 2000},
        {"negative string", "-7", "-7", std::nullopt, -7},
        {"boolean text", "TRUE", "TRUE", true, std::nullopt},
        {"boolean", false, "false", false, std::nullopt},
        {"integer", 2000, "2000", std::nullopt, 2000},
        {"negative", -5, "-5", std::nullopt, -5},
        {"number for a boolean", 1, "1", std::nullopt, 1},
        {"fraction", 1.5, "1.5", std::nullopt, std::nullopt},
        {"beyond 64 bits", Json(18446744073709551615u), "18446744073709551615", std::nullopt, std::nullopt},
        {"text with trailing junk", "12abc", "12abc", std::nullopt, std::nullopt},
        {"empty text", "", "", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ConfigValue v = Remote(c.value);
        EXPECT_EQ(v.AsString(), c.text);
        if (c.boolean) {
            EXPECT_EQ(v.AsBool(), *c.boolean);
        } else {
            EXPECT_THROW(v.AsBool(), RemoteConfigValueError);
        }
        if (c.integer) {
            EXPECT_EQ(v.AsInt64(), *c.integer);
        } else {
            EXPECT_THROW(v.AsInt64(), RemoteConfigValueError);
        }
    }
}

TEST(ConfigValueTest, AbsentKeyReadsAsStaticEmptyValues) {
    // A default-constructed value reads as false and 0, whereas a remote empty string throws from
    // both AsBool and AsInt64 in the table above.
    const ConfigValue v;
    EXPECT_EQ(v.GetSource(), ConfigValue::Source::Static);
    EXPECT_EQ(v.AsString(), "");
    EXPECT_FALSE(v.AsBool());
    EXPECT_EQ(v.AsInt64(), 0);
}

TEST(ConfigValueTest, ErrorTextSurvivesInvalidUtf8) {
    // The bytes 0xFF 0xFE are not valid UTF-8. The refused read must still end in
    // RemoteConfigValueError, not in an exception from building its message.
    EXPECT_THROW(Remote(std::string("\xff\xfe")).AsBool(), RemoteConfigValueError);
}

// Text that is not a positive whole number fitting 64 unsigned bits gives the default of 14400000
// ms. A usable number is then held between 60000 ms and 604800000 ms, so "10" becomes one minute.
// 18446744073709551611 is 2^64 - 5, which still fits, and is cut to seven days.
TEST(MinimumFetchIntervalTest, StoredTextFallsBackToFourHoursAndIsClamped) {
    const struct {
        std::optional<std::string> stored;
        uint64_t expected;
    } cases[] = {
        {std::nullopt, 14400000},
        {"", 14400000},
        {"abc", 14400000},
        {"0", 14400000},
        {"-5", 14400000},
        {"60000x", 14400000},
        {"99999999999999999999999", 14400000}, // does not fit 64 bits
        {"3600000", 3600000},
        {"10", 60000},
        // What an older build stored for a negative remote value: back within a week.
        {"18446744073709551611", 604800000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.value_or("(absent)"));
        EXPECT_EQ(MinimumFetchInterval::FromStored(c.stored), c.expected);
    }
}

// Refusal is an empty optional here, where FromStored returns the four-hour default, so the caller
// can tell a bad remote value from a good one. Accepted values pass the same bounds: 10 becomes
// 60000 and 1000000000000 becomes 604800000, while the text "7200000" counts like a number.
TEST(MinimumFetchIntervalTest, RemoteValueAtOrBelowZeroOrNotANumberIsRefused) {
    const struct {
        Json remote;
        std::optional<uint64_t> expected;
    } cases[] = {
        {-5, std::nullopt},  {0, std::nullopt}, {"-1", std::nullopt}, {"abc", std::nullopt}, {true, std::nullopt},
        {2.5, std::nullopt}, {10, 60000},       {3600000, 3600000},   {"7200000", 7200000},  {1000000000000, 604800000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remote.dump());
        EXPECT_EQ(MinimumFetchInterval::FromRemote(Remote(c.remote)), c.expected);
    }
}

} // namespace

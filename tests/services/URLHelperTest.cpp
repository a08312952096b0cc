/*
 * Checks how request URLs are built: the ordered common parameters, the signature in "jms", the
 * percent-encoding of the query and the settings that supply host and signature constant. A test
 * sets device values or settings on the fixture, calls URLHelper, and compares the resulting map
 * or the query split back into pairs. Signatures are checked by verifying them against the device
 * id, server time, constant and request they should cover, and several tests also change one of
 * these inputs and expect a refusal.
 */
#include "services/URLHelper.h"

#include "services/RequestSignature.h"
#include "services/NetSettings.h"
#include "tests/services/ServiceFixture.h"

#include <gtest/gtest.h>

using namespace Korvo::Utility;
using Korvo::Netwrok::RequestSignature;
// CommonParams() alone signs a GET of no particular path.
const Korvo::Netwrok::SignedRequest kGet{"GET", "", ""};

namespace {

// Keeps the map's own iteration order, so a plain vector comparison also checks the order of the
// parameters.
std::vector<std::string> Keys(const OrderedStringMap& m) {
    std::vector<std::string> keys;
    for (const auto& kv : m)
        keys.push_back(kv.first);
    return keys;
}

// Splits a query back into decoded pairs, the way a server reads it.
std::vector<std::pair<std::string, std::string>> ParseQuery(const std::string& query) {
    // Decodes only %XX. A '+' stays a plus, so a space sent as '+' would not come back as a space
    // and the comparison with "Google Play" would fail.
    auto decode = [](const std::string& s) {
        std::string out;
        for (size_t i = 0; i < s.size(); ++i) {
            // Both digits must lie inside the string: "%20" has size 3 and passes at i = 0 (2 <
            // 3), while a cut-off "%2" is copied as it stands.
            if (s[i] == '%' && i + 2 < s.size()) {
                out.push_back(static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
                // Skips the two digits; the loop's own step passes the percent sign.
                i += 2;
            } else {
                out.push_back(s[i]);
            }
        }
        return out;
    };
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t start = 0;
    // The <= lets an empty last piece count: "a=1&" gives a second, empty pair, and an empty query
    // gives one empty pair.
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        std::string pair = query.substr(start, end - start);
        // Splits on the raw text and decodes afterwards, so an encoded separator stays inside its
        // value: "m=a%3Db" becomes m and "a=b". A piece without '=' is a name with an empty value.
        size_t eq = pair.find('=');
        pairs.emplace_back(decode(pair.substr(0, eq)), eq == std::string::npos ? "" : decode(pair.substr(eq + 1)));
        start = end + 1;
    }
    return pairs;
}

class URLHelperTest : public QuorlinTest::ServiceFixture {};

TEST_F(URLHelperTest, FirstLaunchParamsHaveTheFixedOrderAndNoDeviceIds) {
    OrderedStringMap p = URLHelper::CommonParams();
    const std::vector<std::string> expected = {"appid",
                                               "appname",
                                               "v",
                                               "langes",
                                               "phonetype",
                                               "model",
                                               "device_type",
                                               "osn",
                                               "osv",
                                               "channel",
                                               "build",
                                               "idfa",
                                               "ac",
                                               "timezone",
                                               "resolution",
                                               "lts",
                                               "install_id",
                                               "afuid",
                                               "ts",
                                               "jms",
                                               "ab_flag",
                                               "need_vibration",
                                               "extra_blood",
                                               "fast_ad_disable",
                                               "waterfall_ad_delay",
                                               "configuration_minimum_fetch_interval"};
    // Compared before the lookups below, because operator[] can add a key that is missing. The
    // whole list is checked, so an added, lost or moved parameter fails here.
    EXPECT_EQ(Keys(p), expected);
    EXPECT_EQ(p["appname"], "Quorlin2");
    EXPECT_EQ(p["langes"], "en-US");
    EXPECT_EQ(p["phonetype"], "android");
    EXPECT_EQ(p["device_type"], "android");
    EXPECT_EQ(p["channel"], "Google Play");
    for (const char* k : {"osn", "osv", "build"})
        EXPECT_EQ(p[k], "Android OS 13 / API-33 (TQ1A.230105)");
    // These are sent even when empty. A missing key could read as "" too, so it is the list
    // comparison above that proves they are present.
    for (const char* k : {"idfa", "ac", "install_id"})
        EXPECT_EQ(p[k], "") << k;
    EXPECT_EQ(p["afuid"], "af-77");
    // Two clocks are sent: "lts" holds the device's time and "ts" the server's, and the signature
    // uses the latter.
    EXPECT_EQ(p["lts"], std::to_string(kWallClock));
    EXPECT_EQ(p["ts"], std::to_string(kServerTs));
    EXPECT_EQ(p["resolution"], "1080x1920");
    // Signed over the empty device id of length 0 and the same server time as "ts".
    EXPECT_EQ(p["jms"], RequestSignature::Sign(kSalt, "", 0, kServerTs, NetSettings::kDefaultSignatureConstant, kGet));
    EXPECT_TRUE(RequestSignature::Verify(p["jms"], "", kServerTs, NetSettings::kDefaultSignatureConstant, kGet));
}

TEST_F(URLHelperTest, KnownDeviceIdsAreSentAndSigned) {
    udid = "dév-😀-1"; // non-ASCII: the signed length counts UTF-16 units
    auid = "auid-9";
    OrderedStringMap p = URLHelper::CommonParams();
    auto keys = Keys(p);
    // Position of a key in the sent order; a key that is absent gives the size of the list.
    auto at = [&](const char* k) { return std::find(keys.begin(), keys.end(), k) - keys.begin(); };
    // The ids sit between the time and the signature: ts, auid, unique_device_id, jms.
    EXPECT_EQ(at("auid"), at("ts") + 1);
    EXPECT_EQ(at("unique_device_id"), at("auid") + 1);
    EXPECT_EQ(at("jms"), at("unique_device_id") + 1);
    EXPECT_EQ(p["unique_device_id"], udid);
    // The emoji lies outside the basic plane and takes two UTF-16 units, so 7 characters count as
    // 8; in UTF-8 the same text is 11 bytes.
    EXPECT_EQ(RequestSignature::Utf16Length(udid), 8);
    EXPECT_EQ(p["jms"],
              RequestSignature::Sign(kSalt, udid, 8, kServerTs, NetSettings::kDefaultSignatureConstant, kGet));
    EXPECT_TRUE(RequestSignature::Verify(p["jms"], udid, kServerTs, NetSettings::kDefaultSignatureConstant, kGet));
    // Another id, or a time off by just 1, must be refused, which shows that both are part of what
    // is signed.
    EXPECT_FALSE(RequestSignature::Verify(p["jms"], "other", kServerTs, NetSettings::kDefaultSignatureConstant, kGet));
    EXPECT_FALSE(RequestSignature::Verify(p["jms"], udid, kServerTs + 1, NetSettings::kDefaultSignatureConstant, kGet));
}

TEST_F(URLHelperTest, TheSignatureCoversTheMethodPathAndBodyItIsSentWith) {
    const std::string body = R"({"aid":"a1"})";
    OrderedStringMap p = URLHelper::CommonParams("POST", "/quorlin/stage/unlocking", body);
    const Korvo::Netwrok::SignedRequest post{"POST", "/quorlin/stage/unlocking", body};
    EXPECT_TRUE(RequestSignature::Verify(p["jms"], "", kServerTs, NetSettings::kDefaultSignatureConstant, post));
    // The same token must fail for the bare GET, so a signature made for one request does not fit
    // another.
    EXPECT_FALSE(RequestSignature::Verify(p["jms"], "", kServerTs, NetSettings::kDefaultSignatureConstant, kGet));
    // A URL is signed for its own path.
    settings[NetSettings::kApiHostKey] = "http://api.example.test";
    const std::string url = URLHelper::AssembleURLStr("POST", "/quorlin/stage/unlocking", std::nullopt, body);
    // Moves past the four characters of "jms=" to the start of the value, which runs to the next
    // '&' because the flags follow it.
    const std::size_t at = url.find("jms=") + 4;
    const std::string jms = url.substr(at, url.find('&', at) - at);
    EXPECT_TRUE(RequestSignature::Verify(jms, "", kServerTs, NetSettings::kDefaultSignatureConstant, post));
}

TEST_F(URLHelperTest, WithoutTimeSyncTheServerTimeIsTheDeviceClock) {
    // Copies the installed hooks and clears one, so the other device values stay as the fixture
    // set them.
    auto hooks = ServiceHooks::Current();
    hooks.serverTimestamp = nullptr;
    ServiceHooks::Install(hooks);
    OrderedStringMap p = URLHelper::CommonParams();
    EXPECT_EQ(p["ts"], p["lts"]);
    // Verifying with the device clock shows that the signature falls back together with "ts";
    // signing with another time than the one sent would fail here.
    EXPECT_TRUE(RequestSignature::Verify(p["jms"], "", kWallClock, NetSettings::kDefaultSignatureConstant, kGet));
}

TEST_F(URLHelperTest, DefaultFlagsCloseTheQueryInOrder) {
    settings[NetSettings::kApiHostKey] = "http://api.example.test";
    std::string url = URLHelper::AssembleGetURLStr("/quorlin/stage/list", std::nullopt);
    // Searching backwards from position 0 can match only at the start, so this is a starts-with
    // check.
    EXPECT_EQ(url.rfind("http://api.example.test/quorlin/stage/list?appid=", 0), 0u) << url;
    const std::string tail = "ab_flag=cover&need_vibration=0&extra_blood=0&fast_ad_disable=False&"
                             "waterfall_ad_delay=2000&configuration_minimum_fetch_interval=14400000";
    // The leading '&' makes the tail begin at a parameter boundary, and ends_with rules out
    // anything after the last flag.
    EXPECT_TRUE(url.ends_with("&" + tail)) << url;
}

TEST_F(URLHelperTest, FlagValuesTakeTheirTextForm) {
    struct Case {
        nlohmann::ordered_json value;
        std::string text;
    };
    // Strings come without JSON quotes, booleans with a capital letter, and null gives the same
    // empty text as an empty string.
    const Case cases[] = {{"cover", "cover"}, {true, "True"}, {false, "False"}, {2000, "2000"},
                          {-5, "-5"},         {nullptr, ""},  {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(URLHelper::FlagText(c.value), c.text) << c.value.dump();
}

TEST_F(URLHelperTest, ExtraParametersReplaceInPlaceOrAppend) {
    OrderedStringMap extra;
    // "v" is already a common parameter and "aid" is not, so one call covers both replacing and
    // appending.
    extra["v"] = "9.9.9";
    extra["aid"] = "42";
    std::string url = URLHelper::AssembleGetURLStr("/quorlin/stage/info", extra);
    auto pairs = ParseQuery(url.substr(url.find('?') + 1));
    int vCount = 0;
    for (const auto& kv : pairs)
        vCount += kv.first == "v";
    EXPECT_EQ(vCount, 1);
    // Index 2 is the usual place of "v", after appid and appname, so the new value took over the
    // old position.
    EXPECT_EQ(pairs[2], (std::pair<std::string, std::string>{"v", "9.9.9"}));
    EXPECT_EQ(pairs.back(), (std::pair<std::string, std::string>{"aid", "42"}));
}

TEST_F(URLHelperTest, DeviceValuesCannotInjectParameters) {
    // Sent unencoded, this value would end at the '&' and add a parameter of its own.
    model = "Pix el&unique_device_id=evil=1";
    std::string url = URLHelper::AssembleGetURLStr("/x", std::nullopt);
    const std::string query = url.substr(url.find('?') + 1);
    EXPECT_EQ(query.find(' '), std::string::npos);
    auto pairs = ParseQuery(query);
    std::map<std::string, int> counts;
    for (const auto& kv : pairs)
        ++counts[kv.first];
    // The fixture's device id is empty here, so the name could appear only by leaking out of the
    // model. count() is used because operator[] would insert it.
    EXPECT_EQ(counts.count("unique_device_id"), 0u);
    for (const auto& kv : pairs) {
        if (kv.first == "model") {
            EXPECT_EQ(kv.second, model);
        }
        if (kv.first == "channel") {
            EXPECT_EQ(kv.second, "Google Play");
        }
    }
    EXPECT_EQ(URLHelper::ParmsDictToString(std::nullopt), "");
    OrderedStringMap odd;
    odd["k y"] = "a&b=c/d~e";
    // Names are encoded as well as values; '/' is escaped too, while '~' is left alone.
    EXPECT_EQ(URLHelper::ParmsDictToString(odd), "k%20y=a%26b%3Dc%2Fd~e");
}

TEST_F(URLHelperTest, HostAndSignatureConstantComeFromSettings) {
    EXPECT_EQ(URLHelper::Host(), "");
    settings[NetSettings::kApiHostKey] = "http://127.0.0.1:8080//";
    // Both trailing slashes go, so a path that starts with '/' joins on with exactly one.
    EXPECT_EQ(URLHelper::Host(), "http://127.0.0.1:8080");

    struct Case {
        std::string text;
        int64_t value;
    };
    // The whole text must be a number that fits int64_t: "12ab" is not cut down to 12, and the
    // 20-digit value exceeds the 19-digit maximum, so both give the default.
    const Case cases[] = {{"12345", 12345},
                          {"-7", -7},
                          {"", NetSettings::kDefaultSignatureConstant},
                          {"12ab", NetSettings::kDefaultSignatureConstant},
                          {"99999999999999999999", NetSettings::kDefaultSignatureConstant}};
    for (const auto& c : cases) {
        settings[NetSettings::kSignatureConstantKey] = c.text;
        EXPECT_EQ(NetSettings::SignatureConstant(), c.value) << c.text;
    }
    // The loop left the oversized text in the settings, so a valid number is put back before
    // signing.
    settings[NetSettings::kSignatureConstantKey] = "12345";
    OrderedStringMap p = URLHelper::CommonParams();
    EXPECT_TRUE(RequestSignature::Verify(p["jms"], "", kServerTs, 12345, kGet));
    // Refusing the default constant proves that CommonParams signed with the configured one.
    EXPECT_FALSE(RequestSignature::Verify(p["jms"], "", kServerTs, NetSettings::kDefaultSignatureConstant, kGet));
}

} // namespace

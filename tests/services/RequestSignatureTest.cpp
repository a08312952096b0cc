/*
 * Checks that a request signature binds a device id, a time, a constant and the request itself.
 * Sign writes the salt as eight hex digits and appends a 64-digit HMAC-SHA256 over
 * newline-separated fields that end with the digest of the body. Verify gets no salt argument, so
 * it depends on the one at the front of the text. The tests rebuild one signature by hand, then
 * vary the inputs and the text and expect a refusal.
 */
#include "services/RequestSignature.h"

#include "platform/crypto/HmacSha256.h"
#include "platform/crypto/Sha256.h"

#include <gtest/gtest.h>

using Korvo::Netwrok::RequestSignature;
using Korvo::Netwrok::SignedRequest;

namespace {
const SignedRequest kPost{"POST", "/quorlin/result/report", R"({"score":1})"};
} // namespace

TEST(RequestSignature, SaltUpFrontThenTheDigestOfTheValuesAndTheRequest) {
    const std::string jms = RequestSignature::Sign(0xBEEF, "dev-1", 5, 1700000000000, 99, kPost);
    ASSERT_EQ(jms.size(), 72u);
    EXPECT_EQ(jms.substr(0, 8), "0000beef");
    // The documented construction, spelled out independently of the implementation.
    const std::string bodyDigest = Quorlin::Platform::Sha256::Hex(Quorlin::Platform::AsBytes(kPost.body));
    // The salt enters the message in decimal, 0xBEEF as 48879, though it stands in hex at the
    // front. The 5 is the length of "dev-1", and 99 serves both as the HMAC's first argument and
    // as a line of the message.
    EXPECT_EQ(jms.substr(8),
              Quorlin::Platform::HmacSha256::Hex(
                  "99", "48879\ndev-1\n5\n1700000000000\n99\nPOST\n/quorlin/result/report\n" + bodyDigest));
    // The known digest of the empty body (a GET).
    EXPECT_EQ(RequestSignature::BodyDigest(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(RequestSignature, VerifiesOnlyTheValuesAndTheRequestItWasMadeFor) {
    const std::string jms = RequestSignature::Sign(0xBEEF, "dev-1", 5, 1700000000000, 99, kPost);
    // The length 5 given to Sign is not passed here, so it has to follow from the device id.
    EXPECT_TRUE(RequestSignature::Verify(jms, "dev-1", 1700000000000, 99, kPost));
    const struct {
        const char* name;
        SignedRequest request;
    } otherRequests[] = {
        {"a GET", {"GET", kPost.path, ""}},
        {"another path", {"POST", "/quorlin/stage/unlocking", kPost.body}},
        {"another body", {"POST", kPost.path, R"({"score":999999})"}},
        {"no body", {"POST", kPost.path, ""}},
    };
    for (const auto& c : otherRequests)
        EXPECT_FALSE(RequestSignature::Verify(jms, "dev-1", 1700000000000, 99, c.request)) << c.name;
    // Nothing a request line cannot carry is signed.
    EXPECT_EQ(RequestSignature::Sign(1, "d", 1, 1, 99, {"GET", "/a\nb", ""}), "");
    // An empty string is the refusal. Newlines separate the signed fields, so one inside the path
    // would blur where it ends.
    EXPECT_EQ(RequestSignature::Sign(1, "d", 1, 1, 99, {"", "/a", ""}), "");

    std::string flipped = jms;
    // Character 40 lies in the digest, past the eight of the salt; the swap gives another valid
    // hex digit whatever stood there.
    flipped[40] = flipped[40] == '0' ? '1' : '0';
    std::string otherSalt = jms;
    // Turns 0000beef into 0000beee, still a well-formed salt, so the refusal has to come from the
    // digest.
    otherSalt[7] = 'e';
    struct Case {
        const char* name;
        std::string jms;
        std::string u;
        int64_t t, st;
    };
    const Case rejected[] = {
        {"other device id", jms, "dev-2", 1700000000000, 99},
        {"no device id", jms, "", 1700000000000, 99},
        {"other time", jms, "dev-1", 1700000000001, 99},
        {"other constant", jms, "dev-1", 1700000000000, 98},
        {"digest changed", flipped, "dev-1", 1700000000000, 99},
        {"salt changed", otherSalt, "dev-1", 1700000000000, 99},
        {"truncated", jms.substr(0, 71), "dev-1", 1700000000000, 99},
        {"extended", jms + "0", "dev-1", 1700000000000, 99},
        {"upper-case salt", "0000BEEF" + jms.substr(8), "dev-1", 1700000000000, 99},
        {"empty", "", "dev-1", 1700000000000, 99},
    };
    for (const auto& c : rejected)
        EXPECT_FALSE(RequestSignature::Verify(c.jms, c.u, c.t, c.st, kPost)) << c.name;
}

TEST(RequestSignature, EmptyDeviceIdBeforeTheFirstFetchStillSigns) {
    const SignedRequest get{"GET", "/common/unique_device_id", ""};
    const std::string jms = RequestSignature::Sign(7, "", 0, 1, RequestSignature::kDefaultSignatureConstant, get);
    ASSERT_EQ(jms.size(), 72u);
    EXPECT_TRUE(RequestSignature::Verify(jms, "", 1, RequestSignature::kDefaultSignatureConstant, get));
    // Salt reads the leading 00000007 back as the number.
    EXPECT_EQ(RequestSignature::Salt(jms), 7u);
}

TEST(RequestSignature, LengthCountsUtf16CodeUnits) {
    const std::pair<std::string, int32_t> cases[] = {
        {"", 0},
        {"abc", 3},
        {"d\xC3\xA9v", 3},               // é: one unit
        {"\xE6\x97\xA5\xE6\x9C\xAC", 2}, // two CJK characters
        {"\xF0\x9F\x98\x80", 2},         // an emoji: a surrogate pair
        {"a\xFF"
         "b",
         3},             // a stray byte counts once
        {"\xE6\x97", 2}, // a cut-off sequence: byte by byte
    };
    // A valid sequence counts one unit, or two above U+FFFF, so the four-byte emoji gives 2. Bytes
    // that form no complete sequence count one each, so the cut-off pair E6 97 also gives 2.
    for (const auto& [text, units] : cases)
        EXPECT_EQ(RequestSignature::Utf16Length(text), units) << text;
}

// Base64 as the result report carries its replay: the standard alphabet with padding, and one
// text per byte string (anything else is refused).
#include "platform/crypto/Base64.h"

#include <gtest/gtest.h>

namespace Quorlin::Platform {
namespace {

TEST(Base64Test, EncodesAndDecodesTheStandardVectors) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"}};
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(Base64::Encode(AsBytes(std::string_view(plain))), encoded);
        EXPECT_EQ(Base64::Decode(encoded), Bytes(plain, plain + std::char_traits<char>::length(plain))) << encoded;
    }
    Bytes all(256);
    for (int i = 0; i < 256; ++i)
        all[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    EXPECT_EQ(Base64::Decode(Base64::Encode(all)), all);
}

TEST(Base64Test, RefusesWhatIsNotCanonical) {
    for (const char* bad : {"Zg=", "Zg", "Z===", "Zm9v\n", "Zm 9", "Zh==", "Zm9=", "=Zm9", "Zg==Zg==", "Zm-v"})
        EXPECT_FALSE(Base64::Decode(bad)) << bad;
}

} // namespace
} // namespace Quorlin::Platform

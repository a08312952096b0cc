// Full addresses, cache keys and the key's hash.
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "webcache/CacheKey.h"

namespace Korvo::WebCache::Testing {
namespace {

TEST(CacheKeyTest, QueryIsAppendedInItsOrder) {
    struct Case {
        std::string url;
        QueryList query;
        std::string full;
    };
    // An address that already has a question mark is continued with an ampersand, and pairs keep
    // the order given: sorting them would turn b=2&a=1 into another address and so another key.
    const Case cases[] = {
        {"http://h/a", {}, "http://h/a"},
        {"http://h/a", {{"w", "100"}}, "http://h/a?w=100"},
        {"http://h/a?x=1", {{"w", "100"}}, "http://h/a?x=1&w=100"},
        {"http://h/a", {{"b", "2"}, {"a", "1"}}, "http://h/a?b=2&a=1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CacheKey::GetFullUrl(c.url, c.query), c.full) << c.url;
}

TEST(CacheKeyTest, HashOfTheGivenExamples) {
    // The hashed text is the address, _m_ and the method. The result is a signed 32-bit number,
    // and GetKey returns it in decimal below, minus sign included.
    EXPECT_EQ(CacheKey::Hash("a_m_GET"), -105130022);
    EXPECT_EQ(CacheKey::Hash("a_m_POST"), -1732923648);
    EXPECT_EQ(CacheKey::GetKey("a", "GET", CacheKey::KEY_PATTEN_DEFAULT), "-105130022");
    EXPECT_EQ(CacheKey::GetKey("a", "POST", CacheKey::KEY_PATTEN_DEFAULT), "-1732923648");
}

TEST(CacheKeyTest, HashRunsOverUtf16CodeUnits) {
    // "é" is one UTF-16 unit (0xE9), two UTF-8 bytes; "😀" is a surrogate pair.
    EXPECT_EQ(CacheKey::Utf16("\xC3\xA9"), std::u16string(1, char16_t{0xE9}));
    EXPECT_EQ(CacheKey::Utf16("\xF0\x9F\x98\x80").size(), 2u);
    EXPECT_EQ(CacheKey::Utf16("\xFF"), std::u16string(1, char16_t{0xFFFD}));
    // The hash stops at a code unit 0.
    EXPECT_EQ(CacheKey::Hash(std::string("ab\0cd", 5)), CacheKey::Hash("ab"));
}

TEST(CacheKeyTest, PatternWithoutQuerySharesOneKey) {
    const std::string p = CacheKey::KEY_PATTEN_WITHOUT_QUERY;
    // t=1 and t=2 are cut off before hashing, so both share the key that the bare address has
    // under the pattern for everything.
    EXPECT_EQ(CacheKey::GetKey("http://h/a?t=1", "GET", p), CacheKey::GetKey("http://h/a?t=2", "GET", p));
    EXPECT_EQ(CacheKey::GetKey("http://h/a?t=1", "GET", p), CacheKey::GetKey("http://h/a", "GET", ".*"));
    EXPECT_NE(CacheKey::GetKey("http://h/a?t=1", "GET", ".*"), CacheKey::GetKey("http://h/a?t=2", "GET", ".*"));
    // The method is part of the key.
    EXPECT_NE(CacheKey::GetKey("http://h/a", "GET", ".*"), CacheKey::GetKey("http://h/a", "POST", ".*"));

    // Must exist before the call below, whose warning it has to catch: the address has no query,
    // so the pattern doesn't match and the whole address is keyed.
    Quorlin::Platform::LogCapture log;
    EXPECT_EQ(CacheKey::GetKey("http://h/a", "GET", p), CacheKey::GetKey("http://h/a", "GET", ".*"));
    EXPECT_TRUE(log.Contains("invild key patten:" + p));
    // A pattern that is no regular expression keys the whole address too.
    EXPECT_EQ(CacheKey::GetKey("http://h/a", "GET", "(("), CacheKey::GetKey("http://h/a", "GET", ".*"));
}

TEST(CacheKeyTest, OnlyKeysOfTheHashFormNameFiles) {
    for (const char* good : {"0", "-105130022", "2147483647", "-2147483648", "12"})
        EXPECT_TRUE(CacheKey::IsCacheKey(good)) << good;
    // Keys become file names, so just the canonical spelling of a 32-bit number passes: -0 and 007
    // would be second names for a number, 2147483648 is one past the maximum, and separators or
    // dots could leave the directory.
    for (const char* bad : {"", "-", "-0", "007", "2147483648", "-2147483649", "../x", "1/2", "caches.json", " 1", "1 ",
                            "+1", "1e3", "..", "/etc/passwd"})
        EXPECT_FALSE(CacheKey::IsCacheKey(bad)) << bad;
}

} // namespace
} // namespace Korvo::WebCache::Testing

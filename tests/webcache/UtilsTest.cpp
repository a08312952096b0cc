// Which addresses the web cache fetches, and how HTTP dates are read.
#include <gtest/gtest.h>

#include "webcache/Utils.h"

namespace Korvo::WebCache::Testing {
namespace {

TEST(WebCacheUtilsTest, OnlyHttpAndHttpsComeFromOutside) {
    for (const char* ok : {"http://127.0.0.1/a.png", "https://h/a", "HTTP://h/a", "Https://h/a"})
        EXPECT_TRUE(Utils::CheckUrl(ok)) << ok;
    for (const char* bad : {"", "http", "https:", "http:/h", "httpx://h/a", "httpfoo", "file:///etc/passwd",
                            "FILE:///etc/passwd", "ftp://h/a", "/etc/passwd", "data:image/png;base64,AA"})
        EXPECT_FALSE(Utils::CheckUrl(bad)) << bad;
}

TEST(WebCacheUtilsTest, HttpDatesInTheirThreeForms) {
    struct Case {
        const char* text;
        std::optional<int64_t> seconds;
    };
    // The first three rows spell one instant, so the two-digit year 94 has to read as 1994. The
    // epoch row yields a real 0, which is why failure is nullopt and not zero.
    const Case cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
        {"Sunday, 06-Nov-94 08:49:37 GMT", 784111777},
        {"Sun Nov  6 08:49:37 1994", 784111777},
        {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
        {"Wed, 21 Oct 2015 07:28:00 GMT", 1445412480},
        {"0", std::nullopt},
        {"-1", std::nullopt},
        {"", std::nullopt},
        {"Sun, 06 Nov 1994 08:49:37 CET", std::nullopt},
        {"Sun, 06 Foo 1994 08:49:37 GMT", std::nullopt},
        {"Sun, 06 Nov 1994 25:49:37 GMT", std::nullopt},
        {"Sun, 06 Nov 1994 08:49:37 GMT trailing", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utils::ParseHttpDate(c.text), c.seconds) << c.text;
}

TEST(WebCacheUtilsTest, CollectionTimeRunsEightHoursLate) {
    // 1000 becomes 29800.
    EXPECT_EQ(Utils::ConvertIntDatetime(1000), 1000 + 8 * 3600);
    // 2^40 does not fit in 32 bits; it saturates at 2147483647 instead of wrapping.
    EXPECT_EQ(Utils::ClampSeconds(int64_t{1} << 40), std::numeric_limits<int32_t>::max());
}

} // namespace
} // namespace Korvo::WebCache::Testing

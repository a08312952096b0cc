/*
 * Checks that HttpDate turns Unix seconds into HTTP's fixed GMT date text and back, and that Parse
 * yields no value for the malformed or older forms listed.
 */
#include "server/HttpDate.h"

#include <gtest/gtest.h>

using Quorlin::Server::HttpDate;

TEST(HttpDate, FormatsAndReadsImfFixdate) {
    EXPECT_EQ(HttpDate::Format(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(HttpDate::Parse("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777);
    // A second instant, so that the round trip does not rest on the sample above alone.
    EXPECT_EQ(HttpDate::Parse(HttpDate::Format(1700000000)), 1700000000);
}

TEST(HttpDate, AnythingElseIsUnreadable) {
    const char* cases[] = {
        "",
        "yesterday",
        "Sunday, 06-Nov-94 08:49:37 GMT", // the obsolete forms are not sent by today's clients
        "Sun Nov  6 08:49:37 1994",
        "Sun, 06 Nov 1994 08:49:37 UTC",
        "Sun, 06 Xyz 1994 08:49:37 GMT",
        "Sun, 32 Nov 1994 08:49:37 GMT",
        "Sun, 06 Nov 1994 25:49:37 GMT",
        "Sun, 06 Nov 19a4 08:49:37 GMT",
    };
    for (const char* text : cases)
        EXPECT_FALSE(HttpDate::Parse(text)) << text;
}

// The HTTP front end's pure parts: the request head parser, byte ranges, log text.
#include "server/http/ByteRange.h"
#include "server/http/LogText.h"
#include "server/http/RequestHeadParser.h"

#include <gtest/gtest.h>

using namespace Quorlin::Server::Http;

TEST(RequestHeadParser, ReadsAWellFormedHead) {
    const HttpLimits limits;
    const auto r = RequestHeadParser::Parse("POST /a/b?x=1 HTTP/1.1\r\nHost: h\r\ncontent-length: 5\r\n"
                                            "Connection: keep-alive\r\nExpect: 100-continue\r\n\r\n",
                                            limits);
    // Status 0 means the head was parsed; otherwise it holds the HTTP status for the refusal.
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(r.head.request.method, "POST");
    EXPECT_EQ(r.head.request.target, "/a/b?x=1");
    EXPECT_EQ(r.head.request.Path(), "/a/b");
    // Sent in lower case and asked for in upper case: header names are matched without regard to
    // case.
    EXPECT_EQ(r.head.request.Header("CONTENT-LENGTH"), "5");
    EXPECT_EQ(r.head.contentLength, 5u);
    EXPECT_TRUE(r.head.keepAlive);
    EXPECT_TRUE(r.head.expectContinue);
    // HTTP/1.0 closes unless asked; bare LF line ends are taken.
    const auto old = RequestHeadParser::Parse("GET / HTTP/1.0\nHost: h\n\n", limits);
    ASSERT_EQ(old.status, 0) << old.error;
    EXPECT_FALSE(old.head.keepAlive);
}

TEST(RequestHeadParser, RefusesWhatCouldBeReadTwoWays) {
    HttpLimits limits;
    // Lowered so that short inputs can exceed them: the cases below send five headers against
    // four, and a 300-byte value against 256.
    limits.maxHeaderCount = 4;
    limits.maxHeaderBytes = 256;
    const struct {
        const char* name;
        // A std::string because the NUL case holds a zero byte, which would end a C string early.
        // Its explicit count of 24 is 16 bytes of request line plus 8 for the header and blank
        // line.
        std::string head;
        int status;
    } cases[] = {
        {"two lengths", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", 400},
        {"a length list", "POST / HTTP/1.1\r\nContent-Length: 1, 2\r\n\r\n", 400},
        {"a signed length", "POST / HTTP/1.1\r\nContent-Length: +1\r\n\r\n", 400},
        {"an overflowing length", "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n", 400},
        {"length and chunked", "POST / HTTP/1.1\r\nContent-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
        {"folded line", "GET / HTTP/1.1\r\nA: 1\r\n 2\r\n\r\n", 400},
        {"space before colon", "GET / HTTP/1.1\r\nA : 1\r\n\r\n", 400},
        {"no colon", "GET / HTTP/1.1\r\nA\r\n\r\n", 400},
        {"control byte in a value", "GET / HTTP/1.1\r\nA: 1\x01\r\n\r\n", 400},
        {"NUL", std::string("GET / HTTP/1.1\r\nA: \0\r\n\r\n", 24), 400},
        {"absolute form", "GET http://x/ HTTP/1.1\r\n\r\n", 400},
        {"extra space", "GET  / HTTP/1.1\r\n\r\n", 400},
        {"lower-case version", "GET / http/1.1\r\n\r\n", 400},
        {"HTTP/2", "GET / HTTP/2.0\r\n\r\n", 505},
        {"too many headers", "GET / HTTP/1.1\r\nA: 1\r\nB: 1\r\nC: 1\r\nD: 1\r\nE: 1\r\n\r\n", 431},
        {"headers too large", "GET / HTTP/1.1\r\nA: " + std::string(300, 'a') + "\r\n\r\n", 431},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RequestHeadParser::Parse(c.head, limits).status, c.status) << c.name;
    // The same length twice means one thing.
    EXPECT_EQ(RequestHeadParser::Parse("POST / HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\n", limits)
                  .head.contentLength,
              2u);
}

TEST(RequestHeadParser, FindsTheEndOrKnowsItCannotFit) {
    HttpLimits limits;
    limits.maxRequestLineBytes = 32;
    limits.maxHeaderBytes = 64;
    // Tells apart the two reasons for finding no end: it stays 0 when more bytes may still
    // complete the head, and becomes the status to answer when the head can no longer fit.
    int tooLong = 0;
    // The result is the offset just past the blank line: 16 + 6 + 2 = 24, with BODY left out.
    EXPECT_EQ(RequestHeadParser::FindEnd("GET / HTTP/1.1\r\nA: 1\r\n\r\nBODY", limits, tooLong), 24u);
    EXPECT_EQ(RequestHeadParser::FindEnd("GET / HTTP/1.1\n\nX", limits, tooLong), 16u);
    EXPECT_FALSE(RequestHeadParser::FindEnd("GET / HTTP/1.1\r\nA: 1\r\n", limits, tooLong));
    EXPECT_EQ(tooLong, 0);
    // 45 bytes without a line end already exceed the 32 allowed for the request line, so there is
    // no point in waiting for more.
    EXPECT_FALSE(RequestHeadParser::FindEnd("GET /" + std::string(40, 'a'), limits, tooLong));
    EXPECT_EQ(tooLong, 414);
    // Here the request line fits and the unfinished header is over 64 bytes, so 431 must replace
    // the 414 left by the previous call.
    EXPECT_FALSE(RequestHeadParser::FindEnd("GET / HTTP/1.1\r\nA: " + std::string(100, 'a'), limits, tooLong));
    EXPECT_EQ(tooLong, 431);
}

TEST(ByteRange, OneRangeOfBytes) {
    using K = ByteRange::Kind;
    // Every header is read against a size of 100. Both ends are inclusive and the last is cut to
    // 99, so 95-200 gives 99 - 95 + 1 = 5 bytes. A suffix counts from the end: -10 starts at 90.
    // The largest 64-bit end must be cut before one is added, or the length would wrap to 0.
    const struct {
        const char* header;
        K kind;
        uint64_t first, length;
    } cases[] = {
        {"bytes=0-9", K::Part, 0, 10},
        {"bytes=90-", K::Part, 90, 10},
        {"bytes=-10", K::Part, 90, 10},
        {"bytes=-1000", K::Part, 0, 100},
        {"bytes=95-200", K::Part, 95, 5},
        {"bytes = 1-1", K::Part, 1, 1},
        {"bytes=100-", K::Unsatisfiable, 0, 0},
        {"bytes=-0", K::Unsatisfiable, 0, 0},
        {"bytes=0-1,3-4", K::Whole, 0, 0},
        {"bytes=5-1", K::Whole, 0, 0},
        {"bytes=a-b", K::Whole, 0, 0},
        {"lines=0-1", K::Whole, 0, 0},
        {"bytes=0-18446744073709551615", K::Part, 0, 100},
        {"bytes=99999999999999999999-", K::Whole, 0, 0},
    };
    for (const auto& c : cases) {
        const ByteRange r = ByteRange::Parse(c.header, 100);
        EXPECT_EQ(r.kind, c.kind) << c.header;
        // Only a Part carries a range; the zeros in the other rows are fillers and are not
        // compared.
        if (c.kind == K::Part) {
            EXPECT_EQ(r.first, c.first) << c.header;
            EXPECT_EQ(r.length, c.length) << c.header;
        }
    }
    // Even first byte 0 lies outside a file of size 0.
    EXPECT_EQ(ByteRange::Parse("bytes=0-", 0).kind, K::Unsatisfiable) << "an empty file has no bytes";
}

TEST(LogText, EscapesControlsBackslashesAndMalformedUtf8) {
    // The backslash is escaped too, so a literal \x0a in the input cannot be mistaken for an
    // escaped line feed. In malformed sequences each byte is escaped separately, so none is
    // dropped from the log.
    const std::pair<std::string, std::string> cases[] = {
        {"/files/a.bpm", "/files/a.bpm"},
        {"a\nb\r", "a\\x0ab\\x0d"},
        {"back\\slash", "back\\x5cslash"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},           // well-formed UTF-8 stays
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"}, // so does an emoji
        {"\xFF\xFE", "\\xff\\xfe"},
        {"\xC0\xAF", "\\xc0\\xaf"},          // an overlong "/"
        {"\xED\xA0\x80", "\\xed\\xa0\\x80"}, // a surrogate
        {"\xE6\x97", "\\xe6\\x97"},          // cut short
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(LogText(in), out) << in;
}

/*
 * Pins how a request target is taken apart: splitting on separators comes before unescaping, so an
 * escaped separator ends up as data, and a malformed escape fails the whole decode instead of
 * passing through as text.
 */
#include "server/QueryString.h"

#include <gtest/gtest.h>

using Quorlin::Server::QueryString;

TEST(QueryString, DecodesPercentEscapesAndNothingElse) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"abc", "abc"},        {"a%20b", "a b"},       {"a+b", "a+b"}, // the client writes a space as %20; "+" is a
                                                                       // plus sign
        {"%26%3D%25", "&=%"},  {"%c3%A9", "\xC3\xA9"}, {"%", std::nullopt}, {"%2", std::nullopt},
        {"%G1", std::nullopt}, {"x%2", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(QueryString::PercentDecode(text), expected) << text;
}

TEST(QueryString, ParsesTheQueryOnceWithTheFirstOccurrenceWinning) {
    // The %26 and %3D are decoded only after the split on & and =, which gives "Desk Top&Co" and
    // "a=b". The nameless "=v" and the empty piece in "&&" do not make the parse fail.
    const auto params = QueryString::Parse("/p?model=Desk%20Top%26Co&ts=1&ts=2&flag&=v&&x=a%3Db");
    ASSERT_TRUE(params);
    EXPECT_EQ(QueryString::Get(*params, "model"), "Desk Top&Co");
    EXPECT_EQ(QueryString::Get(*params, "ts"), "1");
    EXPECT_EQ(QueryString::Get(*params, "flag"), "");
    EXPECT_EQ(QueryString::Get(*params, "x"), "a=b");
    // Get answers an absent key and the bare "flag" alike, with empty text.
    EXPECT_EQ(QueryString::Get(*params, "missing"), "");
    EXPECT_FALSE(QueryString::Parse("/p?a=%zz"));
    EXPECT_TRUE(QueryString::Parse("/p")->empty());
}

TEST(QueryString, AnEscapedSlashStaysInsideItsSegment) {
    const auto segments = QueryString::PathSegments("/files/a%2Fb/c%20d.bpm");
    ASSERT_TRUE(segments);
    EXPECT_EQ(*segments, (std::vector<std::string>{"files", "a/b", "c d.bpm"}));
    EXPECT_EQ(QueryString::PathOf("/files/x.bpm?v=1"), "/files/x.bpm");
}

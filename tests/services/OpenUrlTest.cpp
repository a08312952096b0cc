// Query strings of deep links and push links: the parsing rules, and what hostile links do.
#include "services/OpenUrl.h"
#include "services/DeepLink.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using Korvo::Game::MalformedUrl;
using Korvo::Game::OpenUrl;

// Absence is told by keyPresent, for which Find returns a null pointer. With the key present,
// nullopt in expected means it stood without "=", and an empty string means it has a value with no
// text.
struct QueryCase {
    const char* query;
    const char* key;
    std::optional<std::string> expected; // nullopt: the key is absent; "" inside: no "="
    bool keyPresent = true;
};

TEST(OpenUrlTest, QueryTable) {
    // Keys match in any case. The final "&" clears just the segment right before it: in "sid=12&"
    // that is the sid pair, while in "&&sid=3&&" it is an empty segment, so sid keeps 3.
    const QueryCase cases[] = {
        {"?sid=12&aid=34", "SID", "12"},
        {"?sid=12&aid=34", "aid", "34"},
        {"sid=12&", "sid", ""},         // a final "&" empties the segment before it
        {"a=1=2", "a", "1=2"},          // the first "=" separates
        {"flag", "flag", std::nullopt}, // no "=": present, value absent
        {"sid=1&sid=2", "sid", "2"},    // a later pair replaces
        {"sid=1&SID=2", "sid", "2"},    // also under another case
        {"s%69d=7", "sid", "7"},        // keys are decoded too
        {"t=a%20b+c", "t", "a b c"},
        {"t=%E2%9C%93", "t", "\xE2\x9C\x93"},
        {"t=%zz%4", "t", "%zz%4"},      // broken escapes stay as written
        {"t=%FF", "t", "\xEF\xBF\xBD"}, // not UTF-8: the replacement character
        {"t=%C3", "t", "\xEF\xBF\xBD"}, // a truncated sequence too
        {"?t=1?", "t", "1"},            // every "?" goes
        {"", "sid", std::nullopt, false},
        {"aid=1", "sid", std::nullopt, false},
        {"&&sid=3&&", "sid", "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.query) + " / " + c.key);
        const auto pairs = OpenUrl::GetQueryPairs(c.query);
        const auto* value = pairs.Find(c.key);
        ASSERT_EQ(value != nullptr, c.keyPresent);
        // For an absent key there is nothing to dereference, so the row ends here.
        if (value == nullptr) continue;
        EXPECT_EQ(*value, c.expected);
        // GetQueryString flattens the result: a key without "=" reads as an empty string, the same
        // as an empty value.
        EXPECT_EQ(OpenUrl::GetQueryString(c.query, c.key), c.expected.value_or(""));
    }
}

TEST(OpenUrlTest, WithoutDecodingTheTextIsKeptAsWritten) {
    // With decoding on, the same text would give "A b".
    const auto pairs = OpenUrl::GetQueryPairs("a=%41+b", false);
    ASSERT_NE(pairs.Find("a"), nullptr);
    EXPECT_EQ(*pairs.Find("a"), std::optional<std::string>("%41+b"));
}

TEST(OpenUrlTest, HostileQueriesAreBounded) {
    // 10 KB of text: not looked at.
    const std::string big = "sid=" + std::string(10 * 1024, 'x');
    // The oversized query is dropped whole, not cut to the limit; otherwise a shortened sid would
    // be found.
    EXPECT_EQ(OpenUrl::GetQueryPairs(big).Count(), 0u);
    EXPECT_EQ(OpenUrl::GetQueryString(big, "sid"), "");

    // Thousands of tiny pairs: only the first kMaxPairs are kept.
    std::string many;
    for (int i = 0; i < 1000; ++i)
        many += "k" + std::to_string(i) + "=1&";
    // Trimming to the byte limit gets the text past the length check, so the pair limit is what
    // this part exercises.
    many.resize(std::min(many.size(), OpenUrl::kMaxQueryBytes));
    EXPECT_LE(OpenUrl::GetQueryPairs(many).Count(), OpenUrl::kMaxPairs);
}

TEST(OpenUrlTest, QueryOfAbsoluteUri) {
    EXPECT_EQ(OpenUrl::QueryOfAbsoluteUri("quorlin://open?sid=1&aid=2#frag"), "sid=1&aid=2");
    EXPECT_EQ(OpenUrl::QueryOfAbsoluteUri("local:push?sid=1"), "sid=1");
    EXPECT_EQ(OpenUrl::QueryOfAbsoluteUri("quorlin://open"), "");
    // Each entry breaks the shape of an absolute address: no scheme, a scheme that is empty,
    // starts with a digit or contains a space, or a line break in the query. A valid address
    // without a query gives an empty string instead of throwing.
    const char* malformed[] = {
        "", "no scheme here", "?sid=1", "1abc://x?sid=1", "quor lin://x?sid=1", "quorlin://x?sid=1\n2", "://x?sid=1"};
    for (const char* url : malformed) {
        SCOPED_TRACE(url);
        EXPECT_THROW(OpenUrl::QueryOfAbsoluteUri(url), MalformedUrl);
    }
    // Oversized input throws here, whereas GetQueryPairs answers it with an empty set.
    EXPECT_THROW(OpenUrl::QueryOfAbsoluteUri("quorlin://x?sid=" + std::string(10 * 1024, '1')), MalformedUrl);
}

} // namespace

namespace {

using Korvo::Game::DeepLink;

struct LinkCase {
    const char* name;
    std::string url;
    bool opensDeepLink;
    bool opensPushLink;
};

TEST(DeepLinkTest, WhatALinkOpens) {
    // A deep link needs a non-empty sid, and a push link needs both sid and aid. With "sid=s1&"
    // the final "&" empties sid, so neither opens. Broken escapes stay as literal text, which is
    // not empty, so that link opens both.
    const LinkCase cases[] = {
        {"song and stage", "quorlin://open?sid=s1&aid=a1", true, true},
        {"stage only", "quorlin://open?sid=s1", true, false},
        {"song only", "quorlin://open?aid=a1", false, false},
        {"trailing &", "quorlin://open?sid=s1&", false, false},
        {"no query", "quorlin://open", false, false},
        {"empty", "", false, false},
        {"not absolute", "open?sid=s1&aid=a1", false, false},
        {"spaces", "quorlin://open?sid=s 1&aid=a1", false, false},
        {"unknown and repeated keys", "quorlin://open?x=1&sid=s0&SID=s1&aid=a1&x=2", true, true},
        {"broken escapes", "quorlin://open?sid=%zz&aid=%4", true, true},
        {"non-UTF-8 bytes", "quorlin://open?sid=%FF%FE&aid=a\xC3", true, true},
        {"10 KB", "quorlin://open?sid=" + std::string(10 * 1024, '9') + "&aid=a1", false, false},
        {"local push link", "local:push?sid=s1&aid=a1", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Addresses that make QueryOfAbsoluteUri throw, such as the empty one, must come back here
        // as an empty optional.
        EXPECT_EQ(DeepLink::ReadDeepLink(c.url).has_value(), c.opensDeepLink);
        EXPECT_EQ(DeepLink::ReadPushLink(c.url).has_value(), c.opensPushLink);
    }
}

TEST(DeepLinkTest, ValuesAndTheDebugFlag) {
    // The key matches in upper case, "%20" decodes to a space before the 1, and the missing aid is
    // left empty without closing the link.
    auto t = DeepLink::ReadDeepLink("quorlin://open?SID=s%201&is_debug=true");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->sid, "s 1");
    EXPECT_EQ(t->aid, "");
    EXPECT_TRUE(t->isDebug);
    // Key names ignore case but this value does not, so "TRUE" leaves the flag off while the link
    // still opens.
    t = DeepLink::ReadDeepLink("quorlin://open?sid=1&is_debug=TRUE");
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->isDebug) << "exact case only";
}

} // namespace

#pragma once
// Query strings of deep links and push links ("sid", "aid", "is_debug").
//
// A link is outside input: the parser is one linear pass, the text it looks at is capped
// (kMaxQueryBytes) and so is the number of pairs it keeps (kMaxPairs). Keys compare without
// regard to ASCII case; a later pair replaces an earlier one of the same key. Decoded bytes that
// are not well-formed UTF-8 become U+FFFD, so a value can never carry malformed text onwards.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Korvo::Game {

// Name-value pairs in first-seen order; a key's value is absent for a segment without "=".
class QueryPairs {
public:
    void Set(std::string key, std::optional<std::string> value);
    // Nothing when the key is not there; an absent value (no "=") is an empty optional inside.
    const std::optional<std::string>* Find(std::string_view key) const;
    size_t Count() const { return _pairs.size(); }
    const std::vector<std::pair<std::string, std::optional<std::string>>>& Pairs() const { return _pairs; }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> _pairs;
};

// The link is not an absolute URI ("scheme:..."), or is too long to be one of ours.
class MalformedUrl : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

class OpenUrl {
public:
    // Longer queries are not looked at (no pairs): a link of ours is a few dozen bytes.
    static constexpr size_t kMaxQueryBytes = 4096;
    // Pairs after this many are dropped.
    static constexpr size_t kMaxPairs = 64;

    // Every "?" is removed first; segments split at "&", key and value at the first "=".
    // With `decode`, percent escapes are read as UTF-8 bytes and "+" is a space; an escape that
    // is not "%" and two hex digits stays as written. When the text ends in "&", the key of the
    // segment before it (as written, undecoded) is given the empty string.
    static QueryPairs GetQueryPairs(std::string_view query, bool decode = true);
    // The decoded value of `key`, or the empty string; never absent.
    static std::string GetQueryString(std::string_view query, std::string_view key);

    // The query of an absolute URI (between the first "?" and a "#"), empty when it has none.
    // Raises MalformedUrl when `url` has no scheme, has control bytes or spaces, or is longer
    // than kMaxQueryBytes.
    static std::string QueryOfAbsoluteUri(std::string_view url);
};

} // namespace Korvo::Game

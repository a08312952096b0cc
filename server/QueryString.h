#pragma once
// Request targets as the game sends them: the client percent-encodes every key and value
// (RFC 3986), so the server decodes exactly that and nothing more ("+" stays a plus sign).
//
// The query is parsed once per request and the same map feeds the signature check and the
// handler, so a repeated key cannot be read one way by the check and another way by the
// handler: the first occurrence of a key wins everywhere.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quorlin::Server {

using QueryParams = std::map<std::string, std::string, std::less<>>;

class QueryString {
public:
    // %XX escapes decoded; none for a truncated or non-hex escape.
    static std::optional<std::string> PercentDecode(std::string_view text);

    // The raw path of a request target (everything before "?").
    static std::string_view PathOf(std::string_view target);

    // The decoded parameters of the target's query; none when an escape is malformed.
    static std::optional<QueryParams> Parse(std::string_view target);

    // The decoded segments of a raw path, without the empty first one ("/a/b" -> a, b); none when
    // an escape is malformed.
    static std::optional<std::vector<std::string>> PathSegments(std::string_view rawPath);

    static std::string Get(const QueryParams& params, std::string_view key);
};

} // namespace Quorlin::Server

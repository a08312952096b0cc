#pragma once
// Percent-encoding of URL parts (RFC 3986), shared by the API client, the content addresses,
// file addresses and the server's query parser so they all agree on what a value means.
#include <optional>
#include <string>
#include <string_view>

namespace Quorlin::Platform {

// The value of one hex digit (either case), or -1.
int HexDigitValue(char c);

// Every byte except the unreserved characters (letters, digits, "-._~") becomes %XX (upper case).
std::string PercentEncode(std::string_view text);

// Decodes %XX escapes; none when a '%' is not followed by two hex digits.
std::optional<std::string> PercentDecodeStrict(std::string_view text);

// Decodes %XX escapes and keeps a '%' that is not followed by two hex digits as it is.
std::string PercentDecodeLenient(std::string_view text);

} // namespace Quorlin::Platform

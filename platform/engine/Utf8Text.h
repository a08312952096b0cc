#pragma once
// Small UTF-8 helpers for text editing: code point boundaries and clean-up of outside text.
#include <cstddef>
#include <string>
#include <string_view>

namespace Quorlin::Platform::Utf8Text {

// Valid UTF-8 with control characters (line breaks, tabs, escapes) left out; invalid bytes are
// dropped. What an input line accepts from typing, composition or the clipboard.
std::string CleanLine(std::string_view text);
// Number of code points of valid UTF-8.
size_t CodePoints(std::string_view text);
// Byte offset of the code point boundary before / after `offset`.
size_t PreviousBoundary(std::string_view text, size_t offset);
size_t NextBoundary(std::string_view text, size_t offset);
// The longest prefix of at most `codePoints` code points.
std::string_view Prefix(std::string_view text, size_t codePoints);
// Byte offset of code point `index` (clamped to the end).
size_t OffsetOf(std::string_view text, size_t index);

} // namespace Quorlin::Platform::Utf8Text

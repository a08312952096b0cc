#pragma once
// How deeply a JSON text nests, found by one iterative pass over its bytes (strings and their
// escapes skipped). Request documents are measured with this before they are parsed, because
// the JSON library parses, copies, destroys and writes values recursively: a document nested a
// hundred thousand levels deep would overflow the stack of whichever step came first.
#include <cstddef>
#include <string_view>

namespace Quorlin::Server {

class JsonDepth {
public:
    // The deepest nesting of arrays and objects ("[]" is 1, "[[]]" 2, a scalar 0). Stops counting
    // once `stopAbove` is exceeded and returns that depth, so a hostile text costs no more than
    // it takes to find out. Malformed text is measured all the same; the parser refuses it.
    static std::size_t Of(std::string_view text, std::size_t stopAbove = static_cast<std::size_t>(-1));

    // What every server path accepts.
    static constexpr std::size_t kMaxDepth = 64;
};

} // namespace Quorlin::Server

#pragma once
// How deeply a JSON text nests, found by one iterative pass over its bytes (strings and their
// escapes skipped). Outside JSON (server answers and requests, stored files) is measured with
// this before it is parsed, because the JSON library parses, copies, destroys and writes values
// recursively: a document nested a hundred thousand levels deep would overflow the stack of
// whichever step came first.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <string_view>

namespace Quorlin::Platform {

class JsonDepth {
public:
    // The deepest nesting of arrays and objects ("[]" is 1, "[[]]" 2, a scalar 0). Stops counting
    // once `stopAbove` is exceeded and returns that depth, so a hostile text costs no more than
    // it takes to find out. Malformed text is measured all the same; the parser refuses it.
    static std::size_t Of(std::string_view text, std::size_t stopAbove = static_cast<std::size_t>(-1));

    // What every reader of outside JSON accepts; no document of the game nests nearly as deep.
    static constexpr std::size_t kMaxDepth = 64;

    // `text` parsed without exceptions, or a discarded value (is_discarded()) when it is not
    // JSON or nests deeper than `maxDepth`: a too-deep text is simply a bad one.
    template <class Json = nlohmann::json>
    static Json Parse(std::string_view text, std::size_t maxDepth = kMaxDepth) {
        if (Of(text, maxDepth) > maxDepth) return Json(Json::value_t::discarded);
        return Json::parse(text.begin(), text.end(), nullptr, false);
    }
};

} // namespace Quorlin::Platform

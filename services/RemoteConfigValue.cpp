/*
 * Reads one JSON scalar as text, boolean or integer by testing the kind it is held in: null first,
 * then the native kind, then text. In AsBool and AsInt64 a value that matches no branch falls
 * through to the throw at the end, which shows it through Quoted.
 */
#include "services/RemoteConfigValue.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

namespace Korvo::Game {
namespace {

// Remote texts need not be valid UTF-8; an error message must not fail on them.
std::string Quoted(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string Lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for a negative char, which
    // a non-ASCII byte can be.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

std::string ConfigValue::AsString() const {
    if (_value.is_null()) return {};
    if (_value.is_string()) return _value.get<std::string>();
    if (_value.is_boolean()) return _value.get<bool>() ? "true" : "false";
    return _value.dump();
}

bool ConfigValue::AsBool() const {
    if (_value.is_null()) return false;
    if (_value.is_boolean()) return _value.get<bool>();
    if (_value.is_string()) {
        const std::string text = Lower(_value.get<std::string>());
        if (text == "true") return true;
        if (text == "false") return false;
    }
    throw RemoteConfigValueError("remote value " + Quoted(_value) + " is not a boolean");
}

int64_t ConfigValue::AsInt64() const {
    if (_value.is_null()) return 0;
    // Tested before is_number_integer, which is true for unsigned numbers too: 9223372036854775808
    // must reach the throw, not wrap to a negative result.
    if (_value.is_number_unsigned()) {
        const auto v = _value.get<uint64_t>();
        if (v <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return static_cast<int64_t>(v);
    } else if (_value.is_number_integer()) {
        return _value.get<int64_t>();
    } else if (_value.is_string()) {
        const std::string text = _value.get<std::string>();
        int64_t v = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        // from_chars stops at the first character it cannot use, so "12abc" parses as 12 with end
        // short of the text; comparing end refuses it.
        if (!text.empty() && ec == std::errc() && end == text.data() + text.size()) return v;
    }
    throw RemoteConfigValueError("remote value " + Quoted(_value) + " is not a 64-bit integer");
}

} // namespace Korvo::Game

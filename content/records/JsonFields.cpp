/*
 * Turns loosely typed JSON into exact C++ values. The scalar Read overloads take a pointer from
 * Member, pass its value to the matching As function and keep their target when either comes back
 * empty.
 */
#include "content/records/JsonFields.h"

#include <cmath>
#include <limits>

namespace Korvo::Game::JsonFields {

void RequireObject(const Json& j, const char* record) {
    if (!j.is_object()) {
        // 302 is the id nlohmann::json itself uses for a value of the wrong type.
        throw Json::type_error::create(302, std::string(record) + " must be an object, but is " + j.type_name(), &j);
    }
}

const Json* Member(const Json& j, const char* key) {
    if (!j.is_object()) return nullptr;
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return nullptr;
    // Points into j, so the result is valid only while j lives unchanged.
    return &*it;
}

std::optional<std::string> AsString(const Json& v) {
    if (!v.is_string()) return std::nullopt;
    return v.get<std::string>();
}

std::optional<int32_t> AsInt32(const Json& v) {
    constexpr auto lo = std::numeric_limits<int32_t>::min();
    constexpr auto hi = std::numeric_limits<int32_t>::max();
    // Must come before the signed test, which is also true for unsigned values: there
    // 18446744073709551615 would be read as -1 and pass the range check.
    if (v.is_number_unsigned()) {
        const auto n = v.get<uint64_t>();
        if (n > static_cast<uint64_t>(hi)) return std::nullopt;
        return static_cast<int32_t>(n);
    }
    if (v.is_number_integer()) {
        const auto n = v.get<int64_t>();
        if (n < lo || n > hi) return std::nullopt;
        return static_cast<int32_t>(n);
    }
    if (v.is_number_float()) {
        // JSON has one number type; 3.0 is the integer 3, 2.5 is not an integer.
        const double d = v.get<double>();
        // The range is checked before the cast because converting an out-of-range double is
        // undefined: 3e9 is whole but above 2147483647, so it is refused.
        if (!std::isfinite(d) || d != std::floor(d) || d < lo || d > hi) return std::nullopt;
        return static_cast<int32_t>(d);
    }
    return std::nullopt;
}

std::optional<float> AsFloat(const Json& v) {
    if (!v.is_number()) return std::nullopt;
    const double d = v.get<double>();
    // Out of float range the conversion is undefined; treat such a value as malformed.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(d);
}

std::optional<bool> AsBool(const Json& v) {
    if (!v.is_boolean()) return std::nullopt;
    return v.get<bool>();
}

} // namespace Korvo::Game::JsonFields

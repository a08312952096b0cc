/*
 * Turns members of a parsed JSON body into typed C++ values, with two answers to bad input. The
 * strict readers look a key up through Member and end in Malformed, whose ApiFailure carries the
 * Malformed status and the key's name. The loose readers search the object themselves and return
 * an empty optional instead of throwing. No state is kept between calls.
 */
#include "server/body/BodyReader.h"

#include "server/ApiEnvelope.h"

#include <limits>

namespace Quorlin::Server {

using Json = nlohmann::json;

namespace {

// Being [[noreturn]], it lets callers use the checked value on the next line without an else
// branch.
[[noreturn]] void Malformed(const char* key, const std::string& what) {
    throw ApiFailure(ApiStatus::Malformed, std::string("\"") + key + "\" " + what);
}

} // namespace

// The pointer refers into `body`, so it is valid only while that document lives unchanged. An
// explicit null is folded into "absent" here, which gives the strict readers the same result for
// both.
const Json* BodyReader::Member(const Json& body, const char* key) {
    auto it = body.find(key);
    if (it == body.end() || it->is_null()) return nullptr;
    return &*it;
}

std::optional<std::string> BodyReader::String(const Json& body, const char* key, std::size_t maxBytes) {
    const Json* v = Member(body, key);
    if (v == nullptr) return std::nullopt;
    if (!v->is_string()) Malformed(key, "must be a string");
    // The limit counts bytes, not characters, so non-ASCII UTF-8 text reaches it sooner. get_ref
    // measures the string without copying it.
    if (v->get_ref<const std::string&>().size() > maxBytes) {
        Malformed(key, "is longer than " + std::to_string(maxBytes) + " bytes");
    }
    return v->get<std::string>();
}

std::string BodyReader::RequiredString(const Json& body, const char* key, std::size_t maxBytes) {
    auto value = String(body, key, maxBytes);
    // An empty string is refused just like a missing one, so callers can rely on at least one
    // byte.
    if (!value || value->empty()) Malformed(key, "is required");
    return *value;
}

// The fallback is returned as given, without being checked against min and max. A number written
// with a fraction, such as 5.0, is neither integer kind and is refused.
int32_t BodyReader::Int(const Json& body, const char* key, int32_t fallback, int32_t min, int32_t max) {
    const Json* v = Member(body, key);
    if (v == nullptr) return fallback;
    std::optional<int64_t> n;
    // Non-negative numbers parse as unsigned; compare each kind in its own type.
    if (v->is_number_unsigned()) {
        if (v->get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
            n = static_cast<int64_t>(v->get<uint64_t>());
        }
    } else if (v->is_number_integer()) {
        // is_number_integer is also true for unsigned values, so this branch has to stay second.
        n = v->get<int64_t>();
    }
    if (!n) Malformed(key, "must be a whole number");
    if (*n < min || *n > max) {
        Malformed(key, "must lie within " + std::to_string(min) + "-" + std::to_string(max));
    }
    return static_cast<int32_t>(*n);
}

bool BodyReader::Bool(const Json& body, const char* key, bool fallback) {
    const Json* v = Member(body, key);
    if (v == nullptr) return fallback;
    if (!v->is_boolean()) Malformed(key, "must be a boolean");
    return v->get<bool>();
}

std::optional<std::string> BodyReader::LooseString(const Json& e, const char* key, std::size_t maxBytes) {
    auto it = e.find(key);
    if (it == e.end() || !it->is_string() || it->get_ref<const std::string&>().size() > maxBytes) {
        return std::nullopt;
    }
    return it->get<std::string>();
}

std::optional<int64_t> BodyReader::LooseInt64(const Json& e, const char* key) {
    auto it = e.find(key);
    if (it == e.end()) return std::nullopt;
    if (it->is_number_unsigned()) {
        // The check comes before the cast: 9223372036854775808, one past the int64 maximum, yields
        // no value rather than a negative number.
        if (it->get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
            return static_cast<int64_t>(it->get<uint64_t>());
        }
        return std::nullopt;
    }
    if (it->is_number_integer()) return it->get<int64_t>();
    return std::nullopt;
}

std::optional<bool> BodyReader::LooseBool(const Json& e, const char* key) {
    auto it = e.find(key);
    if (it == e.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

} // namespace Quorlin::Server

#pragma once
// Typed members of a request's JSON body. Two rules: strict readers (absent or null is "no
// value", present with the wrong type, out of range or too long is a malformed request, 400)
// for the API's own bodies, and loose readers (a wrong-typed member is simply absent) for the
// player's event log, so one odd value never costs the rest of the log.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace Quorlin::Server {

class BodyReader {
public:
    static constexpr std::size_t kMaxTextBytes = 256; // ids, reasons, labels

    static const nlohmann::json* Member(const nlohmann::json& body, const char* key);
    static std::optional<std::string> String(const nlohmann::json& body, const char* key,
                                             std::size_t maxBytes = kMaxTextBytes);
    static std::string RequiredString(const nlohmann::json& body, const char* key,
                                      std::size_t maxBytes = kMaxTextBytes);
    // A whole number within [min, max]; `fallback` when absent.
    static int32_t Int(const nlohmann::json& body, const char* key, int32_t fallback, int32_t min, int32_t max);
    static bool Bool(const nlohmann::json& body, const char* key, bool fallback);

    // Loose: the string when it is one of at most maxBytes, else none.
    static std::optional<std::string> LooseString(const nlohmann::json& e, const char* key, std::size_t maxBytes);
    static std::optional<int64_t> LooseInt64(const nlohmann::json& e, const char* key);
    static std::optional<bool> LooseBool(const nlohmann::json& e, const char* key);
};

} // namespace Quorlin::Server

#pragma once
// How the stage records read and write their JSON members.
//
// The server is outside input. A member that is missing, null or of the wrong type leaves the
// field at its default (null for strings, lists and records; 0 or false otherwise), and an
// element of a list that has the wrong type is left out of the list. So one bad value costs only
// that value, never the record or the whole answer. Writing omits null members.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Korvo::Game::JsonFields {

using Json = nlohmann::json;

// Start of every record's from_json: the record itself must be an object. Inside a record a
// member of the wrong type is simply absent; only a top-level value that is not an object fails,
// with the library's own type error, so callers handle it like any malformed document.
void RequireObject(const Json& j, const char* record);

// Typed value extraction, empty when the value has another type (or a number that does not fit).
std::optional<std::string> AsString(const Json& v);
std::optional<int32_t> AsInt32(const Json& v);
std::optional<float> AsFloat(const Json& v);
std::optional<bool> AsBool(const Json& v);

// The member `key` of the object j, null when absent or null.
const Json* Member(const Json& j, const char* key);

inline void Read(const Json& j, const char* key, std::optional<std::string>& out) {
    if (const Json* v = Member(j, key)) {
        if (auto s = AsString(*v)) out = std::move(*s);
    }
}
inline void Read(const Json& j, const char* key, int32_t& out) {
    if (const Json* v = Member(j, key)) {
        if (auto n = AsInt32(*v)) out = *n;
    }
}
inline void Read(const Json& j, const char* key, float& out) {
    if (const Json* v = Member(j, key)) {
        if (auto n = AsFloat(*v)) out = *n;
    }
}
inline void Read(const Json& j, const char* key, bool& out) {
    if (const Json* v = Member(j, key)) {
        if (auto b = AsBool(*v)) out = *b;
    }
}
inline void Read(const Json& j, const char* key, std::optional<std::vector<std::string>>& out) {
    const Json* v = Member(j, key);
    if (v == nullptr || !v->is_array()) return;
    std::vector<std::string> list;
    for (const Json& e : *v) {
        if (auto s = AsString(e)) list.push_back(std::move(*s));
    }
    out = std::move(list);
}
// A nested record.
template <class T> void Read(const Json& j, const char* key, std::optional<T>& out) {
    const Json* v = Member(j, key);
    if (v == nullptr || !v->is_object()) return;
    out = v->template get<T>();
}
// A list of records: elements that are not objects are left out.
template <class T> void Read(const Json& j, const char* key, std::optional<std::vector<T>>& out) {
    const Json* v = Member(j, key);
    if (v == nullptr || !v->is_array()) return;
    std::vector<T> list;
    for (const Json& e : *v) {
        if (e.is_object()) list.push_back(e.template get<T>());
    }
    out = std::move(list);
}

template <class T> void Write(Json& j, const char* key, const std::optional<T>& value) {
    if (value) j[key] = *value;
}
inline void Write(Json& j, const char* key, int32_t value) {
    j[key] = value;
}
inline void Write(Json& j, const char* key, float value) {
    j[key] = value;
}
inline void Write(Json& j, const char* key, bool value) {
    j[key] = value;
}

} // namespace Korvo::Game::JsonFields

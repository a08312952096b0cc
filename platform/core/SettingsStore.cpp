/*
 * Keeps typed settings in a map guarded by one mutex and moves them to and from a JSON file. Each
 * public method other than Open and Instance takes the lock and then calls EnsureOpenLocked, so
 * the first access loads the file from the default directory unless Open has already chosen one.
 * Setters and deletes touch only the map; Save writes it out whole.
 */
#include "platform/core/SettingsStore.h"

#include "platform/core/JsonDepth.h"
#include "platform/core/AtomicFile.h"

#include "platform/core/AppPaths.h"
#include "platform/core/Log.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace Quorlin::Platform {
namespace fs = std::filesystem;
using nlohmann::json;
namespace {

// Settings are a few hundred small values; a file far beyond that is not ours.
constexpr uintmax_t kMaxFileBytes = 16u * 1024 * 1024;
constexpr int kFormat = 1;

// JSON has no literal for NaN or infinity, so these go out as strings that FloatFromJson turns
// back.
json FloatToJson(float f) {
    if (std::isnan(f)) return "nan";
    if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
    return static_cast<double>(f);
}

std::optional<float> FloatFromJson(const json& j) {
    // Whole numbers are accepted too, so a hand-written 1 loads as 1.0.
    if (j.is_number()) return static_cast<float>(j.get<double>());
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s == "nan") return std::nanf("");
        if (s == "inf") return INFINITY;
        if (s == "-inf") return -INFINITY;
    }
    return std::nullopt;
}

} // namespace

SettingsStore& SettingsStore::Instance() {
    static SettingsStore store;
    return store;
}

// The caller must hold _mutex. It is not recursive, so this calls OpenLocked, as Open would
// deadlock here.
void SettingsStore::EnsureOpenLocked() const {
    if (!_opened) OpenLocked(AppPaths::DataDir());
}

bool SettingsStore::Open(const fs::path& dir) {
    std::lock_guard lock(_mutex);
    return OpenLocked(dir);
}

bool SettingsStore::OpenLocked(const fs::path& dir) const {
    // Set before anything can fail, so a bad file is read and logged once instead of on every
    // access.
    _opened = true;
    _dir = dir;
    _values.clear();
    const fs::path file = dir / kFileName;
    std::error_code ec;
    if (!fs::exists(file, ec)) return true;

    // The store stays open on _dir and usable after a failure, just empty.
    auto fail = [&](const std::string& why) {
        _values.clear();
        Log::Error("SettingsStore >> ignoring unreadable settings file " + file.string() + ": " + why);
        return false;
    };
    // Checked before reading so that an oversized file is never loaded into memory.
    const uintmax_t size = fs::file_size(file, ec);
    if (ec) return fail(ec.message());
    if (size > kMaxFileBytes) return fail("file too large");
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("cannot open");
    std::stringstream buffer;
    buffer << in.rdbuf();
    json doc = JsonDepth::Parse(buffer.str());
    if (doc.is_discarded()) return fail("not JSON (or nested too deeply)");
    if (!doc.is_object() || !doc.contains("values") || !doc["values"].is_object()) return fail("no values object");

    size_t skipped = 0;
    for (const auto& [key, entry] : doc["values"].items()) {
        // An entry must be an object with a single member, the type name mapped to the value, as
        // in {"int": 1}.
        if (!entry.is_object() || entry.size() != 1) {
            ++skipped;
            continue;
        }
        const auto first = entry.begin();
        const std::string& type = first.key();
        const json& v = first.value();
        if (type == "int" && v.is_number_integer()) {
            // Read as 64 bits so that 3000000000 fails the range check and is skipped instead of
            // being narrowed to a wrong int.
            const auto i = v.get<int64_t>();
            if (i >= INT_MIN && i <= INT_MAX) {
                _values[key] = static_cast<int>(i);
                continue;
            }
        } else if (type == "float") {
            if (auto f = FloatFromJson(v)) {
                _values[key] = *f;
                continue;
            }
        } else if (type == "string" && v.is_string()) {
            _values[key] = v.get<std::string>();
            continue;
        }
        // Reached only when no branch above stored the entry: an unknown type, a value of the
        // wrong kind or an int out of range.
        ++skipped;
    }
    if (skipped > 0) {
        Log::Warning("SettingsStore >> skipped " + std::to_string(skipped) + " malformed entries in " + file.string());
    }
    return true;
}

fs::path SettingsStore::FilePath() const {
    std::lock_guard lock(_mutex);
    EnsureOpenLocked();
    return _dir / kFileName;
}

int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
    std::lock_guard lock(_mutex);
    EnsureOpenLocked();
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    // The stored type must match exactly: a value set with SetFloat is not converted and gives the
    // default here.
    if (auto p = std::get_if<int>(&it->second)) return *p;
    return defaultValue;
}

float SettingsStore::GetFloat(std::string_view key, float defaultValue) const {
    std::lock_guard lock(_mutex);
    EnsureOpenLocked();
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    if (auto p = std::get_if<float>(&it->second)) return *p;
    return defaultValue;
}

// Returns a copy, so the text stays valid after the lock is released and the key changes.
std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    std::lock_guard lock(_mutex);
    EnsureOpenLocked();
    auto it = _values.find(key);
    if (it == _values.end()) return std::string(defaultValue);
    if (auto p = std::get_if<std::string>(&it->second)) return *p;
    return std::string(defaultValue);
}

void SettingsStore::SetInt(std::string_view key, int value) {
    std::lock_guard lock(_mutex);
    // Opening must come before the write, because loading clears _values and would drop the new
    // value.
    EnsureOpenLocked();
    _values.insert_or_assign(std::string(key), value);
}

void SettingsStore::SetFloat(std::string_view key, float value) {
    std::lock_guard lock(_mutex);
    EnsureOpenLocked();
    _values.insert_or_assign(std::string(key), value);
}

void SettingsStore::SetString(std::string_view key, std::string_view value) {
    std::lock_guard lock(_mutex);
    EnsureOpenLocked();
    // The view is turned into a string explicitly because Value has no string_view alternative.
    _values.insert_or_assign(std::string(key), std::string(value));
}

// True for a value of any type, so a key can exist while a getter of another type still returns
// its default.
bool SettingsStore::HasKey(std::string_view key) const {
    std::lock_guard lock(_mutex);
    EnsureOpenLocked();
    return _values.find(key) != _values.end();
}

void SettingsStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(_mutex);
    EnsureOpenLocked();
    // Erased through the iterator because std::map accepts a string_view in erase by key only from
    // C++23.
    if (auto it = _values.find(key); it != _values.end()) _values.erase(it);
}

void SettingsStore::DeleteAll() {
    std::lock_guard lock(_mutex);
    // Needed even though the map is cleared next: on an unopened store, the following access would
    // otherwise load the file and bring the old values back. The file itself keeps them until
    // Save.
    EnsureOpenLocked();
    _values.clear();
}

// The lock is held until the file is written, so two saves of one store cannot overlap and other
// threads' access waits.
bool SettingsStore::Save() {
    std::lock_guard lock(_mutex);
    EnsureOpenLocked();
    // Starts as an object because a default json is null, and an empty store would then be
    // rejected by OpenLocked on the next load.
    json values = json::object();
    for (const auto& [key, v] : _values) {
        if (auto i = std::get_if<int>(&v)) {
            values[key] = {{"int", *i}};
        } else if (auto f = std::get_if<float>(&v)) {
            values[key] = {{"float", FloatToJson(*f)}};
        } else {
            values[key] = {{"string", std::get<std::string>(v)}};
        }
    }
    json doc = {{"format", kFormat}, {"values", std::move(values)}};
    // Replace invalid UTF-8 rather than throw: a key or text from outside must not make the
    // whole store unsavable.
    const std::string text = doc.dump(1, ' ', false, json::error_handler_t::replace) + "\n";

    const fs::path file = _dir / kFileName;
    std::string error;
    // On failure the values stay in memory, so a later Save can try again.
    if (!WriteFileAtomically(file, text, error)) {
        Log::Error("SettingsStore >> cannot save " + file.string() + " (" + error + ")");
        return false;
    }
    return true;
}

} // namespace Quorlin::Platform

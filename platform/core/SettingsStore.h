#pragma once
// The stored settings: int, float and string values by key, kept across runs. Changes live in
// memory until Save(), which writes the whole store atomically (temp file, fsync, rename, fsync
// of the directory), so a crash leaves either the old file or the new one.
//
// File: "settings.json" in the persistent data directory:
//   {"format": 1, "values": {"shake": {"int": 1}, "af_launcher_time": {"float": 1.7e9},
//                            "SongsManager.RECOMMENDED_AID_KEY": {"string": "42"}}}
// Non-finite floats are written as the strings "nan", "inf", "-inf". A missing file is an empty
// store; an unreadable or malformed one is an empty store and one log line (the bad file stays
// until the next Save replaces it); a malformed entry in a good file is skipped.
//
// A key holds one value of one type; setting it with another type replaces it. Getting it as
// another type gives the default. Thread-safe.
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>

namespace Quorlin::Platform {

class SettingsStore {
public:
    static constexpr const char* kFileName = "settings.json";

    // The process-wide store, opened from AppPaths::DataDir() on first use.
    static SettingsStore& Instance();

    SettingsStore() = default;

    // Replaces the contents with the file in `dir` (unsaved changes are dropped). Later saves go
    // there. Returns false when the file existed but could not be read.
    bool Open(const std::filesystem::path& dir);
    std::filesystem::path FilePath() const;

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes the store to its file. Returns false (and logs) when it could not be written; the
    // previous file is then untouched.
    bool Save();

private:
    using Value = std::variant<int, float, std::string>;
    void EnsureOpenLocked() const;
    bool OpenLocked(const std::filesystem::path& dir) const;

    mutable std::mutex _mutex;
    mutable bool _opened = false;
    mutable std::filesystem::path _dir;
    mutable std::map<std::string, Value, std::less<>> _values;
};

} // namespace Quorlin::Platform

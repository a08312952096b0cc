#pragma once
// The experiment (AB) flags: a small table with built-in defaults that the remote configuration
// replaces once per launch. Several features read it (extra blood, the vibration default, ad
// behaviour) and every API request carries it, so the server sees which variant a device runs.
//
// This holder keeps the table and its defaults; fetching the remote values is added by the
// remote-configuration client. Main thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Korvo::Game {

using ABValue = std::variant<std::string, bool, int64_t>;

// Insertion-ordered: the table's order is the order the flags go out on the wire.
class ABDict {
public:
    using Entry = std::pair<std::string, ABValue>;

    const ABValue* Find(std::string_view key) const;
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }
    // Replaces the value of an existing key in place, or appends a new key.
    void Set(std::string_view key, ABValue value);
    // The value as text: strings as they are, booleans "True"/"False", integers in decimal.
    std::optional<std::string> GetString(std::string_view key) const;

    const std::vector<Entry>& Entries() const { return _entries; }
    size_t Size() const { return _entries.size(); }

private:
    std::vector<Entry> _entries;
};

class ABManager {
public:
    // The flag table itself (not a copy), created with the defaults on first use.
    static ABDict& GetABDict();
    static ABDict& abDict() { return GetABDict(); }
    static bool IsFetched();

    // Puts the defaults back (tests, and a retried start-up).
    static void ResetToDefaults();
    static ABDict Defaults();
};

} // namespace Korvo::Game

#pragma once
// One value of the remote configuration with the typed reads the game uses. A value is kept as
// the JSON scalar it arrived as (a default of the flag table, or what the server sent); a read
// of another kind converts where the conversion is exact and raises RemoteConfigValueError
// otherwise, so a caller can tell a wrong-typed remote value from a real one.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace Korvo::Game {

class RemoteConfigValueError : public std::runtime_error {
public:
    explicit RemoteConfigValueError(const std::string& what) : std::runtime_error(what) {}
};

class ConfigValue {
public:
    enum class Source { Static, Default, Remote };

    // A key the service has no value for: empty text, false, 0.
    ConfigValue() = default;
    ConfigValue(nlohmann::json value, Source source) : _value(std::move(value)), _source(source) {}

    // Strings as they are, booleans "true"/"false", numbers in decimal; never raises.
    std::string AsString() const;
    // A boolean, or the text "true"/"false" in any case. Anything else raises.
    bool AsBool() const;
    // A whole number in the 64-bit range, or a text that is one in decimal. Anything else raises.
    int64_t AsInt64() const;

    Source GetSource() const { return _source; }
    const nlohmann::json& Json() const { return _value; }

private:
    nlohmann::json _value; // null for Source::Static
    Source _source = Source::Static;
};

} // namespace Korvo::Game

#pragma once
// The API host, the common request parameters and the query strings built from them.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace Korvo::Utility {

// Insertion-ordered: setting an existing key keeps its place.
using OrderedStringMap = nlohmann::ordered_map<std::string, std::string>;

class URLHelper {
public:
    static std::string Host();

    // A new map with the common parameters, in their fixed order, built afresh on each call.
    static OrderedStringMap CommonParams();

    // Host + path + "?" + the query of the common parameters merged with `extra`: an extra key
    // that already exists replaces the value in place; a new key is appended.
    static std::string AssembleGetURLStr(const std::string& path, const std::optional<OrderedStringMap>& extra);

    // key=value pairs in map order joined by "&"; empty for an absent map. Keys and values are
    // percent-encoded, so a device value holding "&", "=" or a space cannot add or replace a
    // parameter.
    static std::string ParmsDictToString(const std::optional<OrderedStringMap>& dict);

    // Every byte outside the unreserved set (letters, digits, "-", ".", "_", "~") as %XX.
    static std::string PercentEncode(const std::string& text);

    // Text form of a remote flag: strings as they are, integers in decimal, booleans as
    // "True"/"False", null as the empty string.
    static std::string FlagText(const nlohmann::ordered_json& value);
};

} // namespace Korvo::Utility

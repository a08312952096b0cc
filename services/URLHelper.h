#pragma once
// The API host, the common request parameters and the query strings built from them.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace Korvo::Utility {

// Insertion-ordered: setting an existing key keeps its place.
using OrderedStringMap = nlohmann::ordered_map<std::string, std::string>;

class URLHelper {
public:
    static std::string Host();

    // A new map with the common parameters, in their fixed order, built afresh on each call.
    // "jms" signs the request the parameters are sent with: method, path and body as sent.
    static OrderedStringMap CommonParams(std::string_view method = "GET", std::string_view path = "",
                                         std::string_view body = "");

    // Host + path + "?" + the query of the common parameters merged with `extra`: an extra key
    // that already exists replaces the value in place; a new key is appended. Signed as a GET.
    static std::string AssembleGetURLStr(const std::string& path, const std::optional<OrderedStringMap>& extra);
    // The same for any method, signed over the body that will be sent with it.
    static std::string AssembleURLStr(std::string_view method, const std::string& path,
                                      const std::optional<OrderedStringMap>& extra, std::string_view body);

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

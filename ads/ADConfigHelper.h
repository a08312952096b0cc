#pragma once
// Ad unit verification. A configuration from elsewhere must carry, with every unit id, the
// check id that only a holder of the salt can make: upper(md5(upper(md5(id + salt)))).
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace Korvo::Ads {

class ADConfigHelper {
public:
    // False when either is empty; otherwise whether `checkId` equals the check of `id` exactly
    // (case-sensitive: a check id in lower case fails).
    static bool VerifyId(const std::string& id, const std::string& checkId);
    // The check id of `id` under `salt`.
    static std::string CheckIdFor(const std::string& id, const std::string& salt);
    // MD5 of the UTF-8 bytes, 32 lower-case hexadecimal digits.
    static std::string MD5Str(const std::string& text);
    // The value when the map is present, an object and holds the key.
    static std::optional<nlohmann::json> GetConfigValueSafe(const std::optional<nlohmann::json>& map,
                                                            const std::string& key);
};

} // namespace Korvo::Ads

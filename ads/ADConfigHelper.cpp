/*
 * Computes and compares the check ids of ad units, and looks up values in optional JSON maps
 * without throwing on a missing key.
 */
#include "ads/ADConfigHelper.h"

#include "ads/AdSettings.h"
#include "platform/crypto/Md5.h"

namespace Korvo::Ads {
namespace {

std::string Upper(std::string text) {
    for (auto& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

} // namespace

std::string ADConfigHelper::MD5Str(const std::string& text) {
    return Quorlin::Platform::Md5::Hex(std::string_view(text));
}

std::string ADConfigHelper::CheckIdFor(const std::string& id, const std::string& salt) {
    // The second digest is taken over the upper-case hexadecimal text of the first, not its raw
    // bytes, so leaving out either Upper changes the result.
    const std::string h1 = Upper(MD5Str(id + salt));
    return Upper(MD5Str(h1));
}

bool ADConfigHelper::VerifyId(const std::string& id, const std::string& checkId) {
    if (id.empty() || checkId.empty()) return false;
    return CheckIdFor(id, AdSettings::Salt()) == checkId;
}

std::optional<nlohmann::json> ADConfigHelper::GetConfigValueSafe(const std::optional<nlohmann::json>& map,
                                                                 const std::string& key) {
    if (!map || !map->is_object()) return std::nullopt;
    const auto it = map->find(key);
    if (it == map->end()) return std::nullopt;
    // Returns a copy. A key that holds null gives an optional holding JSON null, not an empty one,
    // so callers test for both.
    return *it;
}

} // namespace Korvo::Ads

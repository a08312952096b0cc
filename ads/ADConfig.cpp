/*
 * Turns ad configuration JSON into the records of ADConfig.h and back, and picks one source's ad
 * unit out of a placement's map. The from_json and to_json pairs are found by nlohmann through
 * argument-dependent lookup, so they must stay in the records' own namespace. Reading goes from
 * the whole configuration to its placements and their mediation lists; a mismatch at any of these
 * levels throws through to the caller. Unit maps are kept as raw JSON, and their entries are
 * examined only when ConvertFrom is asked for one.
 */
#include "ads/ADConfig.h"

#include <limits>
#include <stdexcept>

#include "ads/ADConfigHelper.h"
#include "platform/core/JsonDepth.h"
#include "services/ExceptionHelper.h"

namespace Korvo::Ads {

using Json = nlohmann::json;

namespace {

// Folds an absent key and an explicit null into one answer, null, which is how the readers below
// leave a field at its default. The pointer points into `j` and lives no longer than it. `j` must
// be an object, so each from_json calls RequireObject first.
const Json* Member(const Json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end() || it->is_null()) return nullptr;
    return &*it;
}

void RequireObject(const Json& j, const char* what) {
    if (!j.is_object()) throw std::invalid_argument(std::string(what) + " is not a JSON object");
}

void ReadString(const Json& j, const char* key, std::string& out) {
    if (const Json* m = Member(j, key)) {
        if (!m->is_string()) throw std::invalid_argument(std::string("\"") + key + "\" is not a string");
        out = m->get<std::string>();
    }
}

void ReadBool(const Json& j, const char* key, bool& out) {
    if (const Json* m = Member(j, key)) {
        if (!m->is_boolean()) throw std::invalid_argument(std::string("\"") + key + "\" is not a boolean");
        out = m->get<bool>();
    }
}

// Accepts only JSON integers: 3.0 is held as a floating-point number and refused, and so are "3"
// and true.
void ReadInt32(const Json& j, const char* key, int32_t& out) {
    if (const Json* m = Member(j, key)) {
        if (!m->is_number_integer()) throw std::invalid_argument(std::string("\"") + key + "\" is not a whole number");
        // The unsigned case is read separately because a value above the int64_t range would wrap:
        // 18446744073709551615 read as int64_t is -1 and would pass the range test. As a long
        // double it stays huge and is refused.
        const auto wide = m->is_number_unsigned() ? static_cast<long double>(m->get<uint64_t>())
                                                  : static_cast<long double>(m->get<int64_t>());
        if (wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max())
            throw std::invalid_argument(std::string("\"") + key + "\" is out of range");
        out = static_cast<int32_t>(m->get<int64_t>());
    }
}

// Checks only the outer shape; what the map holds is copied as it is, extra members included.
void ReadMap(const Json& j, const char* key, std::optional<Json>& out) {
    if (const Json* m = Member(j, key)) {
        if (!m->is_object()) throw std::invalid_argument(std::string("\"") + key + "\" is not a JSON object");
        out = *m;
    }
}

void ReadMediation(const Json& j, std::optional<std::vector<std::optional<ADMediationItem>>>& out) {
    const Json* m = Member(j, "mediation");
    if (m == nullptr) return;
    if (!m->is_array()) throw std::invalid_argument("\"mediation\" is not a list");
    // Filled aside and moved into `out` at the end, so an element that throws leaves `out`
    // untouched.
    std::vector<std::optional<ADMediationItem>> items;
    items.reserve(m->size());
    for (const auto& element : *m) {
        if (element.is_null()) {
            // A null element keeps its place as an empty optional. The list then writes back with
            // the same length and order, and users must test each item.
            items.emplace_back();
        } else {
            items.emplace_back(element.get<ADMediationItem>());
        }
    }
    out = std::move(items);
}

// An absent list writes no member while an empty one writes [], so the two stay distinct when read
// back.
void WriteMediation(Json& j, const std::optional<std::vector<std::optional<ADMediationItem>>>& mediation) {
    if (!mediation) return;
    Json list = Json::array();
    for (const auto& item : *mediation)
        list.push_back(item ? Json(*item) : Json(nullptr));
    j["mediation"] = std::move(list);
}

} // namespace

bool ADIDItem::IsValid() const {
    return ADConfigHelper::VerifyId(id, checkID);
}

// An entry that is a number or a string throws in from_json, is reported and yields nothing. An
// object without "id" or "check_id" still converts, with empty strings, and it is IsValid or
// VerifyId that turns it down.
std::optional<ADIDItem> ADIDItem::ConvertFrom(const std::optional<Json>& map, const std::string& source) {
    if (!map || source.empty() || !map->is_object()) return std::nullopt;
    const auto value = ADConfigHelper::GetConfigValueSafe(map, source);
    if (!value || value->is_null()) return std::nullopt;
    try {
        // The entry goes through its JSON text, as a stored entry would: an empty text is none.
        const std::string text = value->dump();
        if (text.empty()) return std::nullopt;
        const Json parsed = Quorlin::Platform::JsonDepth::Parse(text);
        if (parsed.is_discarded()) throw std::invalid_argument("the ad unit entry is not JSON");
        if (parsed.is_null()) return std::nullopt;
        return parsed.get<ADIDItem>();
    } catch (const std::exception& e) {
        Korvo::Game::ExceptionHelper::Handle(e, Korvo::Game::ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
        return std::nullopt;
    }
}

const ADSource* ADMediationItem::ADSource() const {
    // Before `::` only types, namespaces and templates are looked up, so this names the class
    // ADSource and not the member function it stands in.
    return ADSource::Find(source);
}

ADType ADMediationItem::ADType() const {
    return ADTypeFromValue(type);
}

void from_json(const Json& j, ADIDItem& v) {
    RequireObject(j, "an ad unit");
    ReadString(j, "id", v.id);
    ReadString(j, "check_id", v.checkID);
}

void to_json(Json& j, const ADIDItem& v) {
    j = Json{{"id", v.id}, {"check_id", v.checkID}};
}

void from_json(const Json& j, ADMediationItem& v) {
    RequireObject(j, "a mediation item");
    ReadString(j, "source", v.source);
    ReadInt32(j, "type", v.type);
}

void to_json(Json& j, const ADMediationItem& v) {
    j = Json{{"source", v.source}, {"type", v.type}};
}

// Members not named here are dropped: "need_other_instead" from the built-in default does not
// survive a read.
void from_json(const Json& j, ADConfigItem& v) {
    RequireObject(j, "a placement");
    ReadBool(j, "disable", v.disable);
    ReadMap(j, "reward_video", v.rewardVideo);
    ReadMap(j, "interstitial", v.interstitial);
    ReadMediation(j, v.mediation);
    ReadInt32(j, "count_down_interval", v.countdownInterval);
    ReadInt32(j, "retry_base_interval", v.retryBaseInterval);
}

void to_json(Json& j, const ADConfigItem& v) {
    j = Json::object();
    // The flag and both intervals are written even when they were absent on reading, so a missing
    // interval comes back as 0.
    j["disable"] = v.disable;
    if (v.rewardVideo) j["reward_video"] = *v.rewardVideo;
    if (v.interstitial) j["interstitial"] = *v.interstitial;
    WriteMediation(j, v.mediation);
    j["count_down_interval"] = v.countdownInterval;
    j["retry_base_interval"] = v.retryBaseInterval;
}

void from_json(const Json& j, BannerConfigItem& v) {
    RequireObject(j, "the banner settings");
    ReadBool(j, "disable", v.disable);
    ReadMap(j, "banner_video", v.bannerVideo);
    ReadMediation(j, v.mediation);
}

void to_json(Json& j, const BannerConfigItem& v) {
    j = Json::object();
    j["disable"] = v.disable;
    if (v.bannerVideo) j["banner_video"] = *v.bannerVideo;
    WriteMediation(j, v.mediation);
}

void from_json(const Json& j, ADConfig& v) {
    RequireObject(j, "the ad configuration");
    // Each placement is built complete before it is assigned, and one that is absent stays empty
    // instead of becoming a default item. That difference matters to ADManager::Generate and to
    // ADConfigManager::UpdateConfig, which test for presence.
    if (const Json* m = Member(j, "passive_ad")) v.passiveAd = m->get<ADConfigItem>();
    if (const Json* m = Member(j, "manual_ad")) v.manualAd = m->get<ADConfigItem>();
    if (const Json* m = Member(j, "fast_ad")) v.fastAd = m->get<ADConfigItem>();
    if (const Json* m = Member(j, "banner_ad")) v.bannerAd = m->get<BannerConfigItem>();
}

void to_json(Json& j, const ADConfig& v) {
    j = Json::object();
    if (v.passiveAd) j["passive_ad"] = *v.passiveAd;
    if (v.manualAd) j["manual_ad"] = *v.manualAd;
    if (v.fastAd) j["fast_ad"] = *v.fastAd;
    if (v.bannerAd) j["banner_ad"] = *v.bannerAd;
}

} // namespace Korvo::Ads

/*
 * Chooses the ad configuration for this run and fetches the one for the next. Construction loads
 * the stored text, or the built-in default when that is empty or refused. The launch fetch writes
 * only to the settings store and leaves `config` alone, so what ADManager copies from here does
 * not change midway through a run.
 */
#include "ads/ADConfigManager.h"

#include <stdexcept>

#include "ads/ADConfigHelper.h"
#include "ads/AdSettings.h"
#include "platform/core/JsonDepth.h"
#include "platform/core/Log.h"
#include "platform/core/SettingsStore.h"
#include "services/ExceptionHelper.h"
#include "services/HttpAwaiter.h"
#include "services/NetworkHelper.h"

namespace Korvo::Ads {

using Json = nlohmann::json;
using Korvo::Game::ExceptionHelper;
using Quorlin::Platform::Log;

namespace {

// `type` must name the format whose map is `unitKey`: ADManager::Generate picks the map by type,
// and a mismatch finds no unit and makes no loader. The check id is computed from the same salt
// VerifyId uses, so the default goes through the same test as a fetched configuration. The inner
// "count_down_interval" sits beside the "max" entry and is not touched by a lookup of "max".
Json Placement(const char* unitKey, const std::string& id, int type) {
    const std::string salt = AdSettings::Salt();
    return Json{
        {"disable", false},
        {unitKey,
         {{"max", {{"check_id", ADConfigHelper::CheckIdFor(id, salt)}, {"id", id}}}, {"count_down_interval", 30}}},
        {"mediation", Json::array({{{"source", "max"}, {"type", type}}})},
        {"count_down_interval", 30}};
}

// Goes through text and the strict readers, so the default takes the same form as a stored
// configuration.
ADConfig ParseDefault() {
    return Json::parse(ADConfigManager::GetDefaultADConfig()).get<ADConfig>();
}

} // namespace

std::string ADConfigManager::GetDefaultADConfig() {
    Json manual = Placement("reward_video", AdSettings::ManualRewardedId(), 1);
    manual["need_other_instead"] = false;
    const Json document = {{"manual_ad", manual},
                           {"passive_ad", Placement("interstitial", AdSettings::PassiveInterstitialId(), 0)},
                           {"fast_ad", Placement("reward_video", AdSettings::FastRewardedId(), 1)}};
    return document.dump();
}

ADConfigManager::ADConfigManager() {
    Load();
}

void ADConfigManager::Reload() {
    _launched = false;
    // Cleared first so that a Load that fails altogether leaves an empty configuration, not the
    // previous one.
    config = ADConfig{};
    Load();
}

// The inner try deals with a bad stored document by falling back to the default. The outer one
// catches a failure of the store or of the default itself; `config` then stays as it was, which is
// empty after construction or Reload, and no loaders are made from it.
void ADConfigManager::Load() {
    try {
        const std::string stored = Quorlin::Platform::SettingsStore::Instance().GetString(kStoredKey);
        if (stored.empty()) {
            config = ParseDefault();
            return;
        }
        // Stored text is outside input: a document that is not JSON, is null or holds members
        // of the wrong types leaves the built-in default in force for this run.
        try {
            const Json parsed = Quorlin::Platform::JsonDepth::Parse(stored);
            if (parsed.is_discarded()) throw std::invalid_argument("the stored ad configuration is not JSON");
            if (parsed.is_null()) {
                config = ParseDefault();
                return;
            }
            config = parsed.get<ADConfig>();
        } catch (const std::exception& e) {
            Log::Tagged("ADConfigManager", std::string("stored configuration refused: ") + e.what());
            config = ParseDefault();
        }
    } catch (const std::exception& e) {
        ExceptionHelper::Handle(e, ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
    }
}

void ADConfigManager::DidFinishLaunch() {
    if (_launched) return;
    // Set before the fetch starts and not cleared if it fails, so a failed fetch is not repeated
    // until the next launch or Reload.
    _launched = true;
    Quorlin::Platform::Spawn(FetchAsync());
}

Quorlin::Platform::Task<void> ADConfigManager::FetchAsync() {
    std::exception_ptr error;
    try {
        auto request = Korvo::Utility::NetworkHelper::GetRequest(kPath, std::nullopt);
        request.timeoutMs = kFetchTimeoutMs;
        const auto response = co_await Korvo::Game::AwaitRequest(std::move(request));
        if (response.Succeeded()) {
            UpdateConfig(Korvo::Utility::NetworkHelper::DataInResponse<ADConfig>(response.body));
        } else {
            Log::Tagged("ADConfigManager", "answered " + std::to_string(response.statusCode) + "; nothing stored");
        }
        // Leaves before the report below, which is reached only with `error` set.
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    ExceptionHelper::Handle(error, ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
}

void ADConfigManager::UpdateConfig(const std::optional<ADConfig>& fetched) {
    try {
        // A fast placement alone is not enough: an answer with only "fast_ad" leaves the earlier
        // stored text in place. Check ids are not tested here but when loaders are generated.
        if (!fetched || (!fetched->manualAd && !fetched->passiveAd)) {
            Log::Tagged("ADConfigManager", "the answer has no manual or passive placement; nothing stored");
            return;
        }
        auto& store = Quorlin::Platform::SettingsStore::Instance();
        // The replace handler turns invalid UTF-8 into the replacement character; the default
        // handler would throw and nothing would be stored.
        store.SetString(kStoredKey, Json(*fetched).dump(-1, ' ', false, Json::error_handler_t::replace));
        store.Save();
    } catch (const std::exception& e) {
        ExceptionHelper::Handle(e, ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
    }
}

} // namespace Korvo::Ads

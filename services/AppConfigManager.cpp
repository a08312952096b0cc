/*
 * Holds a map of JSON values that the constructor fills from the settings store and a successful
 * fetch replaces as a whole. FetchAsync hands the response body to Accept, which checks it before
 * touching anything, so a refused answer changes neither the map nor the stored text. The readers
 * build on each other: TryGetNumValue and SHMS parse the text from TryGetStringValue, which reads
 * through TryGetValue. A value of the wrong kind is reported through ExceptionHelper and becomes
 * an empty result or a default.
 */
#include "services/AppConfigManager.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "platform/core/JsonDepth.h"
#include "platform/core/Log.h"
#include "platform/core/SettingsStore.h"
#include "services/DeviceInfoUtils.h"
#include "services/ExceptionHelper.h"
#include "services/HttpAwaiter.h"
#include "services/NetworkHelper.h"
#include "services/ObjectExtensions.h"

namespace Korvo::Game {

using Json = nlohmann::json;
using Quorlin::Platform::Log;

namespace {

std::map<std::string, Json> ToMap(const Json& object) {
    std::map<std::string, Json> map;
    for (const auto& [key, value] : object.items())
        map[key] = value;
    return map;
}

} // namespace

AppConfigManager::AppConfigManager() {
    try {
        const std::string text = Quorlin::Platform::SettingsStore::Instance().GetString(kStoredKey);
        // Nothing stored yet is normal on a first start, so this is not logged.
        if (text.empty()) return;
        const Json stored = Quorlin::Platform::JsonDepth::Parse<Json>(text);
        // A discarded value is how nlohmann marks text that failed to parse without an exception.
        if (stored.is_discarded() || !stored.is_object()) {
            Log::Tagged("AppConfigManager", "the stored configuration is not a JSON object; starting empty");
            return;
        }
        configs = ToMap(stored);
    } catch (const std::exception& e) {
        // The failure must not leave the constructor, or there would be no object at all; an empty
        // map can still be filled by a fetch.
        configs.clear();
        Log::Tagged("AppConfigManager", std::string("the stored configuration could not be read: ") + e.what());
    }
}

void AppConfigManager::DidFinishLaunch() {
    Fetch();
}

void AppConfigManager::Fetch() {
    Quorlin::Platform::Spawn(FetchAsync(kLaunchTimeoutSeconds));
}

Quorlin::Platform::Task<void> AppConfigManager::DidFinishLaunchAsync(int timeout) {
    return FetchAsync(timeout);
}

bool AppConfigManager::Accept(const std::string& body) {
    const auto data = Korvo::Utility::NetworkHelper::DataInResponse<Json>(body);
    if (!data || !data->is_object()) {
        Log::Tagged("AppConfigManager", "the answer holds no configuration map; the previous one is kept");
        return false;
    }
    // Accepting an empty map would wipe the last good configuration in memory and in the store.
    if (data->empty()) {
        Log::Tagged("AppConfigManager", "the configuration map is empty; the previous one is kept");
        return false;
    }
    configs = ToMap(*data);
    auto& store = Quorlin::Platform::SettingsStore::Instance();
    // The replace handler writes U+FFFD for invalid UTF-8. The default handler would throw here,
    // after configs has already changed but before the text is stored.
    store.SetString(kStoredKey, data->dump(-1, ' ', false, Json::error_handler_t::replace));
    store.Save();
    return true;
}

Quorlin::Platform::Task<void> AppConfigManager::FetchAsync(int timeout) {
    // The counter advances only after an exception. A response with an error status is still an
    // answer: it reaches co_return and is not tried again.
    for (int retry = 0; retry < kAttempts;) {
        std::exception_ptr error;
        try {
            Korvo::Utility::OrderedStringMap query;
            const auto device = Korvo::Utility::DeviceInfoUtils::GetDeviceInfoDict();
            for (const auto& [key, value] : device.items())
                query[key] = Korvo::Utility::URLHelper::FlagText(value);
            auto request = Korvo::Utility::NetworkHelper::GetRequest(kPath, query);
            // The cast comes before the multiplication so that it is done in 64 bits. A timeout of
            // 15 gives 15000 ms per attempt, so two timed-out attempts take about 30 seconds.
            request.timeoutMs = static_cast<int64_t>(timeout) * 1000;
            const auto response = co_await AwaitRequest(std::move(request));
            if (response.Succeeded()) {
                Accept(response.body);
            } else {
                Log::Tagged("AppConfigManager", "answered " + std::to_string(response.statusCode) + "; map kept");
            }
            co_return;
        } catch (...) {
            error = std::current_exception();
        }
        ++retry;
        // Reached for each failed attempt, the last one included, so two failures make two
        // reports.
        ExceptionHelper::Handle(error, ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
    }
    Log::Tagged("AppConfigManager", "the configuration could not be fetched; the previous map is kept");
}

std::optional<Json> AppConfigManager::TryGetValue(const std::string& key) const {
    return ObjectExtensions::TryGet(configs, key.c_str());
}

std::optional<std::string> AppConfigManager::TryGetStringValue(const std::string& key) const {
    const auto value = TryGetValue(key);
    if (!value) return std::nullopt;
    if (value->is_string()) return value->get<std::string>();
    if (value->is_boolean()) return value->get<bool>() ? "True" : "False";
    // Numbers come out as 3 or 2.5, null as "null", and arrays or objects as their JSON text.
    return value->dump();
}

std::optional<double> AppConfigManager::TryGetNumValue(const std::string& key) const {
    const auto text = TryGetStringValue(key);
    if (!text) return std::nullopt;
    double number = 0;
    const char* begin = text->data();
    const char* end = begin + text->size();
    // std::from_chars accepts neither leading white space nor a plus sign, so both are skipped by
    // hand: " +2.5" is read as 2.5.
    while (begin < end && std::isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    if (begin < end && *begin == '+') ++begin;
    const auto [p, ec] = std::from_chars(begin, end, number);
    // The whole text must be used up: "12abc" stops after 12, so p is not end and the value is
    // refused, as is a trailing space. from_chars also reads "inf" and "nan", which isfinite turns
    // away.
    if (ec != std::errc() || p != end || begin == end || !std::isfinite(number)) {
        ExceptionHelper::Handle(std::invalid_argument("AppConfigManager: \"" + key + "\" is not a number: " + *text),
                                ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
        return std::nullopt;
    }
    return number;
}

bool AppConfigManager::SHMS() const {
    std::string text = TryGetStringValue("shms").value_or("true");
    // Lowering the case also matches the "True" and "False" that TryGetStringValue makes from JSON
    // booleans. The unsigned char parameter matters because std::tolower is undefined for negative
    // values other than EOF.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    if (text == "true") return true;
    if (text == "false") return false;
    Log::Tagged("AppConfigManager", "\"shms\" is not a boolean: " + text);
    ExceptionHelper::Handle(std::invalid_argument("AppConfigManager: \"shms\" is not a boolean: " + text),
                            ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
    return true;
}

} // namespace Korvo::Game

/*
 * Builds the query string and full request URL from a fixed set of device, app and time parameters
 * plus whatever the caller adds. CommonParams gathers the values from BaseUtilities, NetSettings
 * and the installed ServiceHooks, computes "jms" over the method, path and body, and lays the
 * remote flags on top. AssembleURLStr then merges the caller's extras and has ParmsDictToString
 * encode the result. Apart from the random engine kept per thread, nothing is remembered between
 * calls.
 */
#include "services/URLHelper.h"

#include "platform/core/PercentEncoding.h"

#include "services/RequestSignature.h"
#include "services/BaseUtilities.h"
#include "services/NetSettings.h"
#include "services/ServiceHooks.h"

#include <random>

namespace Korvo::Utility {
namespace {

// An unset hook reads as the empty string. CommonParams still sends "afuid" in that case, but
// leaves out "auid" and "unique_device_id".
std::string Call(const std::function<std::string()>& hook) {
    return hook ? hook() : std::string();
}

// An installed hook replaces the generator, which makes the salt predictable for a caller that
// needs it. Otherwise each thread seeds its own engine once, so no lock is needed. The generated
// range has no negative numbers, so the cast to uint32_t in CommonParams keeps the value.
int32_t RandomSalt() {
    if (const auto& hook = ServiceHooks::Current().randomSalt) return hook();
    thread_local std::mt19937 engine{std::random_device{}()};
    return std::uniform_int_distribution<int32_t>(0, 2147483646)(engine);
}

} // namespace

std::string URLHelper::Host() {
    return NetSettings::ApiHost();
}

std::string URLHelper::FlagText(const nlohmann::ordered_json& value) {
    if (value.is_null()) return {};
    // Strings must be taken out before dump(), which would put JSON quotes around them. Arrays and
    // objects do reach dump() and become compact JSON text.
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "True" : "False";
    return value.dump();
}

OrderedStringMap URLHelper::CommonParams(std::string_view method, std::string_view path, std::string_view body) {
    const ServiceHooks& hooks = ServiceHooks::Current();
    const std::string os = BaseUtilities::GetOSN();
    // One reading of the corrected clock serves both "ts" and the signature.
    const int64_t serverTs = hooks.serverTimestamp ? hooks.serverTimestamp() : BaseUtilities::GetTimeStamp();

    OrderedStringMap p;
    p["appid"] = BaseUtilities::AppId();
    p["appname"] = BaseUtilities::CommonParamAppName();
    p["v"] = BaseUtilities::GetVersionName();
    p["langes"] = BaseUtilities::GetSystemPreferedLanguages();
    p["phonetype"] = BaseUtilities::GetPhoneType();
    p["model"] = BaseUtilities::GetModel();
    p["device_type"] = BaseUtilities::GetDeviceType();
    p["osn"] = os;
    p["osv"] = os;
    p["channel"] = BaseUtilities::Channel();
    p["build"] = os;
    p["idfa"] = BaseUtilities::GetIDFA();
    p["ac"] = BaseUtilities::GetNetworkType();
    p["timezone"] = BaseUtilities::GetTimeZone();
    p["resolution"] = BaseUtilities::GetResolution();
    // A separate reading from GetTimeStamp, taken even when the serverTimestamp hook supplies
    // "ts", so the two values can differ.
    p["lts"] = std::to_string(BaseUtilities::GetTimeStamp());
    p["install_id"] = BaseUtilities::GetInstallId();
    p["afuid"] = Call(hooks.appsFlyerId);
    p["ts"] = std::to_string(serverTs);
    if (auto v = BaseUtilities::GetCarrier(); !v.empty()) p["carrier"] = v;
    if (auto v = BaseUtilities::GetCarrierCode(); !v.empty()) p["carrier_code"] = v;
    const std::string auid = Call(hooks.auid);
    const std::string udid = Call(hooks.udid);
    if (!auid.empty()) p["auid"] = auid;
    if (!udid.empty()) p["unique_device_id"] = udid;

    // Without a udid the IDFA stands in as the device id for "jms", while "unique_device_id" stays
    // absent.
    const std::string deviceId = !udid.empty() ? udid : BaseUtilities::GetIDFA();
    const std::string jms = BaseUtilities::GetXCode(
        static_cast<uint32_t>(RandomSalt()), deviceId, Korvo::Netwrok::RequestSignature::Utf16Length(deviceId),
        serverTs, NetSettings::SignatureConstant(), Korvo::Netwrok::SignedRequest{method, path, body});
    if (!jms.empty()) p["jms"] = jms;

    if (hooks.abFlags) {
        const nlohmann::ordered_json flags = hooks.abFlags();
        // Anything but an object is ignored. The flags are written after the common parameters, so
        // a flag with the same name replaces that value in place.
        if (flags.is_object()) {
            for (const auto& [key, value] : flags.items())
                p[key] = FlagText(value);
        }
    }
    return p;
}

std::string URLHelper::PercentEncode(const std::string& text) { return Quorlin::Platform::PercentEncode(text); }

std::string URLHelper::ParmsDictToString(const std::optional<OrderedStringMap>& dict) {
    if (!dict) return {};
    std::string out;
    for (const auto& [key, value] : *dict) {
        // Testing the output is enough to spot the first pair, since even an empty key and value
        // leave "=" behind. For example, a → "1 2" and b → "" give a=1%202&b=.
        if (!out.empty()) out.push_back('&');
        out.append(PercentEncode(key)).push_back('=');
        out.append(PercentEncode(value));
    }
    return out;
}

std::string URLHelper::AssembleGetURLStr(const std::string& path, const std::optional<OrderedStringMap>& extra) {
    return AssembleURLStr("GET", path, extra, {});
}

std::string URLHelper::AssembleURLStr(std::string_view method, const std::string& path,
                                      const std::optional<OrderedStringMap>& extra, std::string_view body) {
    OrderedStringMap params = CommonParams(method, path, body);
    if (extra) {
        for (const auto& [key, value] : *extra)
            params[key] = value;
    }
    return Host() + path + "?" + ParmsDictToString(params);
}

} // namespace Korvo::Utility

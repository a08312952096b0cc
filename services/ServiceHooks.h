#pragma once
// Where the API client reads values that other parts of the game own (device identity, server
// time, remote flags, attribution id), the engine's device facilities (random numbers, UUIDs,
// vibration, URL opener) and the stored settings. Each hook left empty falls back to a
// built-in desktop answer, so the client works before those parts are wired in; start-up code
// installs the real ones once, before the first request.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Korvo::Utility {

struct ServiceHooks {
    // Stored settings (string values by key). Empty or absent answer: the built-in default.
    std::function<std::optional<std::string>(std::string_view key)> setting;

    // Device identity (unique device id, auid), the attribution SDK's id, the server-corrected
    // clock in ms and the remote flag table (insertion-ordered JSON object).
    std::function<std::string()> udid;
    std::function<std::string()> auid;
    std::function<std::string()> appsFlyerId;
    std::function<int64_t()> serverTimestamp;        // default: the device clock
    std::function<nlohmann::ordered_json()> abFlags; // default: no flags

    // Engine facilities.
    std::function<int32_t()> randomSalt; // uniform in [0, 2147483647)
    std::function<std::string()> newUuid;
    std::function<void(int64_t milliseconds)> vibrate;
    std::function<void(const std::string& url)> openUrl;

    // The host application's side: preferred language, network operator, processor text.
    // A hook that throws stands for a failing call into the host.
    std::function<std::string()> language;
    std::function<std::string()> networkOperator; // set only where there is telephony
    std::function<std::string()> cpuInfo;
    std::function<std::string()> deviceModel;
    std::function<std::string()> operatingSystem;

    // Failures of the host-side calls: a non-fatal crash report (language, operator) or the
    // exception handler with upload-if-needed (processor). Default: the debug log.
    std::function<void(const std::exception& error)> logNonFatalCrash;
    std::function<void(const std::exception& error)> handleException;

    static ServiceHooks& Current();
    static void Install(ServiceHooks hooks);
    static void Reset();
};

} // namespace Korvo::Utility

/*
 * Asks the matching ServiceHooks function about the host and keeps the answer in a static string.
 * Language and processor text have a desktop source when no hook is installed; the network
 * operator has none and stays empty. An empty string means "not asked yet", so clearing the
 * strings is enough to make the getters ask again. A std::exception raised while asking ends here,
 * in a reporting hook or in the log.
 */
#include "services/AndroidHelper.h"

#include "platform/core/Log.h"
#include "services/RequestSignature.h"
#include "services/DeviceInfoUtils.h"
#include "services/ServiceHooks.h"

#include <cstdlib>
#include <stdexcept>

namespace Korvo::Utility {

using Quorlin::Platform::Log;

std::string AndroidHelper::langStr;
std::string AndroidHelper::ac;
std::string AndroidHelper::cpuinfo;

namespace {

void LogNonFatalCrash(const std::exception& e) {
    if (const auto& hook = ServiceHooks::Current().logNonFatalCrash) {
        hook(e);
    } else {
        Log::Error(std::string("AndroidHelper >> non-fatal: ") + e.what());
    }
}

void HandleException(const std::exception& e) {
    if (const auto& hook = ServiceHooks::Current().handleException) {
        hook(e);
    } else {
        Log::Error(std::string("AndroidHelper >> exception: ") + e.what());
    }
}

std::string DesktopLanguage() {
    // POSIX precedence: LC_ALL overrides LC_MESSAGES, which overrides LANG. A variable set to an
    // empty text counts as unset.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v != nullptr && *v != '\0') return AndroidHelper::LanguageFromLocale(v);
    }
    return "en";
}

} // namespace

std::string AndroidHelper::LanguageFromLocale(const std::string& locale) {
    // Cuts off encoding and modifier, so "de_CH.UTF-8" and "de_CH@euro" both leave "de_CH". With
    // neither present, find_first_of gives npos and the whole text stays.
    std::string s = locale.substr(0, locale.find_first_of(".@"));
    if (s.empty() || s == "C" || s == "POSIX") return "en";
    for (char& c : s) {
        if (c == '_') c = '-';
    }
    return s;
}

std::string AndroidHelper::GetSystemLanguage() {
    if (langStr.empty()) {
        try {
            const auto& hook = ServiceHooks::Current().language;
            langStr = hook ? hook() : DesktopLanguage();
        } catch (const std::exception& e) {
            // langStr is still empty after a failure, so the next call tries again.
            LogNonFatalCrash(e);
        }
    }
    return langStr;
}

bool AndroidHelper::HasActivity() {
    return static_cast<bool>(ServiceHooks::Current().networkOperator);
}

std::string AndroidHelper::GetNetworkOperatorName() {
    if (!ac.empty()) return ac;
    // Having no operator source is an ordinary state, so it returns before the try and nothing is
    // reported.
    if (!HasActivity()) return {};
    try {
        ac = ServiceHooks::Current().networkOperator();
        return ac;
    } catch (const std::exception& e) {
        LogNonFatalCrash(e);
        return {};
    }
}

std::string AndroidHelper::GetCPUInfo() {
    if (cpuinfo.empty()) {
        try {
            const auto& hook = ServiceHooks::Current().cpuInfo;
            std::string answer = hook ? hook() : DeviceInfoUtils::ProcessorName();
            // "Null" and "Exception" are not empty, so an empty or failed answer is cached too,
            // and the host is not asked again until ResetCaches.
            cpuinfo = answer.empty() ? "Null" : answer;
        } catch (const std::exception& e) {
            cpuinfo = "Exception";
            HandleException(e);
        }
    }
    return cpuinfo;
}

std::string AndroidHelper::prtStr(uint32_t s, const std::string& u, int32_t l, int64_t t, int64_t st,
                                  const Korvo::Netwrok::SignedRequest& request) {
    return Korvo::Netwrok::RequestSignature::Sign(s, u, l, t, st, request);
}

void AndroidHelper::ResetCaches() {
    langStr.clear();
    ac.clear();
    cpuinfo.clear();
}

} // namespace Korvo::Utility

/*
 * Gathers the values that describe the app, the device and the clock. Where the platform may know
 * better, a ServiceHooks function is asked first and DeviceInfoUtils or a local routine answers
 * otherwise; other values are fixed texts. Nothing is cached in this class, but language and
 * network operator come through AndroidHelper, which keeps its answers. Many getters pass their
 * result through Logged, which returns it unchanged and also writes it to the debug log while
 * logResult is on.
 */
#include "services/BaseUtilities.h"

#include <atomic>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "services/AndroidHelper.h"
#include "services/DeviceInfoUtils.h"
#include "services/ServiceHooks.h"
#include "services/URLHelper.h"

#include <ctime>
#include <random>

#ifndef QUORLIN_VERSION_NAME
// Used only when the build does not define the version name itself.
#define QUORLIN_VERSION_NAME "0.0.0"
#endif

namespace Korvo::Utility {

using Quorlin::Platform::Log;

bool BaseUtilities::logResult = false;

namespace {

std::string Logged(const char* label, std::string value) {
    if (BaseUtilities::logResult) Log::Debug(std::string("appinfo:") + label + ":" + value);
    return value;
}

} // namespace

std::string BaseUtilities::AppId() {
    return Logged("appId", "com.tamber.quorlin");
}

std::string BaseUtilities::CommonParamAppName() {
    return "Quorlin2";
}

std::string BaseUtilities::GetVersionName() {
    return Logged("version", QUORLIN_VERSION_NAME);
}

std::string BaseUtilities::GetSystemPreferedLanguages() {
    return Logged("language", AndroidHelper::GetSystemLanguage());
}

std::string BaseUtilities::GetPhoneType() {
    return "android";
}

std::string BaseUtilities::GetDeviceType() {
    return "android";
}

std::string BaseUtilities::GetModel() {
    const auto& hook = ServiceHooks::Current().deviceModel;
    return Logged("model", hook ? hook() : DeviceInfoUtils::DeviceModel());
}

std::string BaseUtilities::GetOSN() {
    const auto& hook = ServiceHooks::Current().operatingSystem;
    return Logged("os", hook ? hook() : DeviceInfoUtils::OperatingSystem());
}

std::string BaseUtilities::GetOSV() {
    // Goes through GetOSN, so with logResult on the line appears under "os", as it does for
    // GetBuildVersion.
    return GetOSN();
}

std::string BaseUtilities::GetBuildVersion() {
    return GetOSN();
}

std::string BaseUtilities::Channel() {
    return "Google Play";
}

std::string BaseUtilities::GetIDFA() {
    return {};
}

std::string BaseUtilities::GetInstallId() {
    return {};
}

std::string BaseUtilities::GetCarrier() {
    return {};
}

std::string BaseUtilities::GetCarrierCode() {
    return {};
}

std::string BaseUtilities::GetNetworkType() {
    return Logged("network", AndroidHelper::GetNetworkOperatorName());
}

std::string BaseUtilities::FormatUtcOffset(long offsetSeconds) {
    const long hours = offsetSeconds / 3600; // toward zero: -3:30 gives -3
    // The sign comes from the full offset, not from the truncated hours: -1800 seconds has zero
    // hours and gives "-0", while 19800 (5:30) gives "+5".
    std::string text = offsetSeconds < 0 ? "-" : "+";
    return text + std::to_string(hours < 0 ? -hours : hours);
}

std::string BaseUtilities::GetTimeZone() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    long offset = 0;
    // tm_gmtoff is in seconds east of UTC and includes daylight saving time. If the conversion
    // fails, the offset stays 0 and the result is "+0".
    if (localtime_r(&now, &local) != nullptr) offset = local.tm_gmtoff;
    return Logged("timezone", FormatUtcOffset(offset));
}

std::string BaseUtilities::GetResolution() {
    const DisplayInfo d = DeviceInfoUtils::Display();
    return Logged("resolution", std::to_string(d.width) + "x" + std::to_string(d.height));
}

int64_t BaseUtilities::GetTimeStamp() {
    return Quorlin::Platform::Time::WallClockMs();
}

int64_t BaseUtilities::GetTimeStampInSecond() {
    // Integer division drops the milliseconds: 1999 ms gives 1.
    return GetTimeStamp() / 1000;
}

std::string BaseUtilities::GetXCode(uint32_t s, const std::string& u, int32_t l, int64_t t, int64_t st,
                                    const Korvo::Netwrok::SignedRequest& request) {
    return AndroidHelper::prtStr(s, u, l, t, st, request);
}

std::string BaseUtilities::LocalUuid() {
    // An engine changes with every draw, so each thread has its own and needs no lock. It is
    // seeded once, on the thread's first call.
    thread_local std::mt19937_64 engine{std::random_device{}()};
    uint64_t hi = engine(), lo = engine();
    // Clears bits 12 to 15 of hi, which print as the first digit of the third group, and puts 4
    // there.
    hi = (hi & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull; // version 4
    // Forces the top two bits of lo to binary 10, so the fourth group starts with 8, 9, a or b.
    lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull; // RFC 4122 variant
    // 32 hex digits, 4 dashes and the terminating zero.
    char text[37];
    // hi fills the first three groups (32, 16 and 16 bits), lo the last two (16 and 48 bits).
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                  static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                  static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
    return text;
}

std::string BaseUtilities::UUID() {
    const auto& hook = ServiceHooks::Current().newUuid;
    return hook ? hook() : LocalUuid();
}

void BaseUtilities::Vibrate(int64_t milliseconds) {
    if (const auto& hook = ServiceHooks::Current().vibrate) {
        hook(milliseconds);
    } else {
        // Said once: the play room vibrates on every judgement, and a frame must not allocate.
        static std::atomic<bool> said{false};
        // exchange returns the earlier value, so just one caller sees false and logs, even when
        // two threads arrive together.
        if (!said.exchange(true))
            Log::Tagged("BaseUtilities", "Vibrate " + std::to_string(milliseconds) + " ms (no vibrator)");
    }
}

std::string BaseUtilities::MailtoUrl(const std::string& to, const std::string& subject, const std::string& cc,
                                     const std::string& bcc, const std::string& body) {
    // "@" may stay in an address; everything else reserved is escaped.
    auto address = [](const std::string& a) {
        std::string out = URLHelper::PercentEncode(a);
        // The search resumes at p, where the "@" just put in cannot match again, so the loop moves
        // on and ends.
        for (size_t p = out.find("%40"); p != std::string::npos; p = out.find("%40", p))
            out.replace(p, 3, "@");
        return out;
    };
    // Empty fields are still written: without a copy address the link contains "&cc=&bcc=".
    return "mailto:" + address(to) + "?subject=" + URLHelper::PercentEncode(subject) + "&cc=" + address(cc) +
           "&bcc=" + address(bcc) + "&body=" + URLHelper::PercentEncode(body);
}

void BaseUtilities::SendEmail(const std::string& to, const std::string& subject, const std::string& cc,
                              const std::string& bcc, const std::string& body) {
    OpenUrl(MailtoUrl(to, subject, cc, bcc, body));
}

void BaseUtilities::OpenUrl(const std::string& url) {
    if (const auto& hook = ServiceHooks::Current().openUrl) {
        hook(url);
    } else {
        Log::Tagged("BaseUtilities", "open " + url);
    }
}

} // namespace Korvo::Utility

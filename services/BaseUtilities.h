#pragma once
// Device and clock values for the common request parameters, plus UUIDs, vibration and the
// feedback mail. Every getter reads its source again on each call.
#include "services/RequestSignature.h"

#include <cstdint>
#include <string>

namespace Korvo::Utility {

class BaseUtilities {
public:
    // When true, each device-value getter writes an "appinfo:..." debug line.
    static bool logResult;

    static std::string AppId();
    static std::string CommonParamAppName();
    static std::string GetVersionName();
    static std::string GetSystemPreferedLanguages();
    static std::string GetPhoneType();
    static std::string GetDeviceType();
    static std::string GetModel();
    static std::string GetOSN();
    static std::string GetOSV();
    static std::string GetBuildVersion();
    static std::string Channel();
    static std::string GetIDFA();
    static std::string GetInstallId();
    static std::string GetCarrier();
    static std::string GetCarrierCode();
    static std::string GetNetworkType();
    static std::string GetTimeZone();
    static std::string GetResolution();
    static int64_t GetTimeStamp();
    static int64_t GetTimeStampInSecond();
    // The request signature over the five values and the request it is sent with.
    static std::string GetXCode(uint32_t s, const std::string& u, int32_t l, int64_t t, int64_t st,
                                const Korvo::Netwrok::SignedRequest& request);
    static std::string UUID();
    static void Vibrate(int64_t milliseconds);
    // The system URL opener (the openUrl hook); without one the address is only logged.
    static void OpenUrl(const std::string& url);
    static void SendEmail(const std::string& to, const std::string& subject, const std::string& cc,
                          const std::string& bcc, const std::string& body);

    // The "%z"-style offset: sign and whole hours, no leading zero ("+8", "-3", "+0").
    static std::string FormatUtcOffset(long offsetSeconds);
    // The mailto address SendEmail opens, each field percent-encoded so a "&" or "?" in the
    // text stays text.
    static std::string MailtoUrl(const std::string& to, const std::string& subject, const std::string& cc,
                                 const std::string& bcc, const std::string& body);
    // A random version-4 UUID in its 36-character form, used until the platform's is wired.
    static std::string LocalUuid();
};

} // namespace Korvo::Utility

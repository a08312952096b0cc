#pragma once
// Calls into the host application (language, network operator, processor text) and the
// request signature. On the desktop there is no host activity: the host side is whatever
// ServiceHooks supplies, else the desktop answers. The caches are main-thread fields.
#include "services/RequestSignature.h"

#include <cstdint>
#include <string>

namespace Korvo::Utility {

class AndroidHelper {
public:
    // The preferred-language text ("en-US" style); asked again while the answer is empty.
    static std::string GetSystemLanguage();
    // The mobile-network operator's name; empty without telephony.
    static std::string GetNetworkOperatorName();
    // The processor description; "Null" when the host has none, "Exception" when asking failed.
    static std::string GetCPUInfo();

    // The request signature over the five values and the request (see Korvo::Netwrok::RequestSignature).
    static std::string prtStr(uint32_t s, const std::string& u, int32_t l, int64_t t, int64_t st,
                              const Korvo::Netwrok::SignedRequest& request);

    // Whether a host activity is present (a network-operator source is installed).
    static bool HasActivity();

    // Desktop form of a POSIX locale ("de_CH.UTF-8" -> "de-CH"; "C"/"POSIX"/empty -> "en").
    static std::string LanguageFromLocale(const std::string& locale);

    // Tests: forget the cached answers.
    static void ResetCaches();

private:
    static std::string langStr;
    static std::string ac;
    static std::string cpuinfo;
};

} // namespace Korvo::Utility

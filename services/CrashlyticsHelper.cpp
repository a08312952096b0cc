/*
 * Passes log lines and caught errors on to CrashReporter while isAvailable is set, and swallows
 * what the reporter throws. Init runs the shared service check first and only then reads the flag
 * to decide whether to set the user id.
 */
#include "services/CrashlyticsHelper.h"

#include "platform/core/Log.h"
#include "platform/core/StackTrace.h"
#include "services/CrashReporter.h"
#include "services/FirebaseHelper.h"
#include "services/UDIDManager.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace Korvo::Game {

std::atomic<bool> CrashlyticsHelper::isAvailable{false};

void CrashlyticsHelper::Init() {
    try {
        FirebaseHelper::Init();
        if (isAvailable) CrashReporter::Instance().SetUserId(UDIDManager::UDID());
    } catch (const std::exception& e) {
        Quorlin::Platform::Log::Debug(std::string("CrashlyticsHelper >> Init: ") + e.what());
    }
}

void CrashlyticsHelper::Log(const std::string& message) {
    if (!isAvailable) return;
    try {
        CrashReporter::Instance().AddLog(message);
    } catch (...) {
    }
}

void CrashlyticsHelper::LogNonFatalCrash(const std::exception& e) {
    if (!isAvailable) {
        Quorlin::Platform::Log::Debug(std::string("CrashlyticsHelper >> reporting unavailable; dropped: ") + e.what());
        return;
    }
    try {
        // Two frames up: this call and ExceptionHelper's are not the interesting part.
        CrashReporter::Instance().RecordNonFatal(TypeName(e), e.what(), Quorlin::Platform::StackTrace::Capture(1));
    } catch (...) {
    }
}

void CrashlyticsHelper::LogNonFatalCrash(std::nullptr_t) {
    Quorlin::Platform::Log::Debug("CrashlyticsHelper >> no error to report");
}

// typeid on a reference to a polymorphic type gives the dynamic type, so a runtime_error caught as
// std::exception is still reported under its own name.
std::string CrashlyticsHelper::TypeName(const std::exception& e) {
    const char* mangled = typeid(e).name();
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, hence std::free as the deleter.
    // "St13runtime_error" becomes "std::runtime_error"; when demangling fails the mangled name is
    // returned as it is.
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                          &std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

} // namespace Korvo::Game

#pragma once
// The device's identifiers from the game's server: the unique device id and the "auid". Once
// both are stored they serve every request (common parameters), the attribution SDK and the
// crash reporter, and are never fetched again.
//
// Stored settings (strings): "UDIDManager_UniqueDeviceIDKey" and
// "com.tamber.UDIDManager.auid.key". UDID()/AUID() may be called from any thread (requests are
// built on workers); the fetch runs on the main thread.
#include "services/Singletons.h"
#include "platform/core/Task.h"

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace Korvo::Game {

// The server answered, but without both ids (the fetch itself "succeeded"). Start-up cannot go
// on with an empty device id: the server refuses unlocks, results and push tokens without one.
class DeviceIdUnavailable : public std::runtime_error {
public:
    DeviceIdUnavailable() : std::runtime_error("the server answered without usable device ids") {}
};

class UDIDManager : public Korvo::Utility::Singleton<UDIDManager> {
public:
    static constexpr const char* kUniqueDeviceIdKey = "UDIDManager_UniqueDeviceIDKey";
    static constexpr const char* kAuidKey = "com.tamber.UDIDManager.auid.key";
    static constexpr const char* kPath = "/common/unique_device_id";

    // From the last answer's "shms": true only for the JSON boolean true. Nothing reads it.
    static std::atomic<bool> sh;

    // The cached id, read from the settings the first time; empty while none is known.
    static std::string UDID();
    // Read from the settings on every call.
    static std::string AUID();
    // Forgets the cached id (tests; a reset device).
    static void ForgetCache();

    bool IsReady() const;

    // Completes at once when ready; otherwise up to three attempts, with time-outs of
    // AttemptTimeoutSeconds(failures) and waits of 1 ms, then 2 ms between them (a raised error
    // is the only reason to try again). Raises the last error after the third failure. An
    // answer without usable ids ends the fetch successfully with nothing stored. `delay` is
    // not used.
    Quorlin::Platform::Task<void> TryFetchAsync(float delay);
    // TryFetchAsync, then DeviceIdUnavailable when the ids are still not both known: the call
    // for start-up, which must not go on without them.
    Quorlin::Platform::Task<void> FetchRequiredAsync();

    // max(10, failures * 3 + 5): 10, 10, 11 seconds.
    static int AttemptTimeoutSeconds(int failures);

    // Milliseconds in one time-out second. Tests shorten it so a server that hangs costs little
    // real time; the game keeps 1000.
    int64_t timeoutUnitMs = 1000;

private:
    // Reads the answer; true when both ids were stored.
    static bool Accept(const std::string& body);
};

} // namespace Korvo::Game

#pragma once
// The attribution service: named conversion events and the device's attribution id. Our own
// small layer: each conversion becomes a record of the game's event log with the source name in
// "refer" and the event's values, the attribution id and the customer user id in "extra".
//
// The attribution id is made once per installation and kept in the stored settings (saved at
// once), so it stays the same across launches and is new after a reinstall.
#include <map>
#include <string>

namespace Korvo::Game {

class AttributionSdk {
public:
    static constexpr const char* kSource = "attribution_sdk";
    static constexpr const char* kDeviceIdKey = "attribution.device_id";

    // Thread-safe (request parameters are built on workers too).
    static std::string DeviceId();

    static void SetCustomerUserId(const std::string& id);
    static std::string CustomerUserId();

    // Main thread only.
    static void TrackEvent(const std::string& name, const std::map<std::string, std::string>& values);

    // Forgets the customer user id (tests).
    static void Reset();
};

} // namespace Korvo::Game

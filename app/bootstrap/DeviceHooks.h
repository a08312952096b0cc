#pragma once
// The device facilities of the desktop behind the API client's hooks: the system URL opener
// (mailto, http and https only, through the desktop's opener without a shell) and vibration (a
// game controller's rumble when one is connected).
#include "services/ServiceHooks.h"

namespace Quorlin::App {

class DeviceHooks {
public:
    static void Add(Korvo::Utility::ServiceHooks& hooks);
};

} // namespace Quorlin::App

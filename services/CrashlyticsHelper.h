#pragma once
// The crash reporter's switch: reports are dropped until the remote-configuration start has found
// the service family available and set `isAvailable` (nothing clears it).
namespace Korvo::Game {

class CrashlyticsHelper {
public:
    static inline bool isAvailable = false;
};

} // namespace Korvo::Game

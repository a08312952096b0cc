#pragma once
// The shared start-up check of the services SDK (remote configuration, push, crash reports).
// There is no SDK in this build, so the check completes at once and reports the services as
// unavailable; Init() runs it once per process however often it is called.
namespace Korvo::Game {

class FirebaseHelper {
public:
    static void Init();
    static bool IsInitFinish();
    static bool IsAvailable();
    // Forgets the check (tests).
    static void Reset();
};

} // namespace Korvo::Game

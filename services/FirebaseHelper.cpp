#include "services/FirebaseHelper.h"

#include "platform/core/Log.h"

namespace Korvo::Game {
namespace {
bool initFinish = false;
bool isAvailable = false;
} // namespace

void FirebaseHelper::Init() {
    if (initFinish) return;
    initFinish = true;
    isAvailable = false;
    Quorlin::Platform::Log::Tagged("FirebaseHelper", "services SDK not present; remote services disabled");
}

bool FirebaseHelper::IsInitFinish() { return initFinish; }
bool FirebaseHelper::IsAvailable() { return isAvailable; }
void FirebaseHelper::Reset() { initFinish = isAvailable = false; }

} // namespace Korvo::Game

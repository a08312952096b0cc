#include "services/PushManager.h"

#include "platform/core/Log.h"
#include "services/FirebaseHelper.h"

namespace Korvo::Game {
namespace {
bool inited = false;
} // namespace

void PushManager::Init() {
    FirebaseHelper::Init();
    if (inited) return;
    inited = true;
    if (!FirebaseHelper::IsAvailable()) Quorlin::Platform::Log::Tagged("PushManager", "push messaging unavailable");
}

bool PushManager::IsInited() { return inited; }

} // namespace Korvo::Game

/*
 * Holds one process-wide, unowned pointer to the installed context; both time readers go through
 * it and give 0 while it is null.
 */
#include "playroom/rules/PlayRoomContext.h"

namespace Korvo::Game {
namespace {
IPlayRoomContext* g_current = nullptr;
}

IPlayRoomContext* PlayRoomContext::Current() { return g_current; }
void PlayRoomContext::Install(IPlayRoomContext* context) { g_current = context; }

float PlayRoomContext::PlayingTime() { return g_current ? g_current->PlayingTime() : 0.0f; }

float PlayRoomContext::JudgedTime() {
    return g_current ? g_current->PlayingTime() - g_current->InputOffsetMs() : 0.0f;
}

} // namespace Korvo::Game

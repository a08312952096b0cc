#pragma once
// The ids of the built-in tutorial stage, which the play room recognises it by: the guide's own.
#include "content/hub/BeginnerGuiderHelper.h"

namespace Korvo::Game {

inline constexpr const char* kTutorialStageSid = BeginnerGuiderHelper::SID;
inline constexpr const char* kTutorialStageAid = BeginnerGuiderHelper::AID;

} // namespace Korvo::Game

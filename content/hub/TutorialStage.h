#pragma once
// The ids of the built-in tutorial stage, which the play room recognises it by.
namespace Korvo::Game {

inline constexpr const char* kTutorialStageSid = "beginner_guider";
inline constexpr const char* kTutorialStageAid = "beginner_guider";

} // namespace Korvo::Game

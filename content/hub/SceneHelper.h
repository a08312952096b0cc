#pragma once
// The one place that knows the game's scene names and performs every scene change of the game
// flow; it also counts how often each scene became active in this run. Main thread only.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "content/records/StageModel.h"
#include "platform/engine/SceneManager.h"

namespace Korvo::Game {

class SceneHelper {
public:
    static constexpr const char* kSplash = "Splash";
    static constexpr const char* kMainRoom = "MainRoom";
    static constexpr const char* kLoading = "Loading";
    static constexpr const char* kPlayRoom = "PlayRoom";
    static constexpr const char* kEndRoom = "EndRoom";

    // Where the last play room was started from: "home", "result" or "restart".
    static std::string PlayRoomRefer;

    static bool IsInScene(std::string_view name);
    // Tears the play room down and opens the main list.
    static void ShowMainList();
    // The same, loading "MainRoom" in the background; the caller holds its activation back or
    // lets it go. While one such load is in flight, a second call returns that load.
    static std::shared_ptr<Quorlin::Platform::AsyncOperation> ShowMainListAsync();
    static void ShowPlayRoom(std::shared_ptr<StageModel> stage, const std::string& refer);
    static void ShowResultRoom();
    // Marks the beginner guide shown (a crash in it does not send the player back), takes the
    // tutorial stage of the interface's language and opens its loading scene.
    static void ShowGuiderRoom();
    // The loading scene for a given guide stage (tests supply their own); marks nothing.
    static void ShowGuiderRoom(std::shared_ptr<StageModel> beginnerStage);
    static void Restart();

    static void WatchSceneShownCount();
    static int GetSceneShownCount(const std::string& name);

    // The scene most recently asked for (empty before the first change). Scenes that have no
    // layout in a build (the headless runner has only the play room) are still asked for.
    static const std::string& LastRequestedScene();
    // Forgets the counts, the refer and the last request (tests, a new headless run).
    static void Reset();

private:
    static void Load(const char* name);
};

} // namespace Korvo::Game

/*
 * Turns each step of the game flow into a scene load, after putting PlayRoomCenter into the state
 * the next scene expects. Synchronous changes go through Load, while the main list can also be
 * loaded in the background. The bookkeeping (shown counts, last request, load in flight) is in
 * file-level variables without locks, and Reset returns it to its initial state.
 */
#include "content/hub/SceneHelper.h"

#include "content/hub/BeginnerGuiderHelper.h"
#include "content/hub/PlayRoomCenter.h"
#include "platform/core/Log.h"
#include "platform/engine/SceneManager.h"

namespace Korvo::Game {
namespace {
std::map<std::string, int> shownDict;
bool isWatched = false;
int watchHandler = 0;
std::string lastRequested;
std::weak_ptr<Quorlin::Platform::AsyncOperation> mainListLoad;
} // namespace

std::string SceneHelper::PlayRoomRefer;

void SceneHelper::Load(const char* name) {
    // Noted before the load is tried, so a scene that fails to load is still reported as the last
    // request.
    lastRequested = name;
    if (!Quorlin::Platform::SceneManager::Instance().LoadScene(name))
        Quorlin::Platform::Log::Tagged("SceneHelper", std::string("cannot load scene ") + name);
}

bool SceneHelper::IsInScene(std::string_view name) {
    auto* scene = Quorlin::Platform::SceneManager::Instance().ActiveScene();
    return scene != nullptr && scene->Name() == name;
}

void SceneHelper::ShowMainList() {
    PlayRoomCenter::Instance().TryDestroyRoom();
    Load(kMainRoom);
}

std::shared_ptr<Quorlin::Platform::AsyncOperation> SceneHelper::ShowMainListAsync() {
    // Only a weak pointer is kept, so the operation lives as long as its other owners hold it.
    // Once it is done or gone, the next call tears the room down and starts a new load.
    if (auto inFlight = mainListLoad.lock(); inFlight && !inFlight->IsDone()) return inFlight;
    PlayRoomCenter::Instance().TryDestroyRoom();
    lastRequested = kMainRoom;
    auto op = Quorlin::Platform::SceneManager::Instance().LoadSceneAsync(kMainRoom);
    mainListLoad = op;
    return op;
}

void SceneHelper::ShowPlayRoom(std::shared_ptr<StageModel> stage, const std::string& refer) {
    PlayRoomRefer = refer;
    // The teardown must come before PrepareLoading: it clears the current stage, so the other
    // order would open the loading scene with none.
    PlayRoomCenter::Instance().TryDestroyRoom();
    PlayRoomCenter::Instance().PrepareLoading(std::move(stage));
    Load(kLoading);
}

void SceneHelper::ShowResultRoom() {
    Load(kEndRoom);
}

void SceneHelper::ShowGuiderRoom() {
    BeginnerGuiderHelper::SetShowed();
    ShowGuiderRoom(
        std::make_shared<StageModel>(BeginnerGuiderHelper::BeginnerModel(BeginnerGuiderHelper::IsJapanese())));
}

void SceneHelper::ShowGuiderRoom(std::shared_ptr<StageModel> beginnerStage) {
    PlayRoomCenter::Instance().TryDestroyRoom();
    PlayRoomCenter::Instance().PrepareLoading(std::move(beginnerStage));
    Load(kLoading);
}

void SceneHelper::Restart() {
    Load(kSplash);
}

void SceneHelper::WatchSceneShownCount() {
    if (isWatched) return;
    isWatched = true;
    // The operator creates a missing entry at 0, so the first activation of a scene counts as 1.
    // The guard above keeps a second handler from counting every change twice.
    watchHandler = Quorlin::Platform::SceneManager::Instance().AddActiveSceneChangedHandler(
        [](const std::string&, const std::string& next) { ++shownDict[next]; });
}

int SceneHelper::GetSceneShownCount(const std::string& name) {
    const auto it = shownDict.find(name);
    return it == shownDict.end() ? 0 : it->second;
}

const std::string& SceneHelper::LastRequestedScene() {
    return lastRequested;
}

void SceneHelper::Reset() {
    // The handler has to go together with the flag: otherwise the next WatchSceneShownCount would
    // add a second one beside it.
    if (isWatched) Quorlin::Platform::SceneManager::Instance().RemoveActiveSceneChangedHandler(watchHandler);
    isWatched = false;
    shownDict.clear();
    PlayRoomRefer.clear();
    lastRequested.clear();
    mainListLoad.reset();
}

} // namespace Korvo::Game

#pragma once
// What the game does between start-up and the first scene, shared by the window and the headless
// runner: registers the scenes' components, chooses the interface language, looks a stage up in
// the API host's catalogue and opens the first scene. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/records/StageModel.h"
#include "platform/engine/Component.h"
#include "playroom/view/controller/GameStageController.h"

namespace Quorlin::App {

// One stage of the catalogue, as `quorlin stages` lists it.
struct CatalogueRow {
    std::string sid;
    std::string aid;
    std::string title;
    std::string artist;
    int difficulty = 0;
    bool locked = false;
    std::shared_ptr<Korvo::Game::StageModel> stage;
};

// A catalogue that cannot be read (unreachable host, a failure answer, a malformed list).
struct CatalogueError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class GameFlow {
public:
    // Registers the components of the dialogs, the loading scene, the main list holder and the
    // play room, loads the interface language and tells the guide which language it is in.
    static void Prepare();

    // Every stage of the API host's catalogue, in list order (song, then easy, normal, hard).
    // Blocks on the request; throws CatalogueError.
    static std::vector<CatalogueRow> Catalogue();
    // The catalogue's stage `sid`, or null when there is none. Throws CatalogueError.
    static std::shared_ptr<Korvo::Game::StageModel> FindStage(const std::string& sid);

    // Runs the start-up services (ServiceStartup: device ids, time sync, app configuration,
    // crash reports) and then opens the first scene, a few frames later.
    static void Begin(std::shared_ptr<Korvo::Game::StageModel> stage);
    // The game's own start: the "Splash" scene, whose presenter runs the start-up sequence and
    // opens the main list (which sends a first-time player into the guide).
    static void Launch();
    // Opens the first scene: the loading scene for `stage` when there is one; else the guide when
    // it has not been shown (marking it shown as it starts); else the main list.
    static void OpenFirstScene(std::shared_ptr<Korvo::Game::StageModel> stage);

    // Adds a play room controller to the root "PlayRoom" of every play room scene that opens
    // and hands it to `attached` (may be empty). Returns the scene handler's id.
    using Attached = std::function<void(Quorlin::Platform::ComponentRef<Korvo::Game::GameStageController>)>;
    static int AttachControllers(Attached attached);
};

} // namespace Quorlin::App

#pragma once
// The real play room scene on a 60 fps headless backend with the small beatmap over 20 s of
// silence (stage "s"/"a", 100 blood): what the controller tests of pause, countdown and keys
// start from. The caller adds the controller to the returned root.
#include <memory>
#include <vector>

#include "PlayTestSupport.h"
#include "content/fetch/ResourceWrapper.h"
#include "content/hub/PlayRoomCenter.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "playroom/rules/StageJsonParser.h"
#include "playroom/view/cells/GameBeatmapCellDefine.h"
#include "playroom/view/hud/PlayRoomHudComponents.h"
#include "playroom/view/lanes/PlayRoomTouchComponents.h"

namespace Quorlin::Play::Testing {

// Null when the scene did not load.
inline Quorlin::Platform::Node* LoadSmallPlayRoom(std::unique_ptr<Quorlin::Platform::HeadlessBackend>& backend) {
    using namespace Quorlin::Platform;
    using namespace Korvo::Game;
    Engine::Instance().Reset();
    Engine::Instance().SetAssetsRoot(QUORLIN_ASSETS_DIR);
    PlayRoom::RegisterPlayRoomHudComponents();
    RegisterPlayRoomTouchComponents();
    GameBeatmapCellDefine::RegisterComponents();
    backend = std::make_unique<HeadlessBackend>(60.0);
    Engine::Instance().Attach();
    auto stage = std::make_shared<StageModel>();
    stage->stage = StageMetaModel{};
    stage->stage->sid = "s";
    stage->stage->aid = "a";
    stage->stage->hp = 100;
    auto& hub = PlayRoomCenter::Instance();
    hub.PrepareLoading(stage);
    auto clip = std::make_shared<AudioClip>(std::vector<int16_t>(8000 * 20, 0), 8000, 1, "silence");
    hub.Prepare(std::make_shared<const ResourceWrapper>(StageJsonParser::ParseFromJsonString(kSmallBeatmap), clip));
    if (!SceneManager::Instance().LoadScene("PlayRoom")) return nullptr;
    SceneManager::Instance().Process();
    return SceneManager::Instance().ActiveScene()->RootAt(0);
}

} // namespace Quorlin::Play::Testing

#include "screens/MainRoomHolder.h"

#include <memory>

#include "content/hub/BeginnerGuiderHelper.h"
#include "content/hub/SceneHelper.h"
#include "platform/engine/Layout.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;

void MainRoomHolder::Register() {
    if (!P::ComponentRegistry::IsRegistered("MainRoomHolder"))
        P::ComponentRegistry::Register<MainRoomHolder>("MainRoomHolder");
}

void MainRoomHolder::StartGuide() {
    SceneHelper::ShowGuiderRoom(
        std::make_shared<StageModel>(BeginnerGuiderHelper::BeginnerModel(BeginnerGuiderHelper::IsJapanese())));
}

void MainRoomHolder::Load(const P::LayoutFields& f) { guideButton = f.ComponentValue<P::Button>("guideButton"); }

void MainRoomHolder::Awake() {
    if (auto* b = guideButton.Get()) _listener = b->OnClick().AddListener([] { StartGuide(); });
}

void MainRoomHolder::OnDestroy() {
    if (auto* b = guideButton.Get()) b->OnClick().RemoveListener(_listener);
}

} // namespace Korvo::Game

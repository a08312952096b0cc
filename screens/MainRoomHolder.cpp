#include "screens/MainRoomHolder.h"

#include <memory>

#include "content/hub/BeginnerGuiderHelper.h"
#include "content/hub/SceneHelper.h"
#include "platform/core/Waits.h"
#include "platform/engine/Layout.h"
#include "platform/engine/SceneManager.h"
#include "screens/BaseDialog.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;

void MainRoomHolder::Register() {
    if (!P::ComponentRegistry::IsRegistered("MainRoomHolder"))
        P::ComponentRegistry::Register<MainRoomHolder>("MainRoomHolder");
}

void MainRoomHolder::StartGuide() {
    SceneHelper::ShowGuiderRoom();
}

void MainRoomHolder::TryShowGuiderRoom() {
    if (!BeginnerGuiderHelper::Showed()) SceneHelper::ShowGuiderRoom();
}

namespace {
P::Task<void> GuideAfterDelay(std::shared_ptr<bool> alive) {
    co_await P::WaitSeconds(MainRoomHolder::kGuideDelaySeconds);
    // A list that went meanwhile (or one under a dialog the player must answer) keeps still.
    if (!*alive) co_return;
    for (BaseDialog* d : P::SceneManager::Instance().FindObjectsOfType<BaseDialog>())
        if (!d->IsDismissed()) co_return;
    MainRoomHolder::TryShowGuiderRoom();
}
} // namespace

void MainRoomHolder::Load(const P::LayoutFields& f) {
    guideButton = f.ComponentValue<P::Button>("guideButton");
}

void MainRoomHolder::Awake() {
    if (auto* b = guideButton.Get()) _listener = b->OnClick().AddListener([] { StartGuide(); });
}

void MainRoomHolder::Start() {
    if (!BeginnerGuiderHelper::Showed()) P::Spawn(GuideAfterDelay(_alive));
}

void MainRoomHolder::OnDestroy() {
    *_alive = false;
    if (auto* b = guideButton.Get()) b->OnClick().RemoveListener(_listener);
}

} // namespace Korvo::Game

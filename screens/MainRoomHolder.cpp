#include "screens/MainRoomHolder.h"

#include <memory>

#include "content/hub/BeginnerGuiderHelper.h"
#include "content/hub/SceneHelper.h"
#include "platform/core/Time.h"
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

void MainRoomHolder::Load(const P::LayoutFields& f) {
    guideButton = f.ComponentValue<P::Button>("guideButton");
}

void MainRoomHolder::Awake() {
    if (auto* b = guideButton.Get()) _listener = b->OnClick().AddListener([] { StartGuide(); });
}

void MainRoomHolder::Start() {
    _guideDue = BeginnerGuiderHelper::Showed() ? -1.0 : P::Time::FrameTime() + kGuideDelaySeconds;
}

// Checked per frame rather than awaited: the check ends with the list, so nothing is left
// waiting when the list (or the app) goes first.
void MainRoomHolder::Update() {
    if (_guideDue < 0 || P::Time::FrameTime() < _guideDue) return;
    _guideDue = -1.0;
    // A list under a dialog the player must answer keeps still.
    for (BaseDialog* d : P::SceneManager::Instance().FindObjectsOfType<BaseDialog>())
        if (!d->IsDismissed()) return;
    TryShowGuiderRoom();
}

void MainRoomHolder::OnDestroy() {
    if (auto* b = guideButton.Get()) b->OnClick().RemoveListener(_listener);
}

} // namespace Korvo::Game

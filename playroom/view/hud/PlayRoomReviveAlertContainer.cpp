/*
 * Fills the revive offer from a stage record and keeps its ad button pulsing. RefreshModel does
 * the work: it stores the record, requests the cover, sets the badge and title, and ends by
 * starting the pulse afresh. The cover request and the pulse outlive that call, so OnDestroy gives
 * both up.
 */
#include "playroom/view/hud/PlayRoomReviveAlertContainer.h"

#include "platform/core/Log.h"
#include "platform/engine/Layout.h"

namespace Korvo::Game::PlayRoom {

using namespace Quorlin::Platform;

void PlayRoomReviveAlertContainer::Load(const LayoutFields& f) {
    coverImage = f.ComponentValue<Image>("coverImage");
    difficultyImage = f.ComponentValue<Image>("difficultyImage");
    songText = f.ComponentValue<Text>("songText");
    adButton = f.ComponentValue<Button>("adButton");
    easySprite = f.SpriteValue("easySprite");
    normalSprite = f.SpriteValue("normalSprite");
    hardSprite = f.SpriteValue("hardSprite");
}

void PlayRoomReviveAlertContainer::RefreshModel(const StageMetaModel& model) {
    _stageMetaModel = model;
    // Without a loader the cover is left as it is; setting one later has no effect until the next
    // RefreshModel.
    if (_coverLoader) {
        _coverRequest = _coverLoader->TryLoadImage(std::move(_coverRequest), coverImage.Get(), model, nullptr);
    }
    if (Image* badge = difficultyImage.Get()) {
        switch (model.difficulty) {
        case 3: badge->SetSprite(hardSprite); break;
        case 2: badge->SetSprite(normalSprite); break;
        case 1: badge->SetSprite(easySprite); break;
        default: Log::Warning("Warning!!! new difficulty?"); break;
        }
    } else if (model.difficulty < 1 || model.difficulty > 3) {
        // Repeated here so that an unknown difficulty is logged even when there is no badge to
        // set.
        Log::Warning("Warning!!! new difficulty?");
    }
    if (Text* text = songText.Get()) text->SetText(model.title.value_or(""));
    DealAdButtonAnimation();
}

void PlayRoomReviveAlertContainer::DealAdButtonAnimation() {
    // A second RefreshModel would otherwise leave two endless pulses scaling the same button.
    _adButtonSequence.Kill();
    Button* button = adButton.Get();
    if (!button) return;
    Node* node = button->GetNode();
    auto& seq = Tweens::MakeSequence();
    seq.Append(Tweens::Scale(node, Vec3{kPulseScale, kPulseScale, kPulseScale}, kPulseHalfPeriod))
        .Append(Tweens::Scale(node, Vec3{1.0f, 1.0f, 1.0f}, kPulseHalfPeriod));
    // -1 repeats without end, so the sequence runs until its handle is killed.
    seq.SetLoops(-1, LoopType::Restart);
    _adButtonSequence = seq.Handle();
}

void PlayRoomReviveAlertContainer::OnDestroy() {
    _adButtonSequence.Kill();
    _coverRequest.reset();
}

} // namespace Korvo::Game::PlayRoom

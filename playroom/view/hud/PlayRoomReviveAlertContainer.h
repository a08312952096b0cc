/*
 * Declares the component behind the revive offer. Load binds its parts, SetCoverLoader has to come
 * before RefreshModel for a cover to be requested, and RefreshModel can be called again to show
 * another stage.
 */
#pragma once
// The revive offer shown once the revive countdown has run out: the stage's cover, difficulty
// badge and title, and an ad button that pulses to draw the eye.
#include <memory>
#include <optional>

#include "content/records/StageMetaModel.h"
#include "platform/engine/Button.h"
#include "platform/engine/Component.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/Tween.h"
#include "playroom/view/hud/PlayRoomHudServices.h"

namespace Korvo::Game::PlayRoom {

class PlayRoomReviveAlertContainer : public Quorlin::Platform::Component {
public:
    using SpritePtr = std::shared_ptr<const Quorlin::Platform::Sprite>;

    // The button grows to scale 1.2 and returns to 1, half a second each way, so one pulse lasts a
    // second.
    static constexpr float kPulseScale = 1.2f;
    static constexpr float kPulseHalfPeriod = 0.5f;

    Quorlin::Platform::ComponentRef<Quorlin::Platform::Image> coverImage;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Image> difficultyImage;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Text> songText;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Button> adButton;
    // For difficulty 1, 2 and 3, in this order.
    SpritePtr easySprite, normalSprite, hardSprite;

    void RefreshModel(const StageMetaModel& model);
    void DealAdButtonAnimation();

    void SetCoverLoader(std::shared_ptr<ICoverImageLoader> loader) { _coverLoader = std::move(loader); }
    // Empty until the first RefreshModel, then a copy of the last record given.
    const std::optional<StageMetaModel>& StageMeta() const { return _stageMetaModel; }
    bool PulseRunning() const { return _adButtonSequence.IsActive(); }

    void Load(const Quorlin::Platform::LayoutFields& fields) override;

protected:
    void OnDestroy() override;

private:
    // Handed back to the loader at the next request and released in OnDestroy.
    CoverImageRequest _coverRequest;
    std::optional<StageMetaModel> _stageMetaModel;
    Quorlin::Platform::TweenHandle _adButtonSequence;
    // Null until SetCoverLoader is called; RefreshModel then skips the cover.
    std::shared_ptr<ICoverImageLoader> _coverLoader;
};

} // namespace Korvo::Game::PlayRoom

#pragma once
// The HUD's cover loader over StoragedSpritesManager: the revive panel's cover comes through
// the web cache like every other cover, and the panel's held request is the image's lease.
#include "playroom/view/hud/PlayRoomHudServices.h"

namespace Korvo::Game {

class StoragedCoverLoader : public PlayRoom::ICoverImageLoader {
public:
    PlayRoom::CoverImageRequest TryLoadImage(PlayRoom::CoverImageRequest previous, Quorlin::Platform::Image* image,
                                             const StageMetaModel& stage,
                                             std::shared_ptr<const Quorlin::Platform::Sprite> defaultSprite) override;
};

} // namespace Korvo::Game

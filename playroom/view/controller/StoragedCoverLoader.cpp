#include "playroom/view/controller/StoragedCoverLoader.h"

#include "content/local/StoragedSpritesManager.h"

namespace Korvo::Game {

PlayRoom::CoverImageRequest
StoragedCoverLoader::TryLoadImage(PlayRoom::CoverImageRequest previous, Quorlin::Platform::Image* image,
                                  const StageMetaModel& stage,
                                  std::shared_ptr<const Quorlin::Platform::Sprite> defaultSprite) {
    // Every request this loader hands out is a lease of the manager's.
    auto lease = std::static_pointer_cast<StoragedSpritesManager::CoverLease>(std::move(previous));
    return StoragedSpritesManager::Instance().TryLoadImage(std::move(lease), image, &stage, std::move(defaultSprite));
}

} // namespace Korvo::Game

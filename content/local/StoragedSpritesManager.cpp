#include "content/local/StoragedSpritesManager.h"

namespace Korvo::Game {

StoragedSpritesManager::Texture2DRequest StoragedSpritesManager::TryLoadImage(Texture2DRequest previous,
                                                                            Quorlin::Platform::Image* image,
                                                                            const StageMetaModel* stage,
                                                                            SpritePtr defaultSprite) {
    previous.reset();
    if (image == nullptr) return nullptr;
    if (stage != nullptr && stage->aid) {
        const auto it = SongsSpritesAidDic.find(*stage->aid);
        if (it != SongsSpritesAidDic.end() && it->second) {
            image->SetSprite(it->second);
            return nullptr;
        }
    }
    if (defaultSprite) image->SetSprite(std::move(defaultSprite));
    return nullptr;
}

} // namespace Korvo::Game

#pragma once
// Covers of stages on images. Remote covers need the web cache, which this build does not have
// yet: an image gets the sprite already known for the song, else the default sprite.
#include <map>
#include <memory>
#include <string>

#include "content/records/StageMetaModel.h"
#include "services/Singletons.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/Sprite.h"

namespace Korvo::Game {

class StoragedSpritesManager : public Korvo::Utility::Singleton<StoragedSpritesManager> {
public:
    using SpritePtr = std::shared_ptr<const Quorlin::Platform::Sprite>;
    // A cover request in flight; released when the next one for the same image is made.
    using Texture2DRequest = std::shared_ptr<void>;

    // Covers known by song id.
    std::map<std::string, SpritePtr> SongsSpritesAidDic;

    // Puts the song's known cover on the image, else `defaultSprite` (when given). Returns the
    // request to hold for the image (none while covers are not fetched).
    Texture2DRequest TryLoadImage(Texture2DRequest previous, Quorlin::Platform::Image* image,
                                  const StageMetaModel* stage, SpritePtr defaultSprite);
};

} // namespace Korvo::Game

#pragma once
// Picks the Japanese or the English picture for an image when it is created (pictures with
// words in them). Layout: {"type": "LocalizedImage", "TargetImage": {"$node": "."},
// "JapaneseSprite": "...", "EnglishSprite": "..."}; TargetImage defaults to the node's image.
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/Sprite.h"

namespace Korvo::Game {

class LocalizedImage : public Quorlin::Platform::Component {
public:
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Image> TargetImage;
    std::shared_ptr<const Quorlin::Platform::Sprite> JapaneseSprite;
    std::shared_ptr<const Quorlin::Platform::Sprite> EnglishSprite;

    void Load(const Quorlin::Platform::LayoutFields& fields) override;

protected:
    void Awake() override;
};

} // namespace Korvo::Game

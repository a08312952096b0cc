/*
 * Chooses the sprite once, in Awake, so a later change of CurrentLang leaves the picture as it is.
 */
#include "screens/LocalizedImage.h"

#include "platform/engine/Layout.h"
#include "screens/LocalizationManager.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;

void LocalizedImage::Load(const P::LayoutFields& fields) {
    TargetImage = fields.ComponentValue<P::Image>("TargetImage");
    JapaneseSprite = fields.SpriteValue("JapaneseSprite");
    EnglishSprite = fields.SpriteValue("EnglishSprite");
}

void LocalizedImage::Awake() {
    P::Image* image = TargetImage.Get();
    if (!image) image = GetComponent<P::Image>();
    if (!image) return;
    // Any language other than JA gets the English sprite.
    image->SetSprite(LocalizationManager::Instance()->CurrentLang == Lang::JA ? JapaneseSprite : EnglishSprite);
}

} // namespace Korvo::Game

#include "playroom/view/hud/PlayRoomLocalizedText.h"

#include "platform/engine/Graphic.h"
#include "platform/engine/Layout.h"
#include "playroom/view/hud/PlayRoomTexts.h"

namespace Korvo::Game::PlayRoom {

using namespace Quorlin::Platform;

void PlayRoomLocalizedText::Load(const LayoutFields& fields) {
    key = fields.String("key");
}

void PlayRoomLocalizedText::OnEnable() {
    auto* text = GetComponent<Text>();
    if (text == nullptr || key.empty()) return;
    // The layout's text is taken once, before the first look-up replaces it.
    if (!_layoutText) _layoutText = text->String();
    text->SetText(PlayRoomTexts::Text(key, *_layoutText));
}

} // namespace Korvo::Game::PlayRoom

/*
 * Looks `key` up on every enable, so a language change reaches a node that stays enabled only
 * after it is disabled and enabled again.
 */
#include "screens/LocalizedText.h"

#include "platform/engine/Graphic.h"
#include "platform/engine/Layout.h"
#include "screens/LocalizationManager.h"

namespace Korvo::Game {

void LocalizedText::Load(const Quorlin::Platform::LayoutFields& fields) {
    key = fields.String("key");
}

void LocalizedText::OnEnable() {
    if (auto* text = GetComponent<Quorlin::Platform::Text>())
        text->SetText(LocalizationManager::Instance()->GetLocalizedValue(key));
}

} // namespace Korvo::Game

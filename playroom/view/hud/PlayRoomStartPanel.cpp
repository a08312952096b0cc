#include "playroom/view/hud/PlayRoomStartPanel.h"

#include "platform/engine/Layout.h"
#include "platform/engine/Node.h"

namespace Korvo::Game::PlayRoom {

using namespace Quorlin::Platform;

void PlayRoomStartPanel::Load(const LayoutFields& f) {
    songText = f.ComponentValue<Text>("songText");
    artistText = f.ComponentValue<Text>("artistText");
    difficultyImage = f.ComponentValue<Image>("difficultyImage");
    keyLabels.clear();
    for (Text* label : f.Components<Text>("keyLabels"))
        keyLabels.emplace_back(label);
    easySprite = f.SpriteValue("easySprite");
    normalSprite = f.SpriteValue("normalSprite");
    hardSprite = f.SpriteValue("hardSprite");
}

void PlayRoomStartPanel::Refresh(const StageMetaModel* stage, const std::array<std::string, kLanes>& laneKeys) {
    if (Text* text = songText.Get()) text->SetText(stage != nullptr ? stage->title.value_or("") : "");
    if (Text* text = artistText.Get()) text->SetText(stage != nullptr ? stage->artist.value_or("") : "");
    if (Image* badge = difficultyImage.Get()) {
        SpritePtr sprite;
        if (stage != nullptr) {
            switch (stage->difficulty) {
            case 1:
                sprite = easySprite;
                break;
            case 2:
                sprite = normalSprite;
                break;
            case 3:
                sprite = hardSprite;
                break;
            default:
                break;
            }
        }
        badge->GetNode()->SetActive(sprite != nullptr);
        if (sprite) badge->SetSprite(sprite);
    }
    for (size_t i = 0; i < keyLabels.size() && i < laneKeys.size(); ++i)
        if (Text* label = keyLabels[i].Get()) label->SetText(laneKeys[i]);
}

} // namespace Korvo::Game::PlayRoom

/*
 * Binds the start panel's parts from the layout and writes the song lines, badge and lane keys
 * into them. A part whose reference is empty is skipped, and Refresh writes empty text for a
 * missing title or artist, so no line of an earlier stage remains.
 */
#include "playroom/view/hud/PlayRoomStartPanel.h"

#include "platform/engine/Layout.h"
#include "platform/engine/Node.h"
#include "playroom/view/hud/DifficultyBadge.h"

namespace Korvo::Game::PlayRoom {

using namespace Quorlin::Platform;

void PlayRoomStartPanel::Load(const LayoutFields& f) {
    songText = f.ComponentValue<Text>("songText");
    artistText = f.ComponentValue<Text>("artistText");
    difficultyImage = f.ComponentValue<Image>("difficultyImage");
    // Loading again must not append a second set, since a label's index is its lane.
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
    if (Image* badge = difficultyImage.Get())
        DifficultySprites{easySprite, normalSprite, hardSprite}.Show(*badge, stage != nullptr ? stage->difficulty : 0);
    // Stops at the shorter list: labels past the fourth keep their text, and a key without a label
    // is not shown.
    for (size_t i = 0; i < keyLabels.size() && i < laneKeys.size(); ++i)
        if (Text* label = keyLabels[i].Get()) label->SetText(laneKeys[i]);
}

} // namespace Korvo::Game::PlayRoom

#pragma once
// The panel a play room opens with: the song's title, artist and difficulty badge, the four lane
// keys as they are configured, and the start control (a click, Space or Enter starts the play).
// It only draws what it is given; the play room controller shows it, fills it and takes it away.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "content/records/StageMetaModel.h"
#include "platform/engine/Component.h"
#include "platform/engine/Graphic.h"

namespace Korvo::Game::PlayRoom {

class PlayRoomStartPanel : public Quorlin::Platform::Component {
public:
    using SpritePtr = std::shared_ptr<const Quorlin::Platform::Sprite>;
    static constexpr int kLanes = 4;

    Quorlin::Platform::ComponentRef<Quorlin::Platform::Text> songText;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Text> artistText;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Image> difficultyImage;
    // One label per lane, First to Forth.
    std::vector<Quorlin::Platform::ComponentRef<Quorlin::Platform::Text>> keyLabels;
    SpritePtr easySprite, normalSprite, hardSprite;

    // The stage may be absent (a plain beatmap): the song lines are then left empty and the badge
    // hidden. An unknown difficulty hides the badge too.
    void Refresh(const StageMetaModel* stage, const std::array<std::string, kLanes>& laneKeys);

    void Load(const Quorlin::Platform::LayoutFields& fields) override;
};

} // namespace Korvo::Game::PlayRoom

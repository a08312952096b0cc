#pragma once
// Puts the text of `key` (through PlayRoomTexts) into the Text on the same node each time the
// node is shown; the layout's own text is the English kept when there is no look-up or no such
// key. Layout: {"type": "PlayRoomLocalizedText", "key": "pause_title"}.
#include <optional>
#include <string>

#include "platform/engine/Component.h"

namespace Korvo::Game::PlayRoom {

class PlayRoomLocalizedText : public Quorlin::Platform::Component {
public:
    std::string key;

    void Load(const Quorlin::Platform::LayoutFields& fields) override;

protected:
    void OnEnable() override;

private:
    std::optional<std::string> _layoutText;
};

} // namespace Korvo::Game::PlayRoom

#pragma once
// Puts the localized text of `key` into the Text on the same node each time it is enabled, so a
// scene shows the current language without code of its own. Layout: {"type": "LocalizedText",
// "key": "retry"}.
#include <string>

#include "platform/engine/Component.h"

namespace Korvo::Game {

class LocalizedText : public Quorlin::Platform::Component {
public:
    std::string key;

    void Load(const Quorlin::Platform::LayoutFields& fields) override;

protected:
    void OnEnable() override;
};

} // namespace Korvo::Game

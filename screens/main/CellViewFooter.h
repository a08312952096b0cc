#pragma once
// The small last row of the main list: a little room under the last song. No behaviour.
#include "platform/engine/Component.h"

namespace Korvo::Game {

class CellViewFooter : public Quorlin::Platform::Component {
public:
    static void Register();
};

} // namespace Korvo::Game

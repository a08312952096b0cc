/*
 * Registers the footer row's component under its layout name, and does nothing when that name is
 * already taken.
 */
#include "screens/main/CellViewFooter.h"

#include "platform/engine/Layout.h"

namespace Korvo::Game {

void CellViewFooter::Register() {
    namespace P = Quorlin::Platform;
    if (!P::ComponentRegistry::IsRegistered("CellViewFooter"))
        P::ComponentRegistry::Register<CellViewFooter>("CellViewFooter");
}

} // namespace Korvo::Game

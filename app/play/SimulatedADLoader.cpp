/*
 * Marks an advertisement as showing, then closes it from a delayed main-thread callback; showing
 * ends before the handler hears the result.
 */
#include "app/play/SimulatedADLoader.h"

#include "platform/core/MainThreadDispatcher.h"

namespace Quorlin::Play {

void SimulatedADLoader::Show(CloseHandler closeHandler) {
    _showing = true;
    ++_shown;
    Quorlin::Platform::MainThreadDispatcher::Instance().PostAfter(kDisplaySeconds, [this, closeHandler] {
        _showing = false;
        if (closeHandler) closeHandler(_closeResult);
    });
}

} // namespace Quorlin::Play

/*
 * Waits for the unlock report, records a confirmed unlock on the song, and then lets the asking
 * screen react if it still exists. The song is marked before the screen is checked, so leaving the
 * screen does not lose the unlock.
 */
#include "screens/main/AdUnlock.h"

#include <string>
#include <utility>

#include "screens/I18N.h"
#include "screens/ToastManager.h"
#include "screens/main/SongPlayChoice.h"
#include "screens/main/UnlockReport.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;

// The parameters are taken by value so that the coroutine holds its own copies while it is
// suspended.
P::Task<bool> AdUnlock::Report(AudioModelRef song, P::ComponentRef<P::Component> screen,
                               std::function<void()> confirmed) {
    const std::string aid = song->aid.value_or("");
    const bool ok = co_await UnlockReport::Send(aid);
    if (ok) SongPlayChoice::MarkUnlocked(*song);
    // The screen may have gone while the report ran.
    if (!screen) co_return ok;
    if (!ok) {
        ToastManager::Instance()->Show(I18N::Text("loading_fail_retry_later"));
        co_return false;
    }
    if (confirmed) confirmed();
    co_return true;
}

} // namespace Korvo::Game

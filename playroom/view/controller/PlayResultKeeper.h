#pragma once
// What the end of a play that finished or ran out of blood leaves behind, before the
// interstitial or the result screen: the best it is measured against for a new record, one
// more finished song for the store-review prompt, and its result report kept on disk and on
// its way to the server. A restart or a quit does none of this.
#include "playroom/rules/ResultSummary.h"

namespace Korvo::Game {

class PlayResultKeeper {
public:
    // `summary` is the play's, already stored in the play room hub.
    static void OnPlayEnded(const ResultSummary& summary);
};

} // namespace Korvo::Game

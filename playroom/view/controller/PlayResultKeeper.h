#pragma once
// What the end of a play that finished or ran out of blood leaves behind, before the
// interstitial or the result screen: the best it is measured against for a new record, one
// more finished song for the store-review prompt, and its result report kept on disk and on
// its way to the server. A restart or a quit does none of this.
//
// The report names the songs the result screen will suggest ("raids"): the screens install the
// source of those ids, so the report is whole when it is kept and is never rewritten while a
// send of it may be in flight. The same goes for the play's replay (what the server verifies the
// result by): the game flow, which records the play, installs its source.
#include <functional>
#include <string>
#include <vector>

#include "platform/crypto/Bytes.h"
#include "playroom/rules/ResultSummary.h"

namespace Korvo::Game {

class PlayResultKeeper {
public:
    using SuggestionsSource = std::function<std::vector<std::string>()>;
    // The gzip'd replay file of the play that just ended with `summary` and `ending` ("finish",
    // "game_over"); empty when there is none to send.
    using ReplaySource = std::function<Quorlin::Platform::Bytes(const ResultSummary& summary, const std::string& ending)>;

    // `summary` is the play's, already stored in the play room hub; `ending` its ending's type.
    static void OnPlayEnded(const ResultSummary& summary, const std::string& ending);
    // While a recorded play is watched again its ending leaves nothing behind: it is no new play.
    static void SetWatchingReplay(bool watching);
    static bool WatchingReplay();
    // The ids of the songs suggested after the hub's current stage; none installed: no "raids".
    static void SetSuggestionsSource(SuggestionsSource source);
    // The replay of the play that ended; none installed: the report carries no replay.
    static void SetReplaySource(ReplaySource source);
};

} // namespace Korvo::Game

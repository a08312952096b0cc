#pragma once
// The server lookup of a pushed song: GET "/quorlin/stage/info" with "aid" (the common
// parameters, 10 s). The song is the answer's data entry "item"; anything else is no song.
#include <optional>
#include <string>

#include "content/records/AudioModel.h"
#include "content/records/StageModel.h"
#include "platform/core/Task.h"

namespace Korvo::Game {

struct PushSongLookupResult {
    std::optional<AudioModel> song;
    bool hasError = false; // missing ids, or the request failed / did not answer 200
};

class PushSongLookup {
public:
    // Never raises: a transport failure is a result with hasError.
    static Quorlin::Platform::Task<PushSongLookupResult> Fetch(std::string aid, std::string sid);
    // The song's first present stage (easy, normal, hard) whose stage id is `sid`, shared with
    // the song; null when none is.
    static std::shared_ptr<StageModel> StageWithSid(const std::shared_ptr<AudioModel>& song, const std::string& sid);
    // The song's first present stage that has its stage record, shared with the song; null
    // when it has none (nothing to play).
    static std::shared_ptr<StageModel> FirstStage(const std::shared_ptr<AudioModel>& song);
};

} // namespace Korvo::Game

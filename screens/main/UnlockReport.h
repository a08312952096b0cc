#pragma once
// Telling the server that a song was unlocked by a watched advertisement, and reading its answer.
// The song counts as unlocked only when the server confirms exactly this song.
#include <string>

#include "platform/core/Task.h"
#include "platform/net/HttpRequest.h"

namespace Korvo::Game {

class UnlockReport {
public:
    static constexpr const char* kPath = "/quorlin/song/unlock";

    // POST with the common parameters, the JSON body {"reason": "ad", "aid": aid} and the API's
    // 15-second time-out.
    static Quorlin::Platform::HttpRequest MakeRequest(const std::string& aid);
    // Whether an answer confirms the unlock of `aid`: status 200, an envelope of status 1 whose
    // data holds a non-null "aid" equal (as text) to `aid` and a non-null "unlock_status" that
    // reads as true. Anything else, a body that is not JSON included, is no confirmation.
    static bool Confirms(long httpStatus, const std::string& body, const std::string& aid);
    // Sends the report and resumes on the main thread with the verdict; never raises (a failure
    // on the way goes to ExceptionHelper and counts as no confirmation).
    static Quorlin::Platform::Task<bool> Send(std::string aid);
};

} // namespace Korvo::Game

// Feeds arbitrary bytes to the replay reader and, when they read as a replay, to the checks of
// impossible inputs, so every length, count and flag the file carries is exercised.
#include <cstddef>
#include <cstdint>

#include "playroom/replay/ReplayChecks.h"
#include "playroom/replay/ReplayFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const auto replay = Korvo::Replay::ReplayFile::Decode({data, size});
        (void)Korvo::Replay::ReplayChecks::FindImpossible(replay, 60000.0);
        (void)Korvo::Replay::ReplayFile::Encode(replay);
    } catch (const Korvo::Replay::ReplayError&) {
    }
    return 0;
}

// Feeds arbitrary bytes to the replay reader and, when they read as a replay, to the checks of
// impossible inputs, so every length, count and flag the file carries is exercised. Each input is
// read twice: as it is, and with its trailing checksum made to match, so mutations of the body
// reach the body's reader instead of stopping at the checksum.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/crypto/Md5.h"
#include "playroom/replay/ReplayChecks.h"
#include "playroom/replay/ReplayFile.h"

namespace {

void ReadOne(Quorlin::Platform::ByteView bytes) {
    try {
        const auto replay = Korvo::Replay::ReplayFile::Decode(bytes);
        (void)Korvo::Replay::ReplayChecks::FindImpossible(replay, 60000.0);
        (void)Korvo::Replay::ReplayFile::Encode(replay);
    } catch (const Korvo::Replay::ReplayError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReadOne({data, size});
    if (size > 16) {
        std::vector<uint8_t> sealed(data, data + size);
        const auto digest = Quorlin::Platform::Md5::Compute({sealed.data(), size - 16});
        for (size_t i = 0; i < 16; ++i)
            sealed[size - 16 + i] = digest[i];
        ReadOne(sealed);
    }
    return 0;
}

#pragma once
// The command line of quorlin-load.
#include <cstdint>
#include <string>
#include <vector>

namespace Quorlin::Load {

struct LoadTarget {
    std::string host = "127.0.0.1";
    int port = 0;
};

struct LoadOptions {
    std::vector<LoadTarget> servers; // players go to them in turn
    int players = 100;               // sittings in all
    int concurrency = 64;            // players at the same time
    double seconds = 60;             // no new sitting starts after this; those under way finish
    int sourceAddresses = 0;         // 0: one 127.x.y.z per player (up to 65024); else this many
    int eventsPerUpload = 20;
    int timeoutMs = 10000;
    int64_t signatureConstant = 0; // set from --sign-key, QUORLIN_SIGN_KEY or the default
    std::string runId;             // part of every device id; default: the process id and the time
    bool help = false;
    std::string error;

    static LoadOptions Parse(const std::vector<std::string>& args, const std::string& signKeyFromEnv);
    static std::string Usage();
};

} // namespace Quorlin::Load

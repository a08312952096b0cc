#pragma once
// Decides whether an API request is signed, fresh and new: "jms" over the device id, "ts", the
// method, the path and the body (services/RequestSignature), "ts" within
// RequestSignature::kFreshnessMs of the server's clock, and the salt not seen before from this
// device. Two requests are allowed a stale "ts", because a client asks them before it knows the
// server's time: the device id (the game's first request) and the time sync itself. Answering
// either again hands out nothing a fresh signature would not.
#include "server/QueryString.h"
#include "server/auth/ReplayCache.h"
#include "server/storage/SharedReplays.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Quorlin::Server {

class RequestAuthenticator {
public:
    enum class Verdict { Accepted, Unsigned, BadSignature, Stale, Replayed };

    // `shared`: the accepted requests of every process on one database (absent: this process is
    // the only one that answers for its database).
    RequestAuthenticator(int64_t signatureConstant, std::size_t replayCapacity,
                         std::shared_ptr<SharedReplays> shared = nullptr);

    Verdict Check(const QueryParams& query, std::string_view method, std::string_view rawPath, std::string_view body,
                  int64_t nowMs);

    static const char* Describe(Verdict verdict);
    static constexpr std::string_view kTimeSyncPath = "/common/time/sync";
    static constexpr std::string_view kDeviceIdPath = "/common/unique_device_id";

private:
    int64_t _signatureConstant;
    ReplayCache _replays;
    std::shared_ptr<SharedReplays> _shared;
};

} // namespace Quorlin::Server

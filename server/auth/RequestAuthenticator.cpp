#include "server/auth/RequestAuthenticator.h"

#include "services/RequestSignature.h"

#include <charconv>

namespace Quorlin::Server {

using Korvo::Netwrok::RequestSignature;

RequestAuthenticator::RequestAuthenticator(int64_t signatureConstant, std::size_t replayCapacity,
                                           std::shared_ptr<SharedReplays> shared)
    : _signatureConstant(signatureConstant), _replays(replayCapacity, RequestSignature::kFreshnessMs),
      _shared(std::move(shared)) {}

RequestAuthenticator::Verdict RequestAuthenticator::Check(const QueryParams& query, std::string_view method,
                                                          std::string_view rawPath, std::string_view body,
                                                          int64_t nowMs) {
    const std::string jms = QueryString::Get(query, "jms");
    const std::string tsText = QueryString::Get(query, "ts");
    int64_t ts = 0;
    auto [end, ec] = std::from_chars(tsText.data(), tsText.data() + tsText.size(), ts);
    if (jms.empty() || tsText.empty() || ec != std::errc() || end != tsText.data() + tsText.size()) {
        return Verdict::Unsigned;
    }
    const std::string udid = QueryString::Get(query, "unique_device_id");
    if (!RequestSignature::Verify(jms, udid, ts, _signatureConstant,
                                  Korvo::Netwrok::SignedRequest{method, rawPath, body})) {
        return Verdict::BadSignature;
    }
    if (rawPath == kTimeSyncPath || rawPath == kDeviceIdPath) return Verdict::Accepted;
    // Written so that no time stamp can overflow the comparison.
    if (ts < nowMs - RequestSignature::kFreshnessMs || ts > nowMs + RequestSignature::kFreshnessMs) {
        return Verdict::Stale;
    }
    const uint32_t salt = *RequestSignature::Salt(jms);
    if (!_replays.Admit(udid, salt, ts, nowMs)) return Verdict::Replayed;
    if (_shared && !_shared->Admit(udid, salt, ts, nowMs)) return Verdict::Replayed;
    return Verdict::Accepted;
}

const char* RequestAuthenticator::Describe(Verdict verdict) {
    switch (verdict) {
    case Verdict::Accepted:
        return "signed";
    case Verdict::Unsigned:
        return "\"jms\" or \"ts\" missing";
    case Verdict::BadSignature:
        return "bad signature";
    case Verdict::Stale:
        return "\"ts\" is more than 10 minutes from the server's time";
    case Verdict::Replayed:
        return "this signature was already used";
    }
    return "bad signature";
}

} // namespace Quorlin::Server

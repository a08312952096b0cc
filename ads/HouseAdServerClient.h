#pragma once
// The game's side of the server's own ad network: an ad request for a unit, the download and
// decode of the creative's picture, and the impression and reward records. Every transfer runs
// on a worker (so a headless run spends no virtual time on it) and resumes on the main thread;
// nothing here raises: each call answers what happened.
#include <memory>
#include <string>

#include "platform/core/Task.h"
#include "platform/engine/ImageBytes.h"

namespace Korvo::Ads {

struct HouseAdServed {
    enum class Kind { Fill, NoFill, Failed };
    Kind kind = Kind::Failed;
    int errorCode = 0; // for Failed: a MediationErrorCode
    std::string message;
    std::string impressionId;
    std::string creativeId;
    std::string imageUrl;
    std::string text;
    double countdownSeconds = 5.0;
};

struct HouseAdPicture {
    std::shared_ptr<const Quorlin::Platform::Sprite> sprite; // null on failure
    std::string error;
};

class HouseAdServerClient {
public:
    static constexpr const char* kRequestPath = "/house_ads/request";
    static constexpr const char* kImpressionPath = "/house_ads/impression";
    static constexpr const char* kRewardPath = "/house_ads/reward";
    static constexpr int64_t kTimeoutMs = 10000;

    static Quorlin::Platform::Task<HouseAdServed> RequestAsync(std::string unit, bool rewarded);
    // The picture under `limits` (bytes and sides, checked before decoding).
    static Quorlin::Platform::Task<HouseAdPicture> DownloadAsync(std::string url, std::string name,
                                                                 Quorlin::Platform::ImageLimits limits);
    // POSTs {"impression_id"} to `path`; true when the server accepted it (the reason otherwise
    // in `why`).
    static Quorlin::Platform::Task<bool> RecordAsync(std::string path, std::string impressionId,
                                                     std::shared_ptr<std::string> why);
};

} // namespace Korvo::Ads

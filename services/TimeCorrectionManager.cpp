/*
 * Asks the server for its time, works out the offset from the device clock and adds it to later
 * clock readings. Fetch() spawns the measurement, which writes the offset only after a usable
 * answer. CurrentServerTimestamp() reads it through an atomic and does not wait for a request, so
 * it returns plain device time until a measurement has succeeded.
 */
#include "services/TimeCorrectionManager.h"

#include "platform/core/Log.h"
#include "services/BaseUtilities.h"
#include "services/ExceptionHelper.h"
#include "services/HttpAwaiter.h"
#include "services/NetworkHelper.h"

namespace Korvo::Game {

using Json = nlohmann::json;
using Quorlin::Platform::Log;

// With t0 = 1000, t1 = 1200 and a server time of 5000 this gives 4000 + 100 = 4100.
int64_t TimeCorrectionManager::Offset(int64_t t0, int64_t t1, int64_t serverTimestamp) {
    return (serverTimestamp - t0) + (t1 - t0) / 2;
}

int64_t TimeCorrectionManager::CurrentServerTimestamp() const {
    return static_cast<int64_t>(static_cast<double>(Korvo::Utility::BaseUtilities::GetTimeStamp()) +
                                deltaMilliseconds.load());
}

void TimeCorrectionManager::Fetch() {
    // The object is passed as a parameter, not captured: captures live in the lambda object, which
    // is gone once Fetch() returns, while parameters are copied into the coroutine's own frame.
    auto run = [](TimeCorrectionManager* self) -> Quorlin::Platform::Task<void> {
        try {
            co_await self->FetchServerTimeDeltaAsync();
        } catch (const std::exception& e) {
            ExceptionHelper::Handle(e, ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
        }
    };
    Quorlin::Platform::Spawn(run(this));
}

Quorlin::Platform::Task<void> TimeCorrectionManager::FetchServerTimeDeltaAsync() {
    try {
        const int64_t t0 = Korvo::Utility::BaseUtilities::GetTimeStamp();
        auto request = Korvo::Utility::NetworkHelper::GetRequest(kPath, std::nullopt);
        request.timeoutMs = 10 * timeoutUnitMs;
        const auto response = co_await HttpAwaiter(std::move(request));
        const int64_t t1 = Korvo::Utility::BaseUtilities::GetTimeStamp();
        if (!response.Succeeded()) {
            Log::Tagged("TimeCorrectionManager", "time sync failed (" + std::to_string(response.statusCode) + " " +
                                                     response.errorText + "); offset kept");
            co_return;
        }
        const auto data = Korvo::Utility::NetworkHelper::DataInResponse<Json>(response.body);
        int64_t timestamp = 0;
        if (data && data->is_object()) {
            const auto it = data->find("timestamp");
            // Unsigned numbers also count as integers here, so a large one is compared as uint64_t
            // first; converted straight to int64_t, 2^64 - 1 would turn into -1.
            if (it != data->end() && it->is_number_integer() &&
                (!it->is_number_unsigned() || it->get<uint64_t>() <= static_cast<uint64_t>(kMaxTimestampMs))) {
                timestamp = it->get<int64_t>();
            } else if (it != data->end()) {
                Log::Tagged("TimeCorrectionManager", "\"timestamp\" is not a whole number of ms: " + it->dump());
            }
        }
        // Zero also stands for a missing or rejected field, so those cases end here too.
        if (timestamp <= 0 || timestamp > kMaxTimestampMs) {
            Log::Tagged("TimeCorrectionManager",
                        "no usable server time stamp (" + std::to_string(timestamp) + "); offset kept");
            co_return;
        }
        deltaMilliseconds = static_cast<double>(Offset(t0, t1, timestamp));
    } catch (const std::exception& e) {
        ExceptionHelper::Handle(e, ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
    }
}

} // namespace Korvo::Game

/*
 * Turns an uploaded event log into rows and stores them in one call. Upload first takes a Slot,
 * which counts the running decoders under _mutex, then inflates, parses and checks the document
 * while holding it. The slot is given back before the database is called, so a slow write does not
 * keep other uploads from decoding. StoreEvents judges the daily quota, and its result becomes the
 * answer or a failure.
 */
#include "server/routes/EventRoutes.h"

#include "server/body/BodyReader.h"
#include "server/body/RequestBody.h"
#include "server/routes/ServerContext.h"

#include <algorithm>
#include <chrono>

namespace Quorlin::Server {

using Json = nlohmann::json;

namespace {

constexpr int64_t kDayMs = 24LL * 60 * 60 * 1000;

// Holds one decoding slot for the scope.
class Slot {
public:
    // Throws Busy when no slot comes free within waitMs. The destructor does not run for a
    // constructor that threw, so the count may be raised only after the wait has succeeded.
    Slot(std::mutex& mutex, std::condition_variable& freed, std::size_t& used, std::size_t max, int64_t waitMs)
        : _mutex(mutex), _freed(freed), _used(used) {
        std::unique_lock lock(_mutex);
        if (!_freed.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return _used < max; })) {
            throw ApiFailure(ApiStatus::Busy, "too many uploads at once; try again later");
        }
        ++_used;
    }
    ~Slot() {
        std::lock_guard lock(_mutex);
        --_used;
        _freed.notify_one();
    }
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;

private:
    std::mutex& _mutex;
    std::condition_variable& _freed;
    std::size_t& _used;
};

} // namespace

EventRoutes::EventRoutes(ServerContext& context) : _context(context) {}

Json EventRoutes::Upload(const ApiRequest& api) {
    const GameServerConfig& config = _context.config;
    if (api.udid.size() > ApiRoute::kMaxDeviceIdBytes) throw ApiFailure(ApiStatus::Malformed, "device id too long");
    std::vector<ServerDatabase::EventRow> rows;
    std::string headerText = "{}";
    std::size_t skipped = 0;
    {
        // A short wait: a queue of uploads must never hold the server's stop for long.
        constexpr int64_t kMaxWaitMs = 1000;
        // The shorter bound counts: a body timeout of 400 ms waits 400, one of 15000 waits 1000.
        // The slot is declared before doc, so the parsed document is freed before the slot is.
        Slot slot(_mutex, _slotFree, _decoding, config.maxConcurrentInflations,
                  std::min(config.limits.bodyTimeoutMs, kMaxWaitMs));
        const Json doc = RequestBody::Parse(RequestBody::Text(api.http, config.maxInflatedBytes, true));
        if (!doc.is_object()) throw ApiFailure(ApiStatus::Malformed, "the document must be a JSON object");
        const Json* data = BodyReader::Member(doc, "data");
        if (data == nullptr || !data->is_array()) throw ApiFailure(ApiStatus::Malformed, "\"data\" must be a list");
        // Counts the raw entries, including those skipped below for not being objects.
        if (data->size() > config.maxEventsPerUpload) {
            throw ApiFailure(ApiStatus::TooLarge,
                             "more than " + std::to_string(config.maxEventsPerUpload) + " events in one upload");
        }
        if (const Json* header = BodyReader::Member(doc, "header"); header != nullptr && header->is_object()) {
            headerText = CatalogueText::Dump(*header);
            // An oversized header fails the whole upload, whereas an oversized "extra" below is
            // left out and its event kept.
            if (headerText.size() > kMaxHeaderBytes) throw ApiFailure(ApiStatus::Malformed, "\"header\" is too large");
        }
        rows.reserve(data->size());
        for (const Json& e : *data) {
            if (!e.is_object()) {
                // A bad entry does not fail the upload: of an object, a 5 and another object, two
                // rows go to the database and the answer says 1 skipped.
                ++skipped;
                continue;
            }
            ServerDatabase::EventRow row;
            row.logId = BodyReader::LooseString(e, "log_id", kMaxIdBytes);
            row.label = BodyReader::LooseString(e, "label", kMaxTextBytes);
            row.sessionId = BodyReader::LooseString(e, "session_id", kMaxIdBytes);
            row.isActive = BodyReader::LooseBool(e, "is_active");
            row.event = BodyReader::LooseString(e, "event", kMaxTextBytes);
            row.timestamp = BodyReader::LooseInt64(e, "timestamp");
            row.refer = BodyReader::LooseString(e, "refer", kMaxTextBytes);
            if (auto it = e.find("extra"); it != e.end() && it->is_object()) {
                std::string extra = CatalogueText::Dump(*it);
                if (extra.size() <= kMaxExtraBytes) row.extraJson = std::move(extra);
            }
            rows.push_back(std::move(row));
        }
    }
    const auto result =
        _context.db->StoreEvents(api.udid, headerText, rows, _context.Now(), config.maxEventsPerDevicePerDay, kDayMs);
    if (result.overQuota) {
        throw ApiFailure(ApiStatus::TooMany, "this device has sent its " +
                                                 std::to_string(config.maxEventsPerDevicePerDay) +
                                                 " events for the day");
    }
    return {{"stored", result.stored}, {"duplicates", result.duplicates}, {"skipped", skipped}};
}

} // namespace Quorlin::Server

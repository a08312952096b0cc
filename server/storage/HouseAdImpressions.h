#pragma once
// What the server's own ad network has served: one row per filled ad request (an impression to
// be), stamped when the game says it was shown and when its reward was granted, plus a count of
// ad requests per device and UTC day for the daily cap. Kept in the server's database (a
// SQLite path, empty for a private in-memory database, or a PostgreSQL URI); bound values only.
#include "server/storage/ConnectionPool.h"
#include "server/storage/DbConnection.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quorlin::Server {

class HouseAdImpressions {
public:
    struct Row {
        std::string impressionId;
        std::string udid;
        std::string unit;
        std::string format; // "rewarded" or "interstitial"
        std::string creativeId;
        int64_t servedMs = 0;
        std::optional<int64_t> shownMs;
        std::optional<int64_t> rewardedMs;
    };

    // Throws DatabaseError.
    explicit HouseAdImpressions(const std::string& databaseTarget);
    explicit HouseAdImpressions(std::shared_ptr<ConnectionPool> pool);

    // Counts one ad request of the device on the UTC day of `nowMs`; the count including it.
    int64_t CountRequest(std::string_view udid, int64_t nowMs);
    void AddServed(const Row& row);
    std::optional<Row> Find(std::string_view impressionId);
    // Stamps the display once; false when it was stamped already.
    bool MarkShown(std::string_view impressionId, int64_t nowMs);
    // Stamps the reward once; false when it was granted already.
    bool MarkRewarded(std::string_view impressionId, int64_t nowMs);
    // Every impression served to the device, oldest first (tools and tests).
    std::vector<Row> OfDevice(std::string_view udid);

private:
    // Sets a moment that is set only once (`sql` names it); false when it was set already.
    bool MarkOnce(const char* sql, std::string_view impressionId, int64_t nowMs);
    std::shared_ptr<ConnectionPool> _pool;
    std::mutex _mutex;
};

} // namespace Quorlin::Server

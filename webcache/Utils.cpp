/*
 * Judges finished transfers for the cache: whether one failed, and until when its answer stays
 * fresh. The expiry comes from Cache-Control first, then from Expires, then from a default of
 * seven days, and is limited to 32 bits. HTTP dates are parsed and converted by hand, so the
 * system's time zone plays no part.
 */
#include "webcache/Utils.h"

#include <cctype>
#include <charconv>
#include <limits>
#include <regex>

#include "platform/core/AppPaths.h"
#include "platform/core/Time.h"
#include "webcache/Transfer.h"

namespace Korvo::WebCache {

namespace {

constexpr int64_t kSevenDays = 7 * 24 * 3600;

// `prefix` must be lower case, as only `text` is folded.
bool StartsWithNoCase(const std::string& text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// Days since 1970-01-01 in the Gregorian calendar. Years are counted from March, which puts the
// leap day last. For 1970-01-01: y 1969, era 4, yoe 369, doy 306, doe 135080, and 584388 + 135080
// - 719468 = 0.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

int MonthOf(std::string_view name) {
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i)
        if (name == kMonths[i]) return i + 1;
    return 0;
}

} // namespace

bool Utils::CheckUrl(const std::string& url) {
    // The scheme must end at its ":" followed by "//": "httpx:" or "file:" are refused.
    return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
}

// Call it once the transfer is done; earlier, status 0 and an empty error read as success. A 304
// without error text passes, a 204 or 404 fails, and a 200 whose body could not be decoded fails
// through its error text.
bool Utils::CheckError(const Transfer& transfer) {
    if (transfer.NetworkError()) return true;
    const long status = transfer.Status();
    if (status == 0 || status == 200 || (status >= 300 && status <= 399)) return !transfer.Error().empty();
    return true;
}

CacheInfo Utils::GetCacheInfo(const Transfer& transfer) {
    CacheInfo info;
    info.expires = GetExpires(transfer);
    info.etag = transfer.ResponseHeader("ETag").value_or("");
    info.lastmodified = transfer.ResponseHeader("Last-Modified").value_or("");
    return info;
}

int32_t Utils::GetExpires(const Transfer& transfer) {
    const int64_t now = NowSeconds();
    if (const auto cc = transfer.ResponseHeader("Cache-Control")) {
        static const std::regex maxAge("max-age=(\\d+)");
        auto begin = std::sregex_iterator(cc->begin(), cc->end(), maxAge);
        // Exactly one max-age counts: 600 at second 1000 gives 1600. With several, or a number too
        // large for int32, Expires is tried next.
        if (std::distance(begin, std::sregex_iterator()) == 1) {
            const std::string digits = (*begin)[1].str();
            int32_t seconds = 0;
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), seconds);
            if (ec == std::errc() && end == digits.data() + digits.size()) return ClampSeconds(now + seconds);
        }
    }
    if (const auto expires = transfer.ResponseHeader("Expires")) {
        // The date as sent: a copy the origin lets go stale at a given moment is stale then.
        if (const auto date = ParseHttpDate(*expires)) return ClampSeconds(*date);
        // An unreadable date such as "0" yields the earliest time instead of the seven-day
        // default.
        return std::numeric_limits<int32_t>::min();
    }
    return ClampSeconds(now + kSevenDays);
}

int64_t Utils::NowSeconds() {
    const int64_t ms = Quorlin::Platform::Time::WallClockMs();
    return ms / 1000; // truncated toward zero, as whole seconds are
}

int64_t Utils::ConvertIntDatetime(int64_t seconds) {
    return seconds + 8 * 3600;
}

int32_t Utils::ClampSeconds(int64_t seconds) {
    // Times past 19 January 2038 exceed int32 and would otherwise wrap to negative values.
    if (seconds > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (seconds < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(seconds);
}

std::optional<int64_t> Utils::ParseHttpDate(std::string_view text) {
    // Field order: day, month name, year, hour, minute, second; "GMT" where the form has it.
    char wk[16] = {}, mon[4] = {}, tz[4] = {};
    int day = 0, year = 0, h = 0, mi = 0, s = 0, used = 0;
    // sscanf needs a terminated string, which a view does not promise.
    const std::string t(text.substr(0, 64));
    bool ok = false;
    // %n stores the length consumed and is not counted among the conversions, hence 8 here and 7
    // for asctime.
    if (std::sscanf(t.c_str(), "%15[A-Za-z], %2d %3s %4d %2d:%2d:%2d %3s%n", wk, &day, mon, &year, &h, &mi, &s, tz,
                    &used) == 8 &&
        std::string_view(tz) == "GMT") {
        ok = true; // IMF-fixdate
    } else if (std::sscanf(t.c_str(), "%15[A-Za-z], %2d-%3s-%2d %2d:%2d:%2d %3s%n", wk, &day, mon, &year, &h, &mi, &s,
                           tz, &used) == 8 &&
               std::string_view(tz) == "GMT") {
        // 69 becomes 2069, 70 becomes 1970 and 94 becomes 1994.
        year += year < 70 ? 2000 : 1900; // RFC 850
        ok = true;
    } else if (std::sscanf(t.c_str(), "%15[A-Za-z] %3s %2d %2d:%2d:%2d %4d%n", wk, mon, &day, &h, &mi, &s, &year,
                           &used) == 7) {
        ok = true; // asctime
    }
    // Refuses trailing text: "Sun, 06 Nov 1994 08:49:37 GMTx" consumes 29 of 30 characters.
    if (!ok || static_cast<size_t>(used) != t.size()) return std::nullopt;
    const int month = MonthOf(mon);
    // Second 60 is let through for leap seconds.
    if (month == 0 || day < 1 || day > 31 || h > 23 || mi > 59 || s > 60 || year < 1 || h < 0 || mi < 0 || s < 0)
        return std::nullopt;
    return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + h * 3600 + mi * 60 +
           s;
}

std::string Utils::GetDataPath() {
    return Quorlin::Platform::AppPaths::PersistentDataPath() + "/";
}

} // namespace Korvo::WebCache

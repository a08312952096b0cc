/*
 * Converts between time_t and the fixed-width date text of HTTP, in UTC both ways. The names come
 * from the tables here and not from the C library, so the process locale cannot change what is
 * written or accepted.
 */
#include "server/HttpDate.h"

#include <array>
#include <cstdio>

namespace Quorlin::Server {
namespace {

// Both tables are in the order of tm_wday (Sunday is 0) and tm_mon (January is 0), since they are
// indexed with those fields.
constexpr std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Accepts digits only, so a sign or a padding space inside a field makes the date unreadable.
bool Digits(std::string_view text, std::size_t at, std::size_t count, int& out) {
    if (at + count > text.size()) return false;
    out = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

} // namespace

std::string HttpDate::Format(std::time_t secondsSinceEpoch) {
    std::tm tm{};
    // gmtime_r fills the caller's tm, where gmtime would share one static buffer between threads.
    gmtime_r(&secondsSinceEpoch, &tm);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday % 7], tm.tm_mday,
                  kMonths[tm.tm_mon % 12], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buffer;
}

std::optional<std::time_t> HttpDate::Parse(std::string_view text) {
    // "Sun, 06 Nov 1994 08:49:37 GMT": fixed positions, 29 characters.
    if (text.size() != 29 || text.substr(3, 2) != ", " || text[7] != ' ' || text[11] != ' ' || text[16] != ' ' ||
        text[19] != ':' || text[22] != ':' || text.substr(25) != " GMT") {
        return std::nullopt;
    }
    // The weekday only has to be one of the seven names; it plays no part in the result.
    bool dayKnown = false;
    for (const char* day : kDays)
        dayKnown = dayKnown || text.substr(0, 3) == day;
    int month = -1;
    for (int m = 0; m < 12; ++m) {
        if (text.substr(8, 3) == kMonths[static_cast<std::size_t>(m)]) month = m;
    }
    int mday = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (!dayKnown || month < 0 || !Digits(text, 5, 2, mday) || !Digits(text, 12, 4, year) ||
        !Digits(text, 17, 2, hour) || !Digits(text, 20, 2, minute) || !Digits(text, 23, 2, second)) {
        return std::nullopt;
    }
    // Second 60 is let through for leap seconds; timegm carries it over, so 23:59:60 becomes
    // 00:00:00 of the next day.
    if (mday < 1 || mday > 31 || hour > 23 || minute > 59 || second > 60 || year < 1970) return std::nullopt;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month;
    tm.tm_mday = mday;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // timegm reads the fields as UTC, where mktime would apply the local time zone. The date in
    // the comment above has tm_year 94 and tm_mon 10 and gives 784111777.
    return timegm(&tm);
}

} // namespace Quorlin::Server

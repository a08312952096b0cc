/*
 * Maps the house-ad command-line options onto HouseAdSettings. Knows decides whether a name
 * belongs here and Apply parses the value and stores it, so Knows has to be asked first: Apply
 * returns true and changes nothing for a name it has no branch for. A new option needs its name in
 * Knows, a branch in Apply and a line in Usage.
 */
#include "server/HouseAdOptions.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace Quorlin::Server {

namespace {

// The whole text must be consumed, so "0.5x" fails at the "x". strtod also reads "nan" and "inf",
// which the finite test refuses. The output is written only on success.
bool Rate(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == nullptr || *end != '\0' || !std::isfinite(v) || v < 0.0 || v > 1.0) return false;
    out = v;
    return true;
}

// from_chars skips no spaces and takes no plus sign, and it reports a number too large for T as an
// error. For "12x" it stops before the "x", so the end comparison fails.
template <typename T> bool Whole(const std::string& text, T& out) {
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}

} // namespace

bool HouseAdOptions::Knows(const std::string& name) {
    return name == "--ad-fill-rate" || name == "--ad-fail-rate" || name == "--ad-seed" || name == "--ad-countdown-ms" ||
           name == "--max-device-ad-requests-per-day";
}

bool HouseAdOptions::Apply(const std::string& name, const std::string& value, HouseAdSettings& s, std::string& error) {
    if (name == "--ad-fill-rate" || name == "--ad-fail-rate") {
        if (!Rate(value, name == "--ad-fill-rate" ? s.fillRate : s.failRate)) {
            error = name + " must be a number from 0 to 1";
            return false;
        }
    } else if (name == "--ad-seed") {
        if (!Whole(value, s.seed)) {
            error = "--ad-seed must be a whole number from 0 to 18446744073709551615";
            return false;
        }
    } else if (name == "--ad-countdown-ms" || name == "--max-device-ad-requests-per-day") {
        // Parsed into a local so that the range check comes before the setting is touched.
        int64_t n = 0;
        if (!Whole(value, n) || n < 0 || n > 3'600'000) {
            error = name + " must be a whole number from 0 to 3600000";
            return false;
        }
        (name == "--ad-countdown-ms" ? s.countdownMs : s.maxRequestsPerDevicePerDay) = n;
    }
    return true;
}

const char* HouseAdOptions::Usage() {
    return "  --ad-fill-rate R   share of house-ad requests answered with a creative (0-1, default 1)\n"
           "  --ad-fail-rate R   share of house-ad requests that fail before that (0-1, default 0)\n"
           "  --ad-seed N        seed of the fill/failure draw; 0 (default) draws a new one each start\n"
           "  --ad-countdown-ms N  how long a rewarded house ad is shown before its reward counts\n"
           "                     (default 5000)\n"
           "  --max-device-ad-requests-per-day N  house-ad requests one device may make a day\n"
           "                     (default 2000)\n";
}

} // namespace Quorlin::Server

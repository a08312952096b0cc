/*
 * Turns a file address into a plain local path and hands that to the MP3 decoder. PathFromFileUrl
 * strips the scheme and an optional localhost, then copies the rest byte by byte while decoding
 * escapes, and a bad address throws before the decoder is called.
 */
#include "platform/audio/AudioClipLoader.h"

#include "platform/core/PercentEncoding.h"

#include <stdexcept>

namespace Quorlin::Platform {
namespace {

[[noreturn]] void Bad(std::string_view url, const char* why) {
    throw std::invalid_argument("AudioClipLoader: " + std::string(why) + ": " + std::string(url));
}

} // namespace

std::string AudioClipLoader::PathFromFileUrl(std::string_view url) {
    constexpr std::string_view scheme = "file://";
    if (url.size() < scheme.size() || url.substr(0, scheme.size()) != scheme) Bad(url, "not a file address");
    std::string_view rest = url.substr(scheme.size());
    if (rest.substr(0, 9) == "localhost") rest.remove_prefix(9);
    if (rest.empty() || rest.front() != '/') Bad(url, "file address without an absolute local path");

    std::string path;
    path.reserve(rest.size());
    for (size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        // Only a raw ? or # ends the path; %3F and %23 are decoded below and stay part of the
        // name.
        if (c == '?' || c == '#') break;
        if (c != '%') {
            path.push_back(c);
            continue;
        }
        // Both digits must lie inside rest, so a trailing %4 is refused.
        const bool whole = i + 2 < rest.size();
        const int hi = whole ? HexDigitValue(rest[i + 1]) : -1;
        const int lo = whole ? HexDigitValue(rest[i + 2]) : -1;
        if (hi < 0 || lo < 0) Bad(url, "bad percent escape");
        const char decoded = static_cast<char>(hi * 16 + lo);
        // A NUL would cut the path short behind the caller's back.
        if (decoded == '\0') Bad(url, "NUL in path");
        path.push_back(decoded);
        // Skips the two digits, and the loop steps over the percent sign: %20 became 2 * 16 + 0 =
        // 32, a space.
        i += 2;
    }
    return path;
}

AudioClipPtr AudioClipLoader::LoadFromFileUrl(std::string_view url, const Mp3Decoder::Progress& progress,
                                              const Mp3DecodeLimits& limits) {
    return Mp3Decoder::DecodeFile(PathFromFileUrl(url), limits, progress);
}

} // namespace Quorlin::Platform

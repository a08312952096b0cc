/*
 * Looks a key up in a string-keyed map so that a miss is an ordinary answer; only a failed look-up
 * goes to ExceptionHelper, before the same empty answer is returned.
 */
#include "services/ObjectExtensions.h"

#include "services/ExceptionHelper.h"

#include <stdexcept>

namespace Korvo::Game {

std::optional<nlohmann::json> ObjectExtensions::TryGet(const std::map<std::string, nlohmann::json>& map,
                                                       const char* key) {
    try {
        // Must precede the find: making a std::string from a null pointer is undefined behaviour,
        // not an exception the catch below could count on.
        if (key == nullptr) throw std::invalid_argument("TEST 1");
        const auto it = map.find(key);
        if (it == map.end()) return std::nullopt;
        return it->second;
    } catch (const std::exception&) {
        ExceptionHelper::Handle(std::runtime_error("TEST 1"), ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
        return std::nullopt;
    }
}

int64_t ObjectExtensions::TryGet(const std::map<std::string, int64_t>& map, const char* key) {
    try {
        if (key == nullptr) throw std::invalid_argument("TEST 2");
        const auto it = map.find(key);
        return it == map.end() ? 0 : it->second;
    } catch (const std::exception&) {
        ExceptionHelper::Handle(std::runtime_error("TEST 2"), ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
        return 0;
    }
}

} // namespace Korvo::Game

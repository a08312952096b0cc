/*
 * Forwards each look-up to the LocalizationManager instance and keeps no state of its own, so
 * results follow whatever that instance holds at the time of the call.
 */
#include "screens/I18N.h"

#include "screens/LocalizationManager.h"

namespace Korvo::Game {

std::string I18N::Text(std::string_view key) {
    return LocalizationManager::Instance()->GetLocalizedValue(key);
}

std::string I18N::Text(std::string_view key, std::string_view resultIfMissing) {
    return LocalizationManager::Instance()->GetLocalizedValue(key, resultIfMissing);
}

std::string I18N::TextWithArgs(std::string_view key, const std::vector<std::string>& args) {
    return LocalizationManager::Instance()->GetLocalizedValueWithArgs(key, args);
}

} // namespace Korvo::Game

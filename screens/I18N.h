#pragma once
// Short forms of the look-ups of LocalizationManager, for code that only wants a text.
#include <string>
#include <string_view>
#include <vector>

namespace Korvo::Game {

class I18N {
public:
    static std::string Text(std::string_view key);
    static std::string Text(std::string_view key, std::string_view resultIfMissing);
    static std::string TextWithArgs(std::string_view key, const std::vector<std::string>& args);
};

} // namespace Korvo::Game

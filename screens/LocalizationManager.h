#pragma once
// Every text of the interface, by key, in the language chosen at start-up. The tables are the
// packaged text assets "Localization/en", "Localization/ja" and "Localization/ko": each one a
// JSON object mapping keys to texts (format in docs/dialogs.md).
//
// One object for the whole run, kept across scene changes.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "services/Singletons.h"

namespace Korvo::Game {

enum class Lang { EN = 0, JA = 1, KO = 2, ZH = 3 };

struct LanguageChoice {
    Lang lang = Lang::EN;
    std::string table = "en";
    friend bool operator==(const LanguageChoice&, const LanguageChoice&) = default;
};

class LocalizationManager : public Korvo::Utility::SingletonMono<LocalizationManager> {
public:
    // The four characters that mark where an argument goes in a text.
    static constexpr std::string_view placeHolderKey = "_$$_";
    static constexpr std::string_view missingTextString = "Localized text not found.";
    // Stored setting (string) that replaces the system's preferred languages when not empty,
    // e.g. "ja" or "ko-KR,en". Read through the same rule as the system's list.
    static constexpr const char* kLanguageOverrideKey = "language";

    Lang CurrentLang = Lang::EN;

    // Chooses the language from the preferred languages and loads its table.
    void LoadLocalizedText();
    // Reads "Localization/<fileName>" and merges it in: its entries replace texts of keys
    // already present, other keys stay. False (and a log line, the texts untouched) when the
    // table is missing or not a JSON object; entries whose value is not a string are skipped.
    bool LoadLocalizedText(const std::string& fileName);

    std::string GetLocalizedValue(std::string_view key) const;
    std::string GetLocalizedValue(std::string_view key, std::string_view resultIfMiss) const;
    // The text split at every placeholder, piece i followed by args[i] when there is one.
    std::string GetLocalizedValueWithArgs(std::string_view key, const std::vector<std::string>& args) const;

    // The language rule over a comma-separated list of preferred languages: the first entry
    // starting with "ja"/"jp" or "ko" chooses Japanese or Korean, one starting with "en" ends the
    // walk (English), any other is passed over; English when nothing chose.
    static LanguageChoice ChooseLanguage(std::string_view preferredLanguages);
    // The stored override when set, else the desktop locale (LC_ALL, else LC_MESSAGES, else
    // LANG; the first one that is set and not empty).
    static std::string SystemPreferredLanguages();
    static std::string FillPlaceholders(std::string_view text, const std::vector<std::string>& args);

    const std::map<std::string, std::string, std::less<>>& Texts() const { return localizedText; }

private:
    std::map<std::string, std::string, std::less<>> localizedText;
};

} // namespace Korvo::Game

/*
 * Turns a list of preferred languages into one text table, merges that table into a map in memory,
 * and answers lookups from the map. The argument-free LoadLocalizedText runs the chain: preference
 * string, language choice, then table load. Lookups read only the map, so until a load succeeds
 * they return the fallback text. Placeholder filling is a separate pass over the text found.
 */
#include "screens/LocalizationManager.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/core/JsonDepth.h"
#include "platform/core/AssetCatalogue.h"
#include "platform/core/Log.h"
#include "platform/core/SettingsStore.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;

namespace {
std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    // The cast matters: isspace is undefined for negative char values, which UTF-8 bytes can be.
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return std::string(s.substr(b, e - b));
}
} // namespace

LanguageChoice LocalizationManager::ChooseLanguage(std::string_view preferredLanguages) {
    std::string lower(preferredLanguages);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    size_t start = 0;
    // With "fr, ko-KR" the first pass reads "fr" and moves on, the second trims " ko-kr" and
    // returns KO. The bound is <= so that an empty list still makes one pass; after the last entry
    // start is size + 1, which ends the loop.
    while (start <= lower.size()) {
        size_t comma = lower.find(',', start);
        if (comma == std::string::npos) comma = lower.size();
        const std::string entry = Trim(std::string_view(lower).substr(start, comma - start));
        if (entry.starts_with("ja") || entry.starts_with("jp")) return {Lang::JA, "ja"};
        if (entry.starts_with("en")) break;
        if (entry.starts_with("ko")) return {Lang::KO, "ko"};
        start = comma + 1;
    }
    return {Lang::EN, "en"};
}

std::string LocalizationManager::SystemPreferredLanguages() {
    std::string stored = P::SettingsStore::Instance().GetString(kLanguageOverrideKey, "");
    // A setting of only blanks counts as unset.
    if (!Trim(stored).empty()) return stored;
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* v = std::getenv(var); v && *v) return v;
    }
    return {};
}

void LocalizationManager::LoadLocalizedText() {
    const LanguageChoice choice = ChooseLanguage(SystemPreferredLanguages());
    // Set before the table is read, so it holds the chosen language even if the load fails.
    CurrentLang = choice.lang;
    LoadLocalizedText(choice.table);
}

bool LocalizationManager::LoadLocalizedText(const std::string& fileName) {
    const std::string address = "Localization/" + fileName;
    auto text = P::AssetCatalogue::Instance().LoadText(address);
    if (!text) {
        P::Log::Error("LocalizationManager >> missing text table " + address);
        return false;
    }
    nlohmann::json doc = Quorlin::Platform::JsonDepth::Parse(*text);
    // Both failure checks come before the first write to the map, so a bad table leaves the
    // earlier texts intact.
    if (doc.is_discarded() || !doc.is_object()) {
        P::Log::Error("LocalizationManager >> text table " + address + " is not a JSON object");
        return false;
    }
    size_t skipped = 0;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        // get<std::string>() throws on other JSON types, so one such entry would abort the merge
        // halfway.
        if (!it.value().is_string()) {
            ++skipped;
            continue;
        }
        localizedText[it.key()] = it.value().get<std::string>();
    }
    if (skipped)
        P::Log::Warning("LocalizationManager >> " + address + ": skipped " + std::to_string(skipped) +
                        " entries that are not texts");
    return true;
}

std::string LocalizationManager::GetLocalizedValue(std::string_view key) const {
    return GetLocalizedValue(key, missingTextString);
}

std::string LocalizationManager::GetLocalizedValue(std::string_view key, std::string_view resultIfMiss) const {
    auto it = localizedText.find(key);
    return it != localizedText.end() ? it->second : std::string(resultIfMiss);
}

std::string LocalizationManager::FillPlaceholders(std::string_view text, const std::vector<std::string>& args) {
    std::string out;
    size_t piece = 0;
    size_t start = 0;
    // "a_$$_b" with {"X", "Y"} gives "aXbY": the last piece also takes an argument, and surplus
    // ones are dropped. Only the source text is searched, so a marker inside an argument stays
    // literal.
    while (true) {
        const size_t at = text.find(placeHolderKey, start);
        const size_t end = at == std::string_view::npos ? text.size() : at;
        out.append(text.substr(start, end - start));
        if (piece < args.size()) out += args[piece];
        ++piece;
        if (at == std::string_view::npos) break;
        start = at + placeHolderKey.size();
    }
    return out;
}

std::string LocalizationManager::GetLocalizedValueWithArgs(std::string_view key,
                                                           const std::vector<std::string>& args) const {
    return FillPlaceholders(GetLocalizedValue(key), args);
}

} // namespace Korvo::Game

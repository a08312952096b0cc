/*
 * Checks localization from choosing a language to showing it on screen: reading the preferred
 * languages, picking one, loading its JSON table, looking up and filling texts, and updating text
 * and image components. Most tests walk a table of cases, with SCOPED_TRACE naming the row that
 * failed. The manager is a singleton, and its texts and current language carry over from one load
 * to the next, so a test loads the table it depends on before looking anything up. Tests that need
 * extra tables write them into the test's asset directory first.
 */
#include "screens/LocalizationManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "ScreensTestSupport.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/Node.h"
#include "screens/I18N.h"
#include "screens/LocalizedImage.h"
#include "screens/LocalizedText.h"

namespace Korvo::Game::Testing {
namespace {

// The list is read from left to right, unknown languages are passed over, and English is the
// result when nothing matches.
TEST(LanguageChoiceTest, FirstKnownEntryOfThePreferredListDecides) {
    struct Case {
        const char* preferred;
        Lang lang;
        const char* table;
    };
    // For "de-DE,fr-FR,ko-KR,ja-JP" the first two are unknown and Korean wins, though Japanese
    // follows. Letter case, region, encoding suffix, a space after the comma and empty entries do
    // not matter, and "jp" counts as Japanese.
    const Case cases[] = {
        {"fr-FR,ja-JP", Lang::JA, "ja"},
        {"en-US,ja-JP", Lang::EN, "en"},
        {"ko-KR", Lang::KO, "ko"},
        {"zh-CN", Lang::EN, "en"},
        {"", Lang::EN, "en"},
        {"JA_JP.UTF-8", Lang::JA, "ja"},
        {"jp", Lang::JA, "ja"},
        {"de-DE,fr-FR,ko-KR,ja-JP", Lang::KO, "ko"},
        {"de-DE,en-GB,ko-KR", Lang::EN, "en"},
        {"fr-FR, ja-JP", Lang::JA, "ja"},
        {"C", Lang::EN, "en"},
        {",,ko", Lang::KO, "ko"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preferred);
        const LanguageChoice choice = LocalizationManager::ChooseLanguage(c.preferred);
        EXPECT_EQ(choice.lang, c.lang);
        EXPECT_EQ(choice.table, c.table);
    }
}

// Puts the locale variables back as they were, whatever a test set.
class LocaleEnvironment {
public:
    // Clears each variable after saving it, so a test starts without any locale from the machine
    // it runs on. An unset variable is saved as nullopt, apart from one set to empty, so that the
    // destructor can restore either state.
    LocaleEnvironment() {
        for (const char* v : kVars) {
            const char* value = std::getenv(v);
            // Copied into a string because the pointer from getenv may stop being valid once the
            // environment changes.
            _saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(v);
        }
    }
    ~LocaleEnvironment() {
        for (size_t i = 0; i < std::size(kVars); ++i) {
            if (_saved[i])
                setenv(kVars[i], _saved[i]->c_str(), 1);
            else
                unsetenv(kVars[i]);
        }
    }
    // Saved values are matched to these names by index, so the constructor and destructor must
    // walk the array in the same order.
    static constexpr const char* kVars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

private:
    std::vector<std::optional<std::string>> _saved;
};

class LocalizationTest : public ScreensTest {};

TEST_F(LocalizationTest, PreferredLanguagesComeFromTheOverrideElseTheLocaleVariablesInPrecedence) {
    LocaleEnvironment env;
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* stored;
        const char* expected;
    };
    // The stored override comes first, then LC_ALL, LC_MESSAGES and LANG. An empty variable is
    // passed over, so "" in LC_ALL gives way to "fr_FR", and an override of blanks counts as none.
    // The text is returned as found, with its encoding suffix.
    const Case cases[] = {
        {nullptr, nullptr, "ja_JP.UTF-8", nullptr, "ja_JP.UTF-8"},
        {"ko_KR.UTF-8", "fr_FR", "ja_JP.UTF-8", nullptr, "ko_KR.UTF-8"},
        {"", "fr_FR", "ja_JP", nullptr, "fr_FR"},
        {nullptr, nullptr, "ja_JP", "ko", "ko"},
        {nullptr, nullptr, "ja_JP", "  ", "ja_JP"},
        {nullptr, nullptr, nullptr, nullptr, ""},
    };
    // Null means unset and "" means set but empty, a difference the cases depend on.
    auto set = [](const char* name, const char* v) {
        if (v)
            setenv(name, v, 1);
        else
            unsetenv(name);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        set("LC_ALL", c.lcAll);
        set("LC_MESSAGES", c.lcMessages);
        set("LANG", c.lang);
        // Every row settles the override as well as the variables. Otherwise the "ko" stored by
        // one row would still decide the rows after it.
        if (c.stored)
            P::SettingsStore::Instance().SetString(LocalizationManager::kLanguageOverrideKey, c.stored);
        else
            P::SettingsStore::Instance().DeleteKey(LocalizationManager::kLanguageOverrideKey);
        EXPECT_EQ(LocalizationManager::SystemPreferredLanguages(), c.expected);
    }
}

TEST_F(LocalizationTest, StartUpLoadsTheTableOfTheChosenLanguage) {
    LocaleEnvironment env;
    setenv("LANG", "en_US.UTF-8", 1);
    // Contradicts LANG on purpose: a Japanese result can then only come from the override.
    P::SettingsStore::Instance().SetString(LocalizationManager::kLanguageOverrideKey, "ja-JP");
    auto* lm = LocalizationManager::Instance();
    lm->LoadLocalizedText();
    EXPECT_EQ(lm->CurrentLang, Lang::JA);
    EXPECT_EQ(I18N::Text("retry"), "リトライ");
}

TEST_F(LocalizationTest, TextsPerLanguageAndMissingKeys) {
    struct Case {
        Lang lang;
        const char* table;
        const char* cancel;
        const char* loading;
    };
    const Case cases[] = {
        {Lang::EN, "en", "Cancel", "Loading"},
        {Lang::JA, "ja", "キャンセル", "ロード中"},
        {Lang::KO, "ko", "취소", "로딩 중"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        UseLanguage(c.lang, c.table);
        EXPECT_EQ(I18N::Text("cancel"), c.cancel);
        EXPECT_EQ(I18N::Text("loading"), c.loading);
        // A missing key yields this fixed English sentence in each of the three languages, unless
        // the caller passes a fallback. The fallback is ignored when the key exists.
        EXPECT_EQ(I18N::Text("no_such_key"), "Localized text not found.");
        EXPECT_EQ(I18N::Text("no_such_key", "fallback"), "fallback");
        EXPECT_EQ(I18N::Text("cancel", "fallback"), c.cancel);
    }
}

TEST_F(LocalizationTest, TheThreeTablesCarryTheSameKeysAndEveryKeyTheCodeAsksFor) {
    auto keys = [&](const std::string& lang) {
        std::ifstream in(AssetsRoot() / "Localization" / (lang + ".json"));
        // A key written twice reads as its last text: one of the two is dead and a reviewer of the
        // first sees words the game never shows.
        std::set<std::string> seen;
        // Duplicates have to be caught while parsing, because the finished object keeps one entry
        // per key. Depth 1 limits the check to the keys of the outermost object, and returning
        // true keeps each value in the result.
        const auto doc =
            nlohmann::json::parse(in, [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& v) {
                if (depth == 1 && event == nlohmann::json::parse_event_t::key) {
                    EXPECT_TRUE(seen.insert(v.get<std::string>()).second) << lang << ": " << v << " twice";
                }
                return true;
            });
        std::set<std::string> out;
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            EXPECT_TRUE(it.value().is_string() && !it.value().get<std::string>().empty()) << lang << ": " << it.key();
            out.insert(it.key());
        }
        return out;
    };
    const auto en = keys("en");
    // Comparing whole sets reports a key that is missing from a translation as well as one that
    // only the translation has.
    EXPECT_EQ(keys("ja"), en);
    EXPECT_EQ(keys("ko"), en);
    // Equal sets would not reveal a key absent from all three tables, so these are looked up by
    // name.
    for (const char* k :
         {"ok", "tips", "retry", "cancel", "no_network", "loading_fail_retry_later", "loading_fail_retry",
          "ad_no_fill_retry_later", "loading", "version", "guide_single_hit", "guide_single_hold"})
        EXPECT_TRUE(en.count(k)) << k;
}

TEST_F(LocalizationTest, ALaterTableReplacesPresentKeysAndKeepsTheOthers) {
    { std::ofstream(AssetsRoot() / "Localization" / "extra.json") << R"({"ok": "Okay", "only_here": "x", "bad": 3})"; }
    auto* lm = LocalizationManager::Instance();
    ASSERT_TRUE(lm->LoadLocalizedText("en"));
    // Loading merges into the texts already held: "ok" is replaced, while "retry" stays from the
    // English table. The number under "bad" is skipped without failing the load, so that key reads
    // as missing.
    ASSERT_TRUE(lm->LoadLocalizedText("extra"));
    EXPECT_EQ(lm->GetLocalizedValue("ok"), "Okay");
    EXPECT_EQ(lm->GetLocalizedValue("only_here"), "x");
    EXPECT_EQ(lm->GetLocalizedValue("retry"), "Retry");
    EXPECT_EQ(lm->GetLocalizedValue("bad"), "Localized text not found.");
}

TEST_F(LocalizationTest, AMissingOrMalformedTableLeavesTheTextsAsTheyWere) {
    // The first body is cut off; the other two are valid JSON but not objects, and so hold no keys
    // to read.
    const char* bodies[] = {"{\"ok\": ", "[\"ok\", \"Okay\"]", "\"just a string\""};
    auto* lm = LocalizationManager::Instance();
    ASSERT_TRUE(lm->LoadLocalizedText("en"));
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        // Opening the stream truncates the file, so each round tests its own body alone.
        std::ofstream(AssetsRoot() / "Localization" / "broken.json") << body;
        EXPECT_FALSE(lm->LoadLocalizedText("broken"));
        EXPECT_EQ(lm->GetLocalizedValue("ok"), "OK");
    }
    // A name without a table and one that climbs out of the directory both return false, and the
    // English texts remain.
    EXPECT_FALSE(lm->LoadLocalizedText("fr"));
    EXPECT_FALSE(lm->LoadLocalizedText("../en"));
    EXPECT_EQ(lm->GetLocalizedValue("ok"), "OK");
}

TEST(PlaceholderTest, EachPieceIsFollowedByItsArgument) {
    struct Case {
        const char* text;
        std::vector<std::string> args;
        const char* expected;
    };
    // The text is split at "_$$_" and each piece is followed by the argument of the same index, if
    // there is one. "A_$$_B" has two pieces, so x and y give "AxBy". A lone "_$$_" has two empty
    // pieces, so a third argument is dropped. "A_$_B" contains no placeholder and is one piece,
    // with x at its end.
    const Case cases[] = {
        {"A_$$_B", {"x", "y"}, "AxBy"},
        {"A_$$_B", {"x"}, "AxB"},
        {"A_$$_B", {}, "AB"},
        {"_$$_", {"x", "y", "z"}, "xy"},
        {"Level _$$_ of _$$_", {"3", "5"}, "Level 3 of 5"},
        {"A_$_B", {"x"}, "A_$_Bx"},
        {"", {"x"}, "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LocalizationManager::FillPlaceholders(c.text, c.args), c.expected);
    }
}

TEST_F(LocalizationTest, ArgumentsFillTheTextOfAKeyOrTheMissingText) {
    { std::ofstream(AssetsRoot() / "Localization" / "args.json") << R"({"stars": "_$$_ / _$$_ stars"})"; }
    auto* lm = LocalizationManager::Instance();
    ASSERT_TRUE(lm->LoadLocalizedText("args"));
    EXPECT_EQ(I18N::TextWithArgs("stars", {"4", "6"}), "4 / 6 stars");
    // The missing-key sentence is filled like any other text. It is a single piece, so the
    // argument lands at its end.
    EXPECT_EQ(I18N::TextWithArgs("nothing", {"4"}), "Localized text not found.4");
}

TEST_F(LocalizationTest, LocalizedTextFollowsTheTableEachTimeItIsEnabled) {
    UseLanguage(Lang::EN, "en");
    P::Node* node = P::Node::Create("Label");
    auto* text = node->AddComponent<P::Text>();
    auto* localized = node->AddComponent<LocalizedText>();
    localized->key = "retry";
    // The component reads its key when enabled. The key was set after the component was added, so
    // the node is switched off and on to make it take effect.
    node->SetActive(false);
    node->SetActive(true);
    EXPECT_EQ(text->String(), "Retry");

    UseLanguage(Lang::KO, "ko");
    // Changing the language does not reach a label that is already showing; it keeps the old text
    // until it is enabled again.
    EXPECT_EQ(text->String(), "Retry");
    node->SetActive(false);
    node->SetActive(true);
    EXPECT_EQ(text->String(), "다시 시도");
}

TEST_F(LocalizationTest, LocalizedImageTakesTheJapanesePictureOnlyInJapanese) {
    auto ja = P::Sprite::Solid("ja_pic", 2, 2, {1, 0, 0, 1});
    auto en = P::Sprite::Solid("en_pic", 2, 2, {0, 0, 1, 1});
    const std::pair<Lang, const char*> cases[] = {{Lang::JA, "ja_pic"}, {Lang::EN, "en_pic"}, {Lang::KO, "en_pic"}};
    for (const auto& [lang, expected] : cases) {
        SCOPED_TRACE(expected);
        // Only the current language is set and no table is loaded, since the choice of picture
        // depends on the language alone.
        LocalizationManager::Instance()->CurrentLang = lang;
        P::Node* node = P::Node::Create("Picture");
        // The node stays inactive while it is built, so both sprites are assigned before the
        // component is first enabled and makes its choice.
        node->SetActive(false);
        auto* image = node->AddComponent<P::Image>();
        auto* localized = node->AddComponent<LocalizedImage>();
        localized->JapaneseSprite = ja;
        localized->EnglishSprite = en;
        node->SetActive(true);
        ASSERT_TRUE(image->GetSprite());
        EXPECT_EQ(image->GetSprite()->Name(), expected);
    }
}

} // namespace
} // namespace Korvo::Game::Testing

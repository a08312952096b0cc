// The start panel's drawing, its texts' look-up and the lane key names it shows.
#include "playroom/view/hud/PlayRoomStartPanel.h"

#include <filesystem>

#include "platform/core/SettingsStore.h"
#include "playroom/view/hud/PlayRoomLocalizedText.h"
#include "playroom/view/hud/PlayRoomTexts.h"
#include "playroom/view/lanes/LaneKeyNames.h"
#include "tests/playroom/view/HudTestSupport.h"

namespace Korvo::Game::PlayRoom::Testing {
namespace {

using namespace Quorlin::Platform;

class StartPanelTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        Node* root = Node::Create("StartPanel");
        panel = root->AddComponent<PlayRoomStartPanel>();
        panel->songText = Node::Create("SongTitle", root)->AddComponent<Text>();
        panel->artistText = Node::Create("Artist", root)->AddComponent<Text>();
        badgeNode = Node::Create("DifficultyImage", root);
        panel->difficultyImage = badgeNode->AddComponent<Image>();
        for (int i = 0; i < 4; ++i) {
            labels[i] = Node::Create("Label" + std::to_string(i), root)->AddComponent<Text>();
            panel->keyLabels.emplace_back(labels[i]);
        }
        panel->easySprite = MakeSprite("easy");
        panel->normalSprite = MakeSprite("normal");
        panel->hardSprite = MakeSprite("hard");
    }
    std::string Keys() const {
        return labels[0]->String() + labels[1]->String() + labels[2]->String() + labels[3]->String();
    }

    PlayRoomStartPanel* panel = nullptr;
    Node* badgeNode = nullptr;
    std::array<Text*, 4> labels{};
};

TEST_F(StartPanelTest, ShowsTheSongItsDifficultyAndTheLaneKeys) {
    struct Case {
        int difficulty;
        const char* badge; // null: hidden
    };
    for (const Case& c : {Case{1, "easy"}, Case{2, "normal"}, Case{3, "hard"}, Case{0, nullptr}, Case{7, nullptr}}) {
        StageMetaModel stage;
        stage.title = "Neon Tide";
        stage.artist = "Volt Garden";
        stage.difficulty = c.difficulty;
        panel->Refresh(&stage, {"Q", "W", "O", "P"});
        EXPECT_EQ(panel->songText->String(), "Neon Tide");
        EXPECT_EQ(panel->artistText->String(), "Volt Garden");
        EXPECT_EQ(Keys(), "QWOP");
        EXPECT_EQ(badgeNode->ActiveSelf(), c.badge != nullptr) << c.difficulty;
        if (c.badge) {
            EXPECT_EQ(SpriteName(panel->difficultyImage.Get()), c.badge);
        }
    }
    // A plain beatmap has no stage: the song lines are blank, the keys are still there.
    panel->Refresh(nullptr, {"D", "F", "J", "K"});
    EXPECT_EQ(panel->songText->String(), "");
    EXPECT_EQ(panel->artistText->String(), "");
    EXPECT_FALSE(badgeNode->ActiveSelf());
    EXPECT_EQ(Keys(), "DFJK");
}

TEST_F(HudTest, LocalizedTextTakesTheTableTextWhenShownAndKeepsTheLayoutEnglishWithout) {
    Node* node = Node::Create("Title");
    auto* text = node->AddComponent<Text>();
    text->SetText("PAUSED");
    node->SetActive(false);
    auto* localized = node->AddComponent<PlayRoomLocalizedText>();
    localized->key = "pause_title";

    PlayRoomTexts::SetLookup({});
    node->SetActive(true);
    EXPECT_EQ(text->String(), "PAUSED");

    node->SetActive(false);
    PlayRoomTexts::SetLookup([](std::string_view key, std::string_view fallback) {
        return key == "pause_title" ? std::string("一時停止") : std::string(fallback);
    });
    node->SetActive(true);
    EXPECT_EQ(text->String(), "一時停止");

    // A key the table lacks falls back to the layout's English, not to the last text shown.
    node->SetActive(false);
    localized->key = "no_such_key";
    node->SetActive(true);
    EXPECT_EQ(text->String(), "PAUSED");
    PlayRoomTexts::SetLookup({});
}

TEST(LaneKeyNamesTest, ShowsTheConfiguredKeysWithTheDesktopInputsRules) {
    struct Case {
        std::array<const char*, 4> settings; // null: not set
        const char* shown;
    };
    const Case cases[] = {
        {{nullptr, nullptr, nullptr, nullptr}, "D F J K"},
        {{"q", "w", "o", "p"}, "Q W O P"}, // letters in capitals
        {{"Space", nullptr, nullptr, "Left Shift"}, "Space F J Left Shift"},
        {{"Escape", "F3", "  ", "f11"}, "D F J K"},                     // reserved or blank: the lane's default
        {{"Nonsense", "Keypad 4", nullptr, nullptr}, "D Keypad 4 J K"}, // no such key: the default
        {{"A", "a", nullptr, nullptr}, "D F J K"},                      // two lanes on one key: every default
        {{"J", nullptr, nullptr, nullptr}, "D F J K"},                  // J is the third lane's key already
    };
    for (const Case& c : cases) {
        // An empty store of its own (the directory is never written), not the player's settings.
        SettingsStore settings;
        settings.Open(std::filesystem::temp_directory_path() / "quorlin_lane_key_names_unwritten");
        for (int i = 0; i < 4; ++i)
            if (c.settings[i]) settings.SetString(LaneKeyNames::kSettings[i], c.settings[i]);
        const auto names = LaneKeyNames::FromSettings(settings);
        EXPECT_EQ(names[0] + " " + names[1] + " " + names[2] + " " + names[3], c.shown);
    }
}

} // namespace
} // namespace Korvo::Game::PlayRoom::Testing

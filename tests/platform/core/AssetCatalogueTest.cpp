/*
 * Checks how the catalogue turns extensionless addresses into files under its root, and which
 * addresses it refuses. The fixture builds a fresh asset tree for each test, next to a second
 * directory that only a symlink inside the root leads to.
 */
#include "platform/core/AssetCatalogue.h"

#include "TempDir.h"

#include <gtest/gtest.h>

using namespace Quorlin::Platform;
using Quorlin::Platform::Testing::TempDir;

class AssetCatalogueTest : public ::testing::Test {
protected:
    // en and guide each exist with two extensions, so the kind asked for, or an exact file name,
    // has to decide between them.
    void SetUp() override {
        assets.Write("Localization/en.json", R"({"ok":"OK"})");
        assets.Write("Localization/en.txt", "plain");
        assets.Write("Prefabs/PlayRoom/SingleHitCell.json", "{}");
        assets.Write("Music/guide.mp3", "ID3");
        assets.Write("Music/guide.json", "{}");
        assets.Write("Data/blob.bytes", std::string("\x01\x02\x03", 3));
        outside.Write("secret.txt", "secret");
        // Makes Escape/secret a well-formed address whose file really exists, but outside the
        // root.
        std::filesystem::create_directory_symlink(outside.Path(), assets.Path() / "Escape");
        catalogue.SetRoot(assets.Path());
    }
    TempDir assets;
    TempDir outside;
    AssetCatalogue catalogue;
};

TEST_F(AssetCatalogueTest, ResolvesAddressesWithoutExtensionByKind) {
    // en.json and en.txt both match; for text the JSON file is taken first.
    EXPECT_EQ(catalogue.LoadText("Localization/en"), R"({"ok":"OK"})");
    EXPECT_EQ(catalogue.LoadText("Prefabs/PlayRoom/SingleHitCell"), "{}");
    EXPECT_EQ(catalogue.AudioPath("Music/guide")->filename(), "guide.mp3");
    EXPECT_EQ(catalogue.Resolve("Music/guide", AssetKind::Text)->filename(), "guide.json");
    EXPECT_EQ(catalogue.LoadBytes("Data/blob"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(catalogue.LoadText("Localization/en.txt"), "plain") << "an exact file name wins";
    EXPECT_FALSE(catalogue.LoadText("Localization/fr").has_value());
    EXPECT_FALSE(catalogue.Exists("Nothing/here"));
}

TEST_F(AssetCatalogueTest, RefusesAddressesThatLeaveTheRoot) {
    for (const char* bad : {"", "/etc/passwd", "../outside", "Localization/../../x", "./Localization/en",
                            "Localization//en", "Localization\\en", "Escape/secret"}) {
        EXPECT_FALSE(catalogue.LoadText(bad).has_value()) << bad;
    }
    // The length of 17 keeps the embedded null and the x after it in the view. Without it the text
    // would end at 15 characters and name a valid asset.
    EXPECT_FALSE(catalogue.LoadText(std::string_view("Localization/en\0x", 17)).has_value());
    EXPECT_TRUE(AssetCatalogue::IsValidAddress("Escape/secret")) << "well-formed; refused for where it leads";
}

TEST(AssetCatalogue, DefaultRootIsTheSourceTreesAssetsDirectory) {
    // The comparison only holds when the compiled-in directory exists here and no environment
    // variable of the same name is set.
    if (!std::filesystem::is_directory(QUORLIN_ASSETS_DIR) || std::getenv("QUORLIN_ASSETS_DIR")) GTEST_SKIP();
    EXPECT_EQ(AssetCatalogue::DefaultRoot(), std::filesystem::path(QUORLIN_ASSETS_DIR));
}

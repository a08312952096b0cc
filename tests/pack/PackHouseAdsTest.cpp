// `quorlin-pack house-ads`: finished cards of the game's own advertisements, the same bytes on
// every run, and a manifest whose every creative names a card that is there, of its size.
#include <nlohmann/json.hpp>
#include <sstream>

#include "PackTestDir.h"
#include "content/pack/HouseAdArt.h"
#include "content/pack/PackTool.h"

namespace {

class PackHouseAdsTest : public PackTestDir {};

// Copies the bytes one for one, so they can be compared and parsed as text without re-encoding.
std::string Text(const Quorlin::Platform::Bytes& b) {
    return {b.begin(), b.end()};
}

TEST_F(PackHouseAdsTest, CardsAndTheirManifestAreWrittenWithTheSameBytesEveryTime) {
    Quorlin::Pack::PackTool tool;
    std::ostringstream out, err;
    ASSERT_EQ(tool.Run({"house-ads", Path("a").string()}, out, err), 0) << err.str();
    // The second run uses the same tool object, so state left over from the first run would show
    // up as a difference too.
    ASSERT_EQ(tool.Run({"house-ads", Path("b").string()}, out, err), 0) << err.str();
    EXPECT_EQ(Text(ReadFile("a/house_ads.json")), Text(ReadFile("b/house_ads.json")));

    const auto manifest = nlohmann::json::parse(Text(ReadFile("a/house_ads.json")));
    ASSERT_TRUE(manifest["creatives"].is_array());
    ASSERT_GE(manifest["creatives"].size(), 2u);
    // Collected over the whole manifest: one card with the format is enough, wherever it stands.
    bool anyInterstitial = false;
    for (const auto& c : manifest["creatives"]) {
        const std::string image = c["image"];
        SCOPED_TRACE(image);
        const auto png = ReadFile("a/" + image);
        // The height field ends at byte 23, so a shorter file must stop the test before be32 reads
        // past its end.
        ASSERT_GT(png.size(), 24u);
        EXPECT_EQ(Text(ReadFile("b/" + image)), Text(png)) << "the same card, the same bytes";
        // The IHDR's sides are the manifest's.
        auto be32 = [&](size_t at) { return (png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3]; };
        // A PNG opens with an 8-byte signature, then the IHDR chunk's 4-byte length and 4-byte
        // type, which puts the width at 16 and the height at 20. Both are big-endian: bytes 0, 0,
        // 2, 88 give 2 * 256 + 88 = 600.
        EXPECT_EQ(be32(16), c["width"].get<int>());
        EXPECT_EQ(be32(20), c["height"].get<int>());
        EXPECT_FALSE(c["text"].get<std::string>().empty());
        for (const auto& f : c["formats"])
            anyInterstitial |= f == "interstitial";
    }
    EXPECT_TRUE(anyInterstitial) << "the interstitial placement has cards too";
}

TEST_F(PackHouseAdsTest, DifferentCardsDifferInTheirPixels) {
    // Against a, b changes only the first argument and c only the headline, so each inequality
    // below has a single cause.
    const auto a = Quorlin::Pack::HouseAdArt::Draw(190, "Neon Tide", "Play it now");
    const auto b = Quorlin::Pack::HouseAdArt::Draw(40, "Neon Tide", "Play it now");
    const auto c = Quorlin::Pack::HouseAdArt::Draw(190, "Other words", "Play it now");
    EXPECT_EQ(a.width, Quorlin::Pack::HouseAdArt::Width);
    EXPECT_NE(a.pixels, b.pixels) << "the hue";
    EXPECT_NE(a.pixels, c.pixels) << "the headline";
    EXPECT_EQ(a.pixels, Quorlin::Pack::HouseAdArt::Draw(190, "Neon Tide", "Play it now").pixels);
}

} // namespace

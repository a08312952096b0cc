/*
 * Draws a fixed set of promotion cards and describes them in a JSON manifest. Each table entry
 * supplies both the drawing input and the manifest fields, so a new advertisement needs only a new
 * entry. Cards go out as PNG files while the list is built up, and the manifest is written after
 * the last card. The command only passes on its folder and prints the count.
 */
#include "content/pack/PackHouseAds.h"

#include <nlohmann/json.hpp>

#include "content/pack/HouseAdArt.h"
#include "content/pack/PackError.h"
#include "content/pack/PackFiles.h"

namespace Quorlin::Pack {

namespace fs = std::filesystem;

namespace {

// One advertisement. The headline and action are drawn on the card with the hue, while the text
// goes only into the manifest. The two flags choose the formats offered.
struct Creative {
    // Names the PNG file as well as the entry, so it must be unique in the table and fit for a
    // file name.
    const char* id;
    int hue;
    const char* headline;
    const char* action;
    const char* text;
    bool rewarded;
    bool interstitial;
};

// The game's own promotions: songs of the demo catalogue and the game's features.
constexpr Creative kCreatives[] = {
    {"neon-tide", 190, "Neon Tide", "Play it now", "Neon Tide: 126 bpm of electro on four lanes. Free to play tonight.",
     true, true},
    {"full-combo-club", 40, "Full combo club", "Try hard mode",
     "Hit every cell of a stage and your combo turns gold. Hard mode is waiting.", true, true},
    {"night-circuit", 280, "Night Circuit", "Unlock with a video",
     "Night Circuit: drum'n'bass at 174 bpm. One video unlocks it for good.", true, false},
};

} // namespace

int WriteHouseAds(const fs::path& contentDir) {
    // Declared as an array from the start, so that it stays a list even with no entries.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    try {
        fs::create_directories(contentDir / "files" / "house_ads");
        for (const Creative& c : kCreatives) {
            const RgbImage card = HouseAdArt::Draw(c.hue, c.headline, c.action);
            const std::string name = std::string(c.id) + ".png";
            WriteFileAtomically(contentDir / "files" / "house_ads" / name, EncodePng(card));
            // With only the rewarded flag set, "night-circuit" gets ["rewarded"]; the other two
            // entries get both formats.
            nlohmann::ordered_json formats = nlohmann::ordered_json::array();
            if (c.rewarded) formats.push_back("rewarded");
            if (c.interstitial) formats.push_back("interstitial");
            // The image path is relative to the content folder, and the size is taken from the
            // drawn card, so the manifest follows a change of the drawing.
            list.push_back({{"id", c.id},
                            {"formats", formats},
                            {"image", "files/house_ads/" + name},
                            {"width", card.width},
                            {"height", card.height},
                            {"text", c.text}});
        }
        const std::string manifest = nlohmann::ordered_json{{"creatives", list}}.dump(2) + "\n";
        // Written last, so a new manifest does not name cards that are still to be written.
        // PackErrors from the writes pass through; the handler below is for a folder that cannot
        // be created.
        WriteFileAtomically(contentDir / "house_ads.json", Platform::AsBytes(manifest));
    } catch (const fs::filesystem_error& e) {
        throw PackError(std::string("cannot write the house advertisements: ") + e.what());
    }
    return static_cast<int>(std::size(kCreatives));
}

PackCommand HouseAdsCommand() {
    PackCommand c;
    c.name = "house-ads";
    c.synopsis = "OUT_DIR";
    c.summary = "draw the game's own advertisements for the server's ad network";
    c.help = "Writes OUT_DIR/files/house_ads/<id>.png (one card per creative, 640 x 360) and\n"
             "OUT_DIR/house_ads.json, the manifest quorlin-server reads from its content directory.\n"
             "`catalogue` writes the same into its output. Same program, same bytes.\n";
    c.positionals = {"OUT_DIR"};
    c.run = [](const PackArgs& args, std::ostream& out, std::ostream&) {
        const int n = WriteHouseAds(args.positional[0]);
        out << "wrote " << n << " house advertisements to " << args.positional[0] << "\n";
        return PackTool::ExitOk;
    };
    return c;
}

} // namespace Quorlin::Pack

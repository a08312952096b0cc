#pragma once
// `house-ads OUT_DIR`: the game's own advertisements for the server's ad network: one card per
// creative (HouseAdArt) under OUT_DIR/files/house_ads/ and the manifest OUT_DIR/house_ads.json
// that quorlin-server reads (docs/server.md). `catalogue` writes the same into its output.
// Same program, same bytes.
#include <filesystem>

#include "content/pack/PackTool.h"

namespace Quorlin::Pack {

// Writes the cards and the manifest into `contentDir` (each file through a temporary file and
// a rename); the number of creatives. Throws PackError.
int WriteHouseAds(const std::filesystem::path& contentDir);

PackCommand HouseAdsCommand();

} // namespace Quorlin::Pack

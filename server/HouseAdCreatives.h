#pragma once
// The creatives of the server's own ad network, from DIR/house_ads.json of the content
// directory (written by `quorlin-pack catalogue`):
//
//   {"creatives": [{"id": "lantern-night", "formats": ["rewarded", "interstitial"],
//                   "image": "files/house_ads/lantern-night.png", "width": 640, "height": 360,
//                   "text": "..."}]}
//
// A missing file means no creatives (every request is "no fill"); a file that is not such a
// document stops the server at start with a message naming it, as the catalogue does.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Quorlin::Server {

struct HouseAdCreative {
    std::string id;
    bool rewarded = false;
    bool interstitial = false;
    std::string image; // as written: relative to the public address, or absolute
    int width = 0;
    int height = 0;
    std::string text;
};

class HouseAdCreatives {
public:
    static constexpr const char* kFileName = "house_ads.json";
    static constexpr std::size_t kMaxFileBytes = 256 * 1024;
    static constexpr std::size_t kMaxCreatives = 256;
    static constexpr std::size_t kMaxTextBytes = 280;
    static constexpr int kMaxSide = 2048;

    HouseAdCreatives() = default;
    // Throws ContentStoreError.
    static HouseAdCreatives Load(const std::filesystem::path& contentDir);
    static HouseAdCreatives Parse(std::string_view text, const std::string& fileName);

    const std::vector<HouseAdCreative>& All() const { return _creatives; }
    // The creatives of one format ("rewarded" or "interstitial"), in file order.
    std::vector<const HouseAdCreative*> OfFormat(bool rewarded) const;

private:
    std::vector<HouseAdCreative> _creatives;
};

} // namespace Quorlin::Server

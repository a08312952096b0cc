#pragma once
// The content directory the server publishes: the catalogue, the two configuration documents
// and the encrypted content files. Layout (docs/server.md):
//
//   DIR/catalogue.json   {"items": [song, ...], "filters": [filter, ...]}
//   DIR/app_config.json  optional: the app configuration object
//   DIR/ad_config.json   optional: the ad configuration object
//   DIR/files/...        the .bpm / .bpmd files (and covers), served under /files/...
//
// A URL in the catalogue without a scheme ("files/x.bpm") is relative to the server's public
// address and made absolute once the server knows it; absolute URLs are served as written.
#include "content/records/AudioModel.h"
#include "content/records/FilterModel.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Quorlin::Server {

// The content directory cannot be served (missing catalogue, malformed JSON, duplicate ids).
class ContentStoreError : public std::runtime_error {
public:
    explicit ContentStoreError(const std::string& what) : std::runtime_error(what) {}
};

// One servable file with what its validators are made from.
struct ContentFile {
    std::filesystem::path path;
    std::uintmax_t size = 0;
    std::time_t modifiedSeconds = 0;
    std::string etag; // strong validator from size and modification time, quoted
    std::string contentType;
};

class ContentStore {
public:
    // No songs, default configurations, no files.
    ContentStore();
    // Throws ContentStoreError.
    static ContentStore Load(const std::filesystem::path& dir);

    // Makes every relative URL of the catalogue absolute under `baseUrl` (no trailing slash).
    void PublishUnder(std::string_view baseUrl);

    const std::vector<Korvo::Game::AudioModel>& Items() const { return _items; }
    const std::vector<Korvo::Game::FilterModel>& Filters() const { return _filters; }
    const Korvo::Game::AudioModel* FindSong(std::string_view aid) const;
    // The song holding the stage `sid`, or null.
    const Korvo::Game::AudioModel* FindSongOfStage(std::string_view sid) const;

    // From the directory's file, else the built-in default.
    const nlohmann::json& AppConfig() const { return _appConfig; }
    // From the directory's file; none means the server's built-in default applies.
    const std::optional<nlohmann::json>& AdConfig() const { return _adConfig; }

    // The file named by the decoded segments of a path below /files/, or none when it does not
    // exist, is not a regular file, or would lie outside DIR/files (a ".." or empty segment, a
    // separator or NUL inside a segment, or a symbolic link leading out).
    std::optional<ContentFile> ResolveFile(const std::vector<std::string>& segments) const;

    static nlohmann::json DefaultAppConfig();

private:
    std::vector<Korvo::Game::AudioModel> _items;
    std::vector<Korvo::Game::FilterModel> _filters;
    std::map<std::string, std::size_t, std::less<>> _songByAid;
    std::map<std::string, std::size_t, std::less<>> _songBySid;
    nlohmann::json _appConfig;
    std::optional<nlohmann::json> _adConfig;
    std::optional<std::filesystem::path> _filesRoot; // canonical
};

} // namespace Quorlin::Server

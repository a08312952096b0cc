#pragma once
// `catalogue`: turns a folder of song sources into the content-store layout the game server
// serves as it is.
//
// Source:  SRC_DIR/catalogue.json   {"songs": [aid, ...], "filters": [filter records]}
//          SRC_DIR/<aid>/song.json  metadata and the song's files (see docs/pack.md)
//          SRC_DIR/app_config.json, SRC_DIR/ad_config.json  optional, copied as they are
// Output:  OUT_DIR/catalogue.json   the catalogue list answer's data ("items", "filters")
//          OUT_DIR/files/<sid>.bpm   encrypted beatmap of every stage
//          OUT_DIR/files/<aid>.bpmd  encrypted music of every song
//          OUT_DIR/covers/<aid>.png
//          OUT_DIR/app_config.json, OUT_DIR/ad_config.json  when the source has them
#include <filesystem>
#include <functional>
#include <string>

#include "content/pack/PackTool.h"

namespace Quorlin::Pack {

struct CatalogueOptions {
    // Prefix of every file and cover address in the records, without a trailing slash.
    std::string baseUrl; // empty: relative addresses, published by the server under its own
    unsigned jobs = 0; // songs rendered at once; 0 = up to 4, as the machine allows
    std::function<void(const std::string&)> progress = [](const std::string&) {};
};

struct CatalogueSummary {
    int songs = 0;
    int stages = 0;
};

// Builds the whole output in a temporary folder beside OUT_DIR and renames it into place, so a
// failure leaves OUT_DIR as it was. An existing OUT_DIR is replaced only when it is empty or
// holds an earlier catalogue. Throws PackError naming the file and the reason.
CatalogueSummary BuildCatalogue(const std::filesystem::path& srcDir, const std::filesystem::path& outDir,
                                const CatalogueOptions& options = {});

// Song ids become file names: lower-case letters, digits, '-' and '_', starting with a letter
// or digit, at most 64 characters.
bool IsValidSongId(const std::string& aid);

PackCommand CatalogueCommand();

} // namespace Quorlin::Pack

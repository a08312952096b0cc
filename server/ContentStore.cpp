/*
 * Reads a content directory into memory once, checks it, and then answers lookups of songs, stages
 * and files. Load fills the song list first and then two maps from song id and stage id to a
 * position in that list, so the list must not be reordered afterwards. PublishUnder rewrites URLs
 * in place and leaves those positions valid. ResolveFile goes to the disk on each call, so changed
 * content files show up without a reload, while changed JSON documents do not.
 */
#include "server/ContentStore.h"

#include "content/records/StageListData.h"
#include "platform/core/Log.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace Quorlin::Server {
namespace fs = std::filesystem;
using Korvo::Game::AudioModel;

namespace {

// Configuration and catalogue documents are small; a larger file is a mistake, not content.
constexpr std::uintmax_t kMaxDocumentBytes = 64u * 1024u * 1024u;

// An absent file gives none, so the caller decides whether it was required; one that is there but
// unusable throws. An empty file gives an empty string, which ParseObject then rejects.
std::optional<std::string> ReadDocument(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return std::nullopt;
    if (!fs::is_regular_file(path, ec)) throw ContentStoreError(path.string() + ": not a regular file");
    // When the size cannot be read, file_size gives the largest uintmax_t, so that case is refused
    // here too.
    if (fs::file_size(path, ec) > kMaxDocumentBytes) throw ContentStoreError(path.string() + ": too large");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ContentStoreError(path.string() + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

nlohmann::json ParseObject(const fs::path& path, const std::string& text) {
    // With exceptions turned off, a syntax error comes back as a discarded value, which lets the
    // error below name the file.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) throw ContentStoreError(path.string() + ": not valid JSON");
    if (!j.is_object()) throw ContentStoreError(path.string() + ": the top level must be an object");
    return j;
}

// A letter, then letters, digits, `+`, `-` or `.` up to the first colon. `https:` passes;
// `files/a:b` fails at the slash, so a colon deeper in a relative path does not make it absolute.
bool HasScheme(std::string_view url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = url[i];
        const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!(alpha || (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))) return false;
    }
    return true;
}

// Missing, empty and absolute URLs stay as they are. With base `B`, both `files/x.bpm` and
// `/files/x.bpm` become `B/files/x.bpm`.
void Absolutize(std::optional<std::string>& url, std::string_view base) {
    if (!url || url->empty() || HasScheme(*url)) return;
    std::string_view relative = *url;
    while (!relative.empty() && relative.front() == '/')
        relative.remove_prefix(1);
    // `relative` points into `*url`, so the new text is built in full before it replaces the old.
    url = std::string(base) + "/" + std::string(relative);
}

void AbsolutizeStage(std::optional<Korvo::Game::StageModel>& stage, std::string_view base) {
    if (!stage || !stage->stage) return;
    auto& meta = *stage->stage;
    if (meta.beatmap) Absolutize(meta.beatmap->url, base);
    if (meta.beatmapData) Absolutize(meta.beatmapData->url, base);
    if (meta.cover && meta.cover->urls) {
        for (auto& u : *meta.cover->urls) {
            std::optional<std::string> one = u;
            Absolutize(one, base);
            u = *one;
        }
    }
}

std::string ContentTypeFor(const fs::path& path) {
    // Lower-cased by ASCII range, so the locale plays no part: `cover.PNG` is served as image/png.
    std::string ext = path.extension().string();
    for (auto& c : ext)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".webp") return "image/webp";
    if (ext == ".json") return "application/json";
    return "application/octet-stream"; // .bpm and .bpmd are encrypted bytes
}

// `inner` is `root` or below it, compared component by component (so "/a/bc" is not under "/a/b").
bool IsWithin(const fs::path& root, const fs::path& inner) {
    // Equal paths count as within. Both must be canonical, since a `..` or a link left in `inner`
    // would be compared as a plain name.
    auto r = root.begin();
    auto i = inner.begin();
    for (; r != root.end(); ++r, ++i) {
        if (i == inner.end() || *r != *i) return false;
    }
    return true;
}

} // namespace

ContentStore::ContentStore() : _appConfig(DefaultAppConfig()) {}

nlohmann::json ContentStore::DefaultAppConfig() {
    // The keys the game reads, at the values it would assume without them.
    return nlohmann::json{{"shms", true}, {"STORE_REVIEW_FINISH_COUNT", 6}};
}

ContentStore ContentStore::Load(const fs::path& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) throw ContentStoreError(dir.string() + ": not a directory");
    ContentStore store;

    const fs::path cataloguePath = dir / "catalogue.json";
    auto catalogueText = ReadDocument(cataloguePath);
    if (!catalogueText) throw ContentStoreError(cataloguePath.string() + ": missing");
    const nlohmann::json catalogue = ParseObject(cataloguePath, *catalogueText);
    const auto list = catalogue.get<Korvo::Game::StageListData>();
    if (!list.items) throw ContentStoreError(cataloguePath.string() + ": no \"items\" list");
    store._items = *list.items;
    store._filters = list.filters.value_or(std::vector<Korvo::Game::FilterModel>{});

    // The maps store positions rather than pointers, so they stay right when the store is copied
    // or moved.
    for (std::size_t i = 0; i < store._items.size(); ++i) {
        const AudioModel& song = store._items[i];
        if (!song.aid || song.aid->empty()) {
            throw ContentStoreError(cataloguePath.string() + ": song #" + std::to_string(i) + " has no \"aid\"");
        }
        // emplace leaves an existing entry alone and reports false, which is how a duplicate
        // shows.
        if (!store._songByAid.emplace(*song.aid, i).second) {
            throw ContentStoreError(cataloguePath.string() + ": duplicate aid \"" + *song.aid + "\"");
        }
        for (const auto& stage : song.GetAllDifficulties()) {
            if (!stage.stage || !stage.stage->sid || stage.stage->sid->empty()) {
                throw ContentStoreError(cataloguePath.string() + ": a stage of \"" + *song.aid + "\" has no \"sid\"");
            }
            // One map covers the stages of the whole catalogue, so a sid must be unique across
            // songs, not just within its own.
            if (!store._songBySid.emplace(*stage.stage->sid, i).second) {
                throw ContentStoreError(cataloguePath.string() + ": duplicate sid \"" + *stage.stage->sid + "\"");
            }
        }
    }

    const fs::path appConfigPath = dir / "app_config.json";
    // The file replaces the built-in object as a whole; keys it leaves out are not filled in from
    // DefaultAppConfig.
    if (auto text = ReadDocument(appConfigPath)) store._appConfig = ParseObject(appConfigPath, *text);
    const fs::path adConfigPath = dir / "ad_config.json";
    if (auto text = ReadDocument(adConfigPath)) store._adConfig = ParseObject(adConfigPath, *text);

    const fs::path files = dir / "files";
    if (fs::is_directory(files, ec)) {
        // Held in canonical form because ResolveFile compares it with canonical paths; a root
        // reached through a link would otherwise seem to contain none of its files.
        store._filesRoot = fs::canonical(files, ec);
        if (ec) throw ContentStoreError(files.string() + ": " + ec.message());
    } else {
        Platform::Log::Tagged("ContentStore", "no files directory in " + dir.string() + "; no content files served");
    }
    return store;
}

void ContentStore::PublishUnder(std::string_view baseUrl) {
    for (auto& song : _items) {
        AbsolutizeStage(song.easy, baseUrl);
        AbsolutizeStage(song.normal, baseUrl);
        AbsolutizeStage(song.hard, baseUrl);
    }
}

// The pointer leads into `_items`, so it must not outlive this store or be kept across an
// assignment to it.
const AudioModel* ContentStore::FindSong(std::string_view aid) const {
    auto it = _songByAid.find(aid);
    return it == _songByAid.end() ? nullptr : &_items[it->second];
}

const AudioModel* ContentStore::FindSongOfStage(std::string_view sid) const {
    auto it = _songBySid.find(sid);
    return it == _songBySid.end() ? nullptr : &_items[it->second];
}

std::optional<ContentFile> ContentStore::ResolveFile(const std::vector<std::string>& segments) const {
    if (!_filesRoot || segments.empty()) return std::nullopt;
    fs::path path = *_filesRoot;
    for (const std::string& s : segments) {
        // The length 3 is spelled out because the NUL would otherwise end the set after the
        // backslash. Refusing separators also keeps a segment such as `/x` from replacing the
        // whole path in the append below.
        if (s.empty() || s == "." || s == ".." || s.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) {
            return std::nullopt;
        }
        path /= s;
    }
    std::error_code ec;
    // canonical() follows every symbolic link, so a link that leads out of the root is caught
    // by the containment test below, not just a literal "..".
    const fs::path real = fs::canonical(path, ec);
    // canonical() fails for a path that does not exist, so a missing file ends here too.
    if (ec || !IsWithin(*_filesRoot, real) || !fs::is_regular_file(real, ec)) return std::nullopt;

    struct stat st {};
    if (::stat(real.c_str(), &st) != 0) return std::nullopt;
    ContentFile file;
    file.path = real;
    file.size = static_cast<std::uintmax_t>(st.st_size);
    file.modifiedSeconds = st.st_mtim.tv_sec;
    // Size, seconds and nanoseconds in hex: 4096 bytes changed at second 255 plus 16 ns give
    // `1000-ff-10` in quotes. Three 64-bit numbers take at most 48 digits; with two dashes, two
    // quotes and the NUL that makes 53 characters, within the 64.
    char etag[64];
    std::snprintf(etag, sizeof etag, "\"%llx-%llx-%lx\"", static_cast<unsigned long long>(st.st_size),
                  static_cast<unsigned long long>(st.st_mtim.tv_sec), static_cast<unsigned long>(st.st_mtim.tv_nsec));
    file.etag = etag;
    // Judged by the resolved path, so a link takes the type of the file it leads to.
    file.contentType = ContentTypeFor(real);
    return file;
}

} // namespace Quorlin::Server

/*
 * Builds the content store from a folder of song sources. BuildCatalogue reads and checks the
 * index, the filters and the config files, then loads the songs on several threads into memory,
 * where LoadSong renders or reads each one and validates its beatmaps. Only when all songs have
 * loaded does a single thread write them to a temporary folder beside the output, and Publish
 * renames that folder into place. CatalogueCommand puts this behind a command line. Errors travel
 * as PackError, with the path or song they concern where it is known.
 */
#include "content/pack/PackCatalogue.h"
#include "content/pack/PackHouseAds.h"

#include "content/fetch/DecryptorUtils.h"
#include "content/pack/CoverArt.h"
#include "content/pack/PackError.h"
#include "content/pack/PackFiles.h"
#include "content/pack/PackSynth.h"
#include "content/pack/PackValidate.h"
#include "content/records/AudioModel.h"
#include "content/records/FilterModel.h"
#include "content/records/StageListData.h"
#include "platform/core/JsonDepth.h"
#include "platform/crypto/Md5.h"

#include <nlohmann/json.hpp>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace Quorlin::Pack {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The order is shared: the same index picks the beatmap in SongBuild, the slot in WriteSong and
// the difficulty number, which is the index plus 1. The names also serve as keys in song.json and
// as endings of stage ids.
constexpr const char* DifficultyNames[3] = {"easy", "normal", "hard"};

std::string Quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

// Depth is measured on the raw text before parsing, so a file nested too deeply is refused before
// a tree is built from it. The result may be any JSON value; callers check for an object
// themselves.
json ReadJsonFile(const fs::path& path) {
    const Platform::Bytes data = ReadWholeFile(path);
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    if (Platform::JsonDepth::Of(text, Platform::JsonDepth::kMaxDepth) > Platform::JsonDepth::kMaxDepth) {
        throw PackError(Quoted(path) + " nests deeper than " + std::to_string(Platform::JsonDepth::kMaxDepth) +
                        " levels");
    }
    try {
        return json::parse(text.begin(), text.end());
    } catch (const json::exception& e) {
        throw PackError(Quoted(path) + " is not valid JSON: " + e.what());
    }
}

// A missing key, a value of another type and an empty string get the same error. A string of
// spaces passes.
std::string RequiredString(const json& j, const char* key, const fs::path& file) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string() || it->get<std::string>().empty()) {
        throw PackError(Quoted(file) + ": \"" + key + "\" must be a non-empty string");
    }
    return it->get<std::string>();
}

// Only an absent key gives the fallback; null, a string or 5.0 is an error. The range is tested in
// 64 bits before narrowing, so 4294967297 is refused rather than turning into 1.
int32_t OptionalInt(const json& j, const char* key, int32_t fallback, int32_t lo, int32_t hi, const fs::path& file) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_number_integer() || it->get<int64_t>() < lo || it->get<int64_t>() > hi) {
        throw PackError(Quoted(file) + ": \"" + key + "\" must be a whole number from " + std::to_string(lo) + " to " +
                        std::to_string(hi));
    }
    return static_cast<int32_t>(it->get<int64_t>());
}

// An absent key means an empty list. One element of another type rejects the whole list, while
// empty strings are let through.
std::vector<std::string> OptionalStrings(const json& j, const char* key, const fs::path& file) {
    std::vector<std::string> out;
    auto it = j.find(key);
    if (it == j.end()) return out;
    if (!it->is_array()) throw PackError(Quoted(file) + ": \"" + key + "\" must be a list of strings");
    for (const auto& v : *it) {
        if (!v.is_string()) throw PackError(Quoted(file) + ": \"" + key + "\" must be a list of strings");
        out.push_back(v.get<std::string>());
    }
    return out;
}

// A file named by a song.json: relative, without "..", and really inside the song's folder.
fs::path SongFile(const fs::path& songDir, const json& j, const char* key, const fs::path& file) {
    if (!j.is_string() || j.get<std::string>().empty()) {
        throw PackError(Quoted(file) + ": \"" + key + "\" must name a file in the song's folder");
    }
    const fs::path rel(j.get<std::string>());
    bool escapes = rel.is_absolute() || rel.has_root_name();
    // Whole path components are compared, so a name like "a..b" passes, while "x/../y" is refused
    // even though it would end up inside the folder.
    for (const auto& part : rel)
        escapes = escapes || part == "..";
    if (escapes) throw PackError(Quoted(file) + ": \"" + key + "\" must stay inside the song's folder");
    std::error_code ec;
    // Resolving both paths follows symbolic links, which the test on the written name cannot see:
    // a link inside the folder that points elsewhere is caught here.
    const fs::path real = fs::weakly_canonical(songDir / rel, ec);
    const fs::path base = fs::weakly_canonical(songDir, ec);
    // The folder contains the file when all its components match the start of the file's path.
    // Going by component keeps a folder "ab" from accepting a path under "abc", as a plain text
    // prefix would.
    auto [b, r] = std::mismatch(base.begin(), base.end(), real.begin(), real.end());
    if (ec || b != base.end()) throw PackError(Quoted(file) + ": \"" + key + "\" leads outside the song's folder");
    // The path as written is returned, not the resolved one, so error messages show what the
    // source names.
    return songDir / rel;
}

// Accepts an ID3 tag or a frame header, whose first eleven bits are set: FF FB passes because FB &
// E0 is E0. Only the first bytes are looked at, so a damaged file can still pass.
bool LooksLikeMp3(const Platform::Bytes& data) {
    if (data.size() < 4) return false;
    if (data[0] == 'I' && data[1] == 'D' && data[2] == '3') return true;
    return data[0] == 0xFF && (data[1] & 0xE0) == 0xE0;
}

// One song, read and (for synth sources) rendered; nothing written yet.
struct SongBuild {
    std::string aid, title, artist;
    // lengthMs ends up as the longest of the three stages, or the synthesised length if that is
    // greater.
    int32_t genre = 0, hp = 10, unlockType = 0, lengthMs = 0;
    std::vector<std::string> keywords;
    std::vector<int32_t> tags;
    Platform::Bytes mp3;
    std::string beatmaps[3];
    Platform::Bytes coverPng;
    int coverWidth = 0, coverHeight = 0;
};

// Reads the size from the header alone: after the 8-byte signature come the chunk's length and
// type, then width at byte 16 and height at byte 20, both big-endian. Hence the minimum of 24
// bytes. The bytes 00 00 01 00 give 256. On failure w and h are left unchanged, and the image data
// itself is not decoded.
bool ReadPngSize(const Platform::Bytes& png, int& w, int& h) {
    static constexpr uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (png.size() < 24 || !std::equal(sig, sig + 8, png.begin())) return false;
    auto u32 = [&](std::size_t at) {
        return (uint32_t{png[at]} << 24) | (uint32_t{png[at + 1]} << 16) | (uint32_t{png[at + 2]} << 8) | png[at + 3];
    };
    const uint32_t width = u32(16), height = u32(20);
    if (width == 0 || height == 0 || width > 16384 || height > 16384) return false;
    w = static_cast<int>(width);
    h = static_cast<int>(height);
    return true;
}

// Runs on several threads at once. It only reads files and returns its own SongBuild, so calls for
// different songs share no state. An invalid field, file or beatmap throws and gives up the whole
// song.
SongBuild LoadSong(const fs::path& srcDir, const std::string& aid) {
    const fs::path songDir = srcDir / aid;
    const fs::path file = songDir / "song.json";
    const json j = ReadJsonFile(file);
    if (!j.is_object()) throw PackError(Quoted(file) + " must hold a JSON object");

    SongBuild s;
    s.aid = aid;
    s.title = RequiredString(j, "title", file);
    s.artist = RequiredString(j, "artist", file);
    s.genre = OptionalInt(j, "genre", 0, 0, 1000000, file);
    s.hp = OptionalInt(j, "hp", 10, 1, 1000, file);
    s.unlockType = OptionalInt(j, "unlock_type", 0, 0, 1000, file);
    s.keywords = OptionalStrings(j, "keywords", file);
    if (auto it = j.find("tags"); it != j.end()) {
        if (!it->is_array()) throw PackError(Quoted(file) + ": \"tags\" must be a list of whole numbers");
        for (const auto& t : *it) {
            if (!t.is_number_integer() || t.get<int64_t>() < 1 || t.get<int64_t>() > 1000000) {
                throw PackError(Quoted(file) + ": \"tags\" must be a list of whole numbers from 1");
            }
            s.tags.push_back(static_cast<int32_t>(t.get<int64_t>()));
        }
    }

    const bool synth = j.contains("synth");
    const bool files = j.contains("music") || j.contains("beatmaps");
    // Equal flags mean both kinds of source or neither, and both cases are refused. Either "music"
    // or "beatmaps" alone counts as the file kind, so a song with just one of them gets the more
    // exact message further down.
    if (synth == files) {
        throw PackError(Quoted(file) + ": give either \"synth\" (a song description) or \"music\" and \"beatmaps\"");
    }
    if (synth) {
        const fs::path desc = SongFile(songDir, j["synth"], "synth", file);
        SynthesizedSong song;
        try {
            song = SynthesizeSong(Platform::ToString(ReadWholeFile(desc)));
        } catch (const PackError& e) {
            // The description's path is put in front, since an error about its content would
            // otherwise not say which song's file it concerns.
            throw PackError(Quoted(desc) + ": " + e.what());
        }
        s.mp3 = std::move(song.mp3);
        s.beatmaps[0] = std::move(song.easy);
        s.beatmaps[1] = std::move(song.normal);
        s.beatmaps[2] = std::move(song.hard);
        s.lengthMs = song.lengthMs;
    } else {
        // These checks must come before the lookups below: on a const json, operator[] requires
        // that the key exists.
        if (!j.contains("music") || !j.contains("beatmaps") || !j["beatmaps"].is_object()) {
            throw PackError(Quoted(file) + ": \"music\" needs \"beatmaps\" with \"easy\", \"normal\" and \"hard\"");
        }
        const fs::path music = SongFile(songDir, j["music"], "music", file);
        s.mp3 = ReadWholeFile(music);
        if (!LooksLikeMp3(s.mp3)) throw PackError(Quoted(music) + " is not an MP3 file");
        for (int d = 0; d < 3; ++d) {
            const auto& beatmaps = j["beatmaps"];
            if (!beatmaps.contains(DifficultyNames[d])) {
                throw PackError(Quoted(file) + ": \"beatmaps\" has no \"" + DifficultyNames[d] + "\"");
            }
            const fs::path bm = SongFile(songDir, beatmaps[DifficultyNames[d]], DifficultyNames[d], file);
            s.beatmaps[d] = Platform::ToString(ReadWholeFile(bm));
        }
    }

    // Every stage must be something the game reads and plays as written.
    for (int d = 0; d < 3; ++d) {
        std::string error;
        // Synthesised beatmaps go through the same check as supplied ones. An empty report means
        // the text could not be read, and error then holds the reason.
        const auto report = ValidateBeatmap(s.beatmaps[d], &error);
        const std::string where = aid + " (" + DifficultyNames[d] + ")";
        if (!report) throw PackError("the beatmap of " + where + " cannot be read: " + error);
        if (report->cells == 0) throw PackError("the beatmap of " + where + " has no cells");
        if (report->HasProblems()) {
            throw PackError("the beatmap of " + where +
                            " has keys outside 0-3, unsorted timestamps or same-lane overlaps (run validate)");
        }
        // One length serves all three stages, so the longest wins: 90000, 92000 and 91500 give
        // 92000.
        s.lengthMs = std::max(s.lengthMs, report->totalTime);
    }

    if (j.contains("cover")) {
        const fs::path cover = SongFile(songDir, j["cover"], "cover", file);
        s.coverPng = ReadWholeFile(cover);
        if (!ReadPngSize(s.coverPng, s.coverWidth, s.coverHeight))
            throw PackError(Quoted(cover) + " is not a PNG image");
    } else {
        // The song id is the seed, so a changed title alters the writing on the cover but not its
        // colours or pattern. Draw is called with its default size, which is why CoverArt::Size is
        // the right width and height below.
        s.coverPng = EncodePng(CoverArt::Draw(aid, s.title, s.artist));
        s.coverWidth = s.coverHeight = CoverArt::Size;
    }
    return s;
}

// Without a base URL the catalogue holds relative addresses ("files/x.bpm"), which the server
// publishes under whatever address it listens on; a fixed host and port would break as soon as
// the server runs anywhere else.
std::string UrlUnder(const std::string& baseUrl, const std::string& path) {
    // Expects a base without a trailing slash, as TrimSlash leaves it; otherwise the address would
    // hold two in a row.
    return baseUrl.empty() ? path : baseUrl + "/" + path;
}

// The name goes into the encryption as well as into the path and the address, so the three must
// stay the same string. Size and checksum describe the encrypted bytes, which are what gets
// downloaded, not the plain content.
Korvo::Game::RemoteLocationModel WriteContentFile(const fs::path& filesDir, const std::string& name,
                                                  Platform::ByteView plain, const std::string& baseUrl) {
    const Platform::Bytes sealed = Korvo::Game::DecryptorUtils::Encryptor(name, plain);
    WriteFileAtomically(filesDir / name, sealed);
    Korvo::Game::RemoteLocationModel loc;
    loc.url = UrlUnder(baseUrl, "files/" + name);
    loc.size = static_cast<int32_t>(sealed.size());
    loc.md5 = Platform::Md5::Hex(sealed);
    return loc;
}

Korvo::Game::AudioModel WriteSong(const SongBuild& s, const fs::path& out, const std::string& baseUrl) {
    using namespace Korvo::Game;
    const std::string coverName = s.aid + ".png";
    // Covers sit under files/ with the content files: that is the tree the server publishes.
    WriteFileAtomically(out / "files" / "covers" / coverName, s.coverPng);
    CoverModel cover;
    cover.width = s.coverWidth;
    cover.height = s.coverHeight;
    // The uri stays the same whatever the base URL is; only the entry in urls depends on it.
    cover.uri = "/files/covers/" + coverName;
    cover.urls = std::vector<std::string>{UrlUnder(baseUrl, "files/covers/" + coverName)};

    AudioModel song;
    song.aid = s.aid;
    song.genre = s.genre;
    song.keywords = s.keywords;
    // An unlock type of 0 leaves the restriction unset instead of storing a restriction of type 0.
    if (s.unlockType != 0) song.restriction = RestrictionModel{s.unlockType, false};
    // Only the first tag reaches the catalogue, so the order of "tags" in song.json matters.
    if (!s.tags.empty()) song.subMark = SubMarkModel{s.tags.front()};
    // The pointers lead into the local song, letting one loop fill its three separate fields. They
    // must not be used after the function returns.
    std::optional<StageModel>* slots[3] = {&song.easy, &song.normal, &song.hard};
    // The three stages play the same music: one file, named after the song.
    const RemoteLocationModel music = WriteContentFile(out / "files", s.aid + ".bpmd", s.mp3, baseUrl);
    for (int d = 0; d < 3; ++d) {
        // A song "abc" gets the stages "abc_easy", "abc_normal" and "abc_hard". A song whose id is
        // itself "abc_easy" does not overwrite that stage's file, because music ends in .bpmd and
        // beatmaps in .bpm.
        const std::string sid = s.aid + "_" + DifficultyNames[d];
        StageMetaModel meta;
        meta.sid = sid;
        meta.aid = s.aid;
        meta.title = s.title;
        meta.artist = s.artist;
        meta.hp = s.hp;
        // Milliseconds, held exactly by a float up to 16777216, which is over four and a half
        // hours.
        meta.duration = static_cast<float>(s.lengthMs);
        meta.difficulty = d + 1;
        meta.genre = s.genre;
        meta.cover = cover;
        meta.keywords = s.keywords;
        meta.beatmap = WriteContentFile(out / "files", sid + ".bpm", Platform::AsBytes(s.beatmaps[d]), baseUrl);
        meta.beatmapData = music;
        StageModel stage;
        stage.stage = std::move(meta);
        *slots[d] = std::move(stage);
    }
    return song;
}

// An absent "filters" gives an empty list. The three fields are checked by hand before the
// conversion, so that a bad entry is reported with the file's name rather than as a bare JSON
// exception.
std::vector<Korvo::Game::FilterModel> ReadFilters(const json& index, const fs::path& file) {
    std::vector<Korvo::Game::FilterModel> filters;
    auto it = index.find("filters");
    if (it == index.end()) return filters;
    if (!it->is_array()) throw PackError(Quoted(file) + ": \"filters\" must be a list");
    for (const auto& f : *it) {
        if (!f.is_object() || !f.contains("id") || !f["id"].is_string() || !f.contains("title") ||
            !f["title"].is_string() || !f.contains("type") || !f["type"].is_number_integer()) {
            throw PackError(Quoted(file) + ": every filter needs a string \"id\", a string \"title\" and a \"type\"");
        }
        filters.push_back(f.get<Korvo::Game::FilterModel>());
    }
    return filters;
}

// Moves the finished folder into place. The old output is set aside first and removed only
// once the new one is in, so there is never a moment without a complete catalogue.
void Publish(const fs::path& temp, const fs::path& outDir) {
    std::error_code ec;
    // symlink_status does not follow links, so an output path that is itself a link is refused as
    // not being a folder, even when it points to one.
    if (fs::exists(fs::symlink_status(outDir))) {
        if (!fs::is_directory(fs::symlink_status(outDir))) {
            throw PackError(Quoted(outDir) + " exists and is not a folder");
        }
        const bool empty = fs::is_empty(outDir, ec);
        // Guards against a mistyped output path: a folder with other content in it is not
        // replaced. If the emptiness check fails it yields false, and the folder then has to hold
        // a catalogue.
        if (!empty && !fs::exists(outDir / "catalogue.json")) {
            throw PackError(Quoted(outDir) + " is not empty and holds no catalogue; refusing to replace it");
        }
        // The old folder stays in the same parent, so setting it aside is a plain rename within
        // one file system. The process id keeps runs at the same time from using the same name.
        const fs::path old =
            outDir.parent_path() / ("." + outDir.filename().string() + ".old-" + std::to_string(::getpid()));
        fs::remove_all(old, ec);
        fs::rename(outDir, old, ec);
        if (ec) throw PackError("cannot replace " + Quoted(outDir) + ": " + ec.message());
        fs::rename(temp, outDir, ec);
        if (ec) {
            // The way back has its own error code, so the message below still gives the reason for
            // the first failure.
            std::error_code back;
            fs::rename(old, outDir, back);
            throw PackError("cannot move the catalogue to " + Quoted(outDir) + ": " + ec.message());
        }
        // The new catalogue is already in place, so a failure to delete the old one is ignored and
        // at worst leaves a hidden folder behind.
        fs::remove_all(old, ec);
        return;
    }
    fs::rename(temp, outDir, ec);
    if (ec) throw PackError("cannot move the catalogue to " + Quoted(outDir) + ": " + ec.message());
}

// Removes all trailing slashes, since UrlUnder adds one. A value of nothing but slashes becomes
// empty and so means relative addresses.
std::string TrimSlash(std::string url) {
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

} // namespace

// The id becomes a folder name, the start of file names and part of addresses. Allowing neither
// '/' nor '.' keeps it to a single path component, and the comparisons by range do not depend on
// the locale. The test for emptiness must come first because aid[0] is read at the end.
bool IsValidSongId(const std::string& aid) {
    if (aid.empty() || aid.size() > 64) return false;
    auto ok = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'; };
    return std::all_of(aid.begin(), aid.end(), ok) && aid[0] != '-' && aid[0] != '_';
}

// Sources are read and checked in full before the first write, and outDir is not changed until
// Publish. A broken song therefore costs no more than the time spent loading.
CatalogueSummary BuildCatalogue(const fs::path& srcDir, const fs::path& outDir, const CatalogueOptions& options) {
    const fs::path indexFile = srcDir / "catalogue.json";
    const json index = ReadJsonFile(indexFile);
    if (!index.is_object() || !index.contains("songs") || !index["songs"].is_array() || index["songs"].empty()) {
        throw PackError(Quoted(indexFile) + ": \"songs\" must be a non-empty list of song ids");
    }
    std::vector<std::string> aids;
    std::set<std::string> seen;
    for (const auto& v : index["songs"]) {
        if (!v.is_string() || !IsValidSongId(v.get<std::string>())) {
            throw PackError(Quoted(indexFile) + ": song ids are lower-case letters, digits, '-' and '_' (got " +
                            v.dump() + ")");
        }
        // The set only detects repeats, which would write the same files twice; aids keeps the
        // order of the list.
        if (!seen.insert(v.get<std::string>()).second)
            throw PackError(Quoted(indexFile) + ": song " + v.dump() + " is listed twice");
        aids.push_back(v.get<std::string>());
    }
    const auto filters = ReadFilters(index, indexFile);
    const std::string baseUrl = TrimSlash(options.baseUrl);
    if (!baseUrl.empty() && baseUrl.find("://") == std::string::npos)
        throw PackError("the base URL must be absolute (got '" + baseUrl + "')");

    // Filled in the order of the loop below: index 0 for app_config.json, 1 for ad_config.json.
    // configNames relies on that order when the files are written, which is why an absent file
    // still takes up an empty slot.
    std::vector<std::optional<Platform::Bytes>> configs;
    for (const char* name : {"app_config.json", "ad_config.json"}) {
        const fs::path p = srcDir / name;
        if (!fs::exists(p)) {
            configs.emplace_back();
            continue;
        }
        ReadJsonFile(p); // refuse a broken file now rather than serve it
        // The raw bytes are kept, so the copy has the source's formatting rather than that of a
        // re-dumped tree.
        configs.emplace_back(ReadWholeFile(p));
    }

    // Songs are independent; render them side by side, keeping the catalogue order.
    std::vector<std::optional<SongBuild>> songs(aids.size());
    // One slot per song, as in songs. Each index goes to one thread only, so the slots are written
    // without a lock.
    std::vector<std::exception_ptr> errors(aids.size());
    std::atomic<std::size_t> next{0};
    std::mutex progressLock;
    // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into 1 and
    // otherwise stops at 4. An explicit number of jobs is not held to 4.
    unsigned jobs = options.jobs ? options.jobs : std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    jobs = std::min<unsigned>(jobs, static_cast<unsigned>(aids.size()));
    auto work = [&] {
        // Taking an index and advancing the counter is one atomic step, so no two threads load the
        // same song. Each thread stops at its first index past the end.
        for (std::size_t i = next++; i < aids.size(); i = next++) {
            {
                // Song lines come from several threads; the lock lets one call through at a time
                // and is released before the slow work starts.
                std::lock_guard lock(progressLock);
                options.progress("[" + std::to_string(i + 1) + "/" + std::to_string(aids.size()) + "] " + aids[i]);
            }
            try {
                songs[i] = LoadSong(srcDir, aids[i]);
            } catch (...) {
                // An exception that left a thread's function would end the process, so it is
                // stored here and rethrown once the threads have finished.
                errors[i] = std::current_exception();
                // Songs already being loaded still run to their end.
                next = aids.size(); // stop handing out more songs
            }
        }
    };
    {
        std::vector<std::jthread> threads;
        // Counting starts at 1 because the calling thread works too: 4 jobs start 3 threads. They
        // are joined when the block closes, so songs and errors are complete before anything reads
        // them.
        for (unsigned t = 1; t < jobs; ++t)
            threads.emplace_back(work);
        work();
    }
    // With several failures, the one earliest in the catalogue is reported, not the one that
    // happened first.
    for (const auto& e : errors) {
        if (e) std::rethrow_exception(e);
    }

    std::error_code ec;
    const fs::path parent = outDir.has_parent_path() ? outDir.parent_path() : fs::path(".");
    fs::create_directories(parent, ec);
    // Built in the same parent as outDir because a rename cannot cross file systems. Anything left
    // under this name is removed first so that it does not end up in the new catalogue.
    const fs::path temp = parent / ("." + outDir.filename().string() + ".tmp-" + std::to_string(::getpid()));
    fs::remove_all(temp, ec);
    try {
        fs::create_directories(temp / "files");
        fs::create_directories(temp / "files" / "covers");
        Korvo::Game::StageListData data;
        data.items.emplace();
        data.filters = filters;
        CatalogueSummary summary;
        // Dereferencing is valid here: a song that failed has already thrown above, so each slot
        // is filled. Writing in this order keeps the order of the index.
        for (const auto& s : songs) {
            data.items->push_back(WriteSong(*s, temp, baseUrl));
            summary.songs++;
            summary.stages += 3;
        }
        const std::string text = json(data).dump(2) + "\n";
        WriteFileAtomically(temp / "catalogue.json", Platform::AsBytes(text));
        const char* configNames[2] = {"app_config.json", "ad_config.json"};
        for (int k = 0; k < 2; ++k) {
            if (configs[k]) WriteFileAtomically(temp / configNames[k], *configs[k]);
        }
        // The server's own ad network serves these cards.
        WriteHouseAds(temp);
        options.progress("writing " + outDir.string());
        Publish(temp, outDir);
        return summary;
    } catch (const fs::filesystem_error& e) {
        // Both handlers remove the temporary folder. File system errors are turned into PackError
        // here, while others, such as the refusals from Publish, pass on unchanged.
        fs::remove_all(temp, ec);
        throw PackError(std::string("cannot write the catalogue: ") + e.what());
    } catch (...) {
        fs::remove_all(temp, ec);
        throw;
    }
}

PackCommand CatalogueCommand() {
    PackCommand c;
    c.name = "catalogue";
    c.synopsis = "SRC_DIR OUT_DIR [--base-url URL] [--jobs N]";
    c.summary = "build the content store (catalogue, encrypted files, covers) from song sources";
    c.help = "Reads SRC_DIR/catalogue.json ({\"songs\": [ids], \"filters\": [...]}) and one folder per\n"
             "song with its song.json (title, artist, genre, keywords, tags, unlock_type, hp,\n"
             "cover, and either \"synth\": a song description to render, or \"music\" and\n"
             "\"beatmaps\" with \"easy\", \"normal\", \"hard\"). Writes OUT_DIR:\n"
             "  catalogue.json          the catalogue list answer's data: \"items\", \"filters\"\n"
             "  files/<sid>.bpm         encrypted beatmap of every stage (<aid>_easy, ...)\n"
             "  files/<aid>.bpmd        encrypted music of every song\n"
             "  files/covers/<aid>.png  the song's cover (drawn when the source has none)\n"
             "  app_config.json, ad_config.json   copied when SRC_DIR has them\n"
             "  house_ads.json, files/house_ads/   the game's own advertisements (see house-ads)\n"
             "Addresses in the records start with URL (default http://127.0.0.1:8080).\n"
             "The output is built beside OUT_DIR and renamed into place, so a failure leaves\n"
             "OUT_DIR as it was. An existing OUT_DIR is replaced only if it is empty or holds\n"
             "an earlier catalogue. Progress goes to standard error.\n";
    c.positionals = {"SRC_DIR", "OUT_DIR"};
    c.valueOptions = {"--base-url", "--jobs"};
    c.run = [](const PackArgs& args, std::ostream& out, std::ostream& err) {
        CatalogueOptions options;
        // An empty value given on the command line replaces the default and leads to relative
        // addresses.
        if (const std::string* url = args.Option("--base-url")) options.baseUrl = *url;
        if (const std::string* jobs = args.Option("--jobs")) {
            // At most two characters, all digits, are let through before stoi, so it can neither
            // fail to parse nor overflow. "07" is accepted as 7, while "016" is refused for its
            // length.
            if (jobs->empty() || jobs->size() > 2 || !std::all_of(jobs->begin(), jobs->end(), ::isdigit) ||
                std::stoi(*jobs) < 1 || std::stoi(*jobs) > 16) {
                throw UsageError("--jobs takes a number from 1 to 16");
            }
            options.jobs = static_cast<unsigned>(std::stoi(*jobs));
        }
        // Holds err by reference, which is sound because options lives no longer than this call.
        // Flushing shows each line at once during a long build.
        options.progress = [&err](const std::string& line) { err << line << "\n" << std::flush; };
        const auto summary = BuildCatalogue(args.positional[0], args.positional[1], options);
        out << "wrote " << summary.songs << " songs (" << summary.stages << " stages) to " << args.positional[1]
            << "\n";
        return PackTool::ExitOk;
    };
    return c;
}

} // namespace Quorlin::Pack

/*
 * Keeps the player's own songs on disk: one folder per song, with encrypted music and three
 * encrypted beatmaps, and an index.json that decides which songs exist. Add and Remove change
 * folder and index under one process-wide mutex, in an order that leaves at worst an unlisted
 * folder when interrupted, and the constructor clears such folders away. Reads go through the
 * index first, so a folder without an entry is not served. AudioModels presents the songs in the
 * same form as catalogue songs, with local paths for URLs.
 */
#include "content/local/MyMusicStore.h"

#include "content/fetch/DecryptorUtils.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/JsonDepth.h"
#include "platform/core/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

namespace Korvo::Game {
namespace {

namespace fs = std::filesystem;
using Quorlin::Platform::Bytes;

// These words are part of stage ids and file names on disk, and their order is that of the easy,
// normal and hard slots. Changing one makes the beatmaps already saved unreachable.
constexpr const char* Difficulties[] = {"easy", "normal", "hard"};
// The shifts give 1048576 bytes (1 MiB) for the index and 67108864 bytes (64 MiB) for a song file.
// ReadFile refuses anything larger before reading it.
constexpr std::uintmax_t MaxIndexBytes = 1u << 20;
constexpr std::uintmax_t MaxFileBytes = 64u << 20;

std::optional<Bytes> ReadFile(const fs::path& file, std::uintmax_t limit) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (ec || size > limit) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    Bytes data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return data;
}

// The bare file name goes into the encryption, and reading must pass the same name. The folder is
// not part of it, which is why Add can rename the folder after the files are written.
void WriteEncrypted(const fs::path& dir, const std::string& name, Quorlin::Platform::ByteView plain) {
    const Bytes sealed = DecryptorUtils::Encryptor(name, plain);
    std::string error;
    if (!Quorlin::Platform::WriteFileAtomically(dir / name, Quorlin::Platform::ToString(sealed), error)) {
        throw MyMusicError("the song could not be saved (" + error + ")");
    }
}

std::string MusicName(const std::string& aid) {
    return aid + ".bpmd";
}

std::string BeatmapName(const std::string& sid) {
    return sid + ".bpm";
}

} // namespace

// Ids are made here, but the index is a file on disk: only this exact shape ever names a
// folder, so no entry can point outside the store.
bool MyMusicStore::IsSongId(const std::string& aid) {
    // The length is 3 for "my-" plus 12 lowercase hex digits. Dots, slashes and capitals are
    // refused.
    if (aid.size() != 15 || aid.rfind("my-", 0) != 0) return false;
    for (std::size_t i = 3; i < aid.size(); ++i) {
        const char c = aid[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

bool MyMusicStore::IsStoreStage(const StageModel& stage) {
    return stage.stage && stage.stage->aid && IsSongId(*stage.stage->aid);
}

// Shared by all store objects of the process, since several may be opened on the same folder. It
// does not guard against another process.
std::mutex& MyMusicStore::WriterMutex() {
    static std::mutex mutex;
    return mutex;
}

MyMusicStore::MyMusicStore(fs::path root) : _root(std::move(root)) {
    RemoveUnlisted();
}

std::vector<MyMusicSong> MyMusicStore::Songs() const {
    return ReadIndex().value_or(std::vector<MyMusicSong>{});
}

// No index file is a normal empty store and gives an empty list; none is kept for an index that
// exists but cannot be read as one. RemoveUnlisted depends on this difference.
std::optional<std::vector<MyMusicSong>> MyMusicStore::ReadIndex() const {
    std::vector<MyMusicSong> songs;
    std::error_code ec;
    if (!fs::exists(_root / "index.json", ec)) return songs;
    const auto bytes = ReadFile(_root / "index.json", MaxIndexBytes);
    // An unreadable or oversized file becomes a discarded value, which is not an object, so the
    // check below handles it together with text that is not valid JSON.
    const auto j = bytes ? Quorlin::Platform::JsonDepth::Parse(Quorlin::Platform::ToString(*bytes))
                         : nlohmann::json(nlohmann::json::value_t::discarded);
    if (!j.is_object() || !j.contains("songs") || !j["songs"].is_array()) {
        Quorlin::Platform::Log::Warning("MyMusicStore >> the index is damaged; My music is empty");
        return std::nullopt;
    }
    for (const auto& s : j["songs"]) {
        if (!s.is_object()) continue;
        MyMusicSong song;
        song.aid = s.value("aid", std::string());
        song.title = s.value("title", std::string());
        song.artist = s.value("artist", std::string());
        song.lengthMs = s.value("length_ms", 0);
        song.bpm = s.value("bpm", 0.0f);
        // An entry dropped here also counts as unlisted, and RemoveUnlisted deletes its folder.
        // Tightening this condition therefore removes songs from disk.
        if (IsSongId(song.aid) && song.lengthMs > 0 && song.bpm > 0 && songs.size() < MaxSongs) songs.push_back(song);
    }
    return songs;
}

std::optional<MyMusicSong> MyMusicStore::Find(const std::string& aid) const {
    for (const MyMusicSong& s : Songs()) {
        if (s.aid == aid) return s;
    }
    return std::nullopt;
}

// Replaces the whole index, so the caller passes the full list and holds WriterMutex from reading
// it to this call.
void MyMusicStore::WriteIndex(const std::vector<MyMusicSong>& songs) const {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const MyMusicSong& s : songs) {
        list.push_back(
            {{"aid", s.aid}, {"title", s.title}, {"artist", s.artist}, {"length_ms", s.lengthMs}, {"bpm", s.bpm}});
    }
    const nlohmann::ordered_json root = {{"songs", list}};
    std::string error;
    if (!Quorlin::Platform::WriteFileAtomically(_root / "index.json", root.dump(), error)) {
        throw MyMusicError("My music could not be saved (" + error + ")");
    }
}

void MyMusicStore::RemoveUnlisted() const {
    // While a song is being added or removed its folder may be unlisted for a moment; the
    // clean-up then waits for the next opening rather than stall the caller.
    std::unique_lock lock(WriterMutex(), std::try_to_lock);
    if (!lock.owns_lock()) return;
    std::error_code ec;
    if (!fs::is_directory(_root, ec)) return;
    // A damaged list cannot say what is a leftover: then nothing is removed.
    const auto songs = ReadIndex();
    if (!songs) return;
    std::vector<std::string> listed;
    for (const MyMusicSong& s : *songs)
        listed.push_back(s.aid);
    for (const auto& entry : fs::directory_iterator(_root, ec)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_directory(ec)) continue;
        // Staging folders left by an interrupted Add go too: a name starting with ".adding-" can
        // never be a listed id. Plain files such as index.json were skipped above.
        if (std::find(listed.begin(), listed.end(), name) == listed.end()) fs::remove_all(entry.path(), ec);
    }
}

MyMusicSong MyMusicStore::Add(const MyMusicCharts& charts) {
    if (charts.mp3.empty() || charts.easy.empty() || charts.normal.empty() || charts.hard.empty()) {
        throw MyMusicError("the song has no charts");
    }
    MyMusicSong song;
    // The id comes from the MP3 bytes alone, so the same file under another title is still
    // recognised as a duplicate.
    song.aid = "my-" + DecryptorUtils::GetMD5Hash(Quorlin::Platform::ToString(charts.mp3)).substr(0, 12);
    song.title = charts.title;
    song.artist = charts.artist;
    song.lengthMs = charts.lengthMs;
    song.bpm = charts.bpm;
    // Held from the duplicate check to the index write, so two additions at once cannot both pass
    // the check or overwrite each other's entry.
    std::lock_guard lock(WriterMutex());
    std::vector<MyMusicSong> songs = Songs();
    for (const MyMusicSong& s : songs) {
        if (s.aid == song.aid) throw MyMusicError("this song is already in My music");
    }
    if (songs.size() >= MaxSongs) throw MyMusicError("My music is full (500 songs); remove one first");

    // The song is built beside its final place and renamed when complete, so a half-written folder
    // never bears a song's id.
    const fs::path staging = _root / (".adding-" + song.aid);
    const fs::path final = _root / song.aid;
    std::error_code ec;
    fs::remove_all(staging, ec);
    try {
        fs::create_directories(staging, ec);
        if (ec) throw MyMusicError("the song could not be saved (" + ec.message() + ")");
        WriteEncrypted(staging, MusicName(song.aid), charts.mp3);
        // Must follow the order of Difficulties, as d indexes both: d = 1 writes the normal chart
        // to the file ending in "_normal.bpm".
        const std::string* texts[] = {&charts.easy, &charts.normal, &charts.hard};
        for (int d = 0; d < 3; ++d) {
            WriteEncrypted(staging, BeatmapName(song.aid + "_" + Difficulties[d]),
                           Quorlin::Platform::AsBytes(*texts[d]));
        }
        // An unlisted folder may still be in the way, and a rename onto a folder with files in it
        // fails.
        fs::remove_all(final, ec);
        fs::rename(staging, final, ec);
        if (ec) throw MyMusicError("the song could not be saved (" + ec.message() + ")");
        songs.push_back(song);
        // The index comes last: the song is listed only once all its files are in place.
        WriteIndex(songs);
    } catch (...) {
        // Whichever step failed, both folders are removed and the caller gets the original
        // exception.
        fs::remove_all(staging, ec);
        fs::remove_all(final, ec);
        throw;
    }
    return song;
}

bool MyMusicStore::Remove(const std::string& aid) {
    std::lock_guard lock(WriterMutex());
    std::vector<MyMusicSong> songs = Songs();
    const auto it = std::find_if(songs.begin(), songs.end(), [&](const MyMusicSong& s) { return s.aid == aid; });
    // Only an id found in the index goes on to the deletion below, so an argument such as ".."
    // never becomes a path.
    if (it == songs.end()) return false;
    songs.erase(it);
    // The list first: a crash after it leaves an unlisted folder, which the next start removes.
    WriteIndex(songs);
    std::error_code ec;
    // An error here is ignored: the song is already off the list, and what remains of its folder
    // is cleared at a later opening.
    fs::remove_all(_root / aid, ec);
    return true;
}

std::optional<std::string> MyMusicStore::Beatmap(const std::string& sid) const {
    // Splits at the last underscore: "my-0123456789ab_easy" gives the id "my-0123456789ab" and the
    // difficulty "easy". Both parts are checked before the sid is used in a path.
    const auto cut = sid.rfind('_');
    if (cut == std::string::npos || !Find(sid.substr(0, cut))) return std::nullopt;
    const std::string difficulty = sid.substr(cut + 1);
    if (difficulty != "easy" && difficulty != "normal" && difficulty != "hard") return std::nullopt;
    const auto sealed = ReadFile(_root / sid.substr(0, cut) / BeatmapName(sid), MaxFileBytes);
    if (!sealed) return std::nullopt;
    try {
        return DecryptorUtils::DecryptorToString(BeatmapName(sid), *sealed);
    } catch (const std::exception& e) {
        // A file that fails to decrypt is logged and reported as none, the same as a missing one.
        Quorlin::Platform::Log::Warning(std::string("MyMusicStore >> ") + sid + ": " + e.what());
        return std::nullopt;
    }
}

std::optional<Bytes> MyMusicStore::Music(const std::string& aid) const {
    if (!Find(aid)) return std::nullopt;
    const auto sealed = ReadFile(_root / aid / MusicName(aid), MaxFileBytes);
    if (!sealed) return std::nullopt;
    try {
        return DecryptorUtils::Decryptor(MusicName(aid), *sealed);
    } catch (const std::exception& e) {
        Quorlin::Platform::Log::Warning(std::string("MyMusicStore >> ") + aid + ": " + e.what());
        return std::nullopt;
    }
}

std::vector<AudioModel> MyMusicStore::AudioModels() const {
    std::vector<AudioModel> models;
    for (const MyMusicSong& s : Songs()) {
        AudioModel m;
        m.aid = s.aid;
        m.subMark = SubMarkModel{};
        m.subMark->tag = Tag;
        m.keywords = std::vector<std::string>{s.title, s.artist};
        std::optional<StageModel>* slots[] = {&m.easy, &m.normal, &m.hard};
        // For d = 0 this fills the easy slot with a sid ending in "_easy" and difficulty 1; hard
        // gets 3. The sid has to keep this form, because Beatmap takes it apart again.
        for (int d = 0; d < 3; ++d) {
            StageMetaModel meta;
            meta.sid = s.aid + "_" + Difficulties[d];
            meta.aid = s.aid;
            meta.title = s.title;
            meta.artist = s.artist;
            meta.hp = 100;
            // Milliseconds, as in the index. A float holds whole numbers exactly up to 16777216,
            // which is over four and a half hours.
            meta.duration = static_cast<float>(s.lengthMs);
            meta.difficulty = d + 1;
            RemoteLocationModel beatmap;
            // Built with the same helper that named the file in Add, so the path and the name
            // needed for decryption agree.
            beatmap.url = (_root / s.aid / BeatmapName(*meta.sid)).string();
            meta.beatmap = beatmap;
            RemoteLocationModel music;
            music.url = (_root / s.aid / MusicName(s.aid)).string();
            meta.beatmapData = music;
            StageModel stage;
            stage.stage = meta;
            *slots[d] = stage;
        }
        models.push_back(std::move(m));
    }
    return models;
}

FilterModel MyMusicStore::Filter() {
    FilterModel f;
    f.id = FilterId;
    f.title = FilterTitle;
    f._type = static_cast<int32_t>(FilterModel::FilterType::Tag);
    // The same tag that AudioModels puts into each song's subMark; the two must change together or
    // the filter no longer matches these songs.
    f.tag = Tag;
    return f;
}

} // namespace Korvo::Game

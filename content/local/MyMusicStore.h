#pragma once
// "My music": the player's own songs, charted on the device and kept beside the game's data,
// encrypted like the content store's files (each file's key from its own name), playable
// without a network and removable. The store yields catalogue records (an AudioModel per
// song, its stages with ids "<aid>_easy" …) and the filter record of its category.
//
// Files: <root>/index.json (the list, replaced atomically) and <root>/<aid>/ with
// "<aid>.bpmd" (the music) and "<aid>_easy.bpm", "_normal.bpm", "_hard.bpm" (beatmaps). A song
// is written into a staging folder, renamed into place and only then listed, so a crash at any
// moment leaves the song either whole and listed or not there at all; whatever a crash left
// unlisted is removed when the store opens.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/records/AudioModel.h"
#include "content/records/FilterModel.h"
#include "platform/crypto/Bytes.h"

namespace Korvo::Game {

// A song the store refuses or cannot keep; the message is for the player.
class MyMusicError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct MyMusicSong {
    std::string aid, title, artist;
    int32_t lengthMs = 0;
    float bpm = 0;
    bool operator==(const MyMusicSong&) const = default;
};

// What the chart maker hands over: the music as the player gave it and its three beatmaps.
struct MyMusicCharts {
    std::string title, artist;
    int32_t lengthMs = 0;
    float bpm = 0;
    Quorlin::Platform::Bytes mp3;
    std::string easy, normal, hard;
};

class MyMusicStore {
public:
    static constexpr const char* FilterId = "my_music";
    static constexpr const char* FilterTitle = "My music";
    // The badge tag that marks the store's songs, so a tag filter selects them.
    static constexpr int32_t Tag = 29;
    static constexpr std::size_t MaxSongs = 500;
    // The store's folder inside the app's data directory.
    static constexpr const char* FolderName = "my_music";

    // Whether `aid` has the shape of the store's ids ("my-" + 12 hex digits); only such an id
    // ever names a folder of the store.
    static bool IsSongId(const std::string& aid);
    // Whether a stage record belongs to the store (its song id has the store's shape).
    static bool IsStoreStage(const StageModel& stage);

    // The store under <root> (usually the data folder's "my_music"); created when first used.
    explicit MyMusicStore(std::filesystem::path root);

    // Oldest first. A missing or unreadable index is an empty store.
    std::vector<MyMusicSong> Songs() const;
    std::optional<MyMusicSong> Find(const std::string& aid) const;

    // Keeps a charted song; its id comes from the music's bytes ("my-" + 12 hex digits), so the
    // same file is refused a second time. Throws MyMusicError; on failure nothing is left.
    MyMusicSong Add(const MyMusicCharts& charts);
    // False when no such song is kept.
    bool Remove(const std::string& aid);

    // The plain beatmap of a stage ("<aid>_easy" …) and the plain music of a song; none when
    // the song is not kept or its file does not decrypt.
    std::optional<std::string> Beatmap(const std::string& sid) const;
    std::optional<Quorlin::Platform::Bytes> Music(const std::string& aid) const;

    std::vector<AudioModel> AudioModels() const;
    static FilterModel Filter();

    const std::filesystem::path& Root() const { return _root; }

private:
    // None when the index exists but cannot be read.
    std::optional<std::vector<MyMusicSong>> ReadIndex() const;
    // Adding (on a worker), removing and the start-up clean-up of one process take turns: the
    // clean-up must never see a song that is being moved into place as a leftover.
    static std::mutex& WriterMutex();
    void WriteIndex(const std::vector<MyMusicSong>& songs) const;
    void RemoveUnlisted() const;

    std::filesystem::path _root;
};

} // namespace Korvo::Game

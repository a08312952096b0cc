#include "content/fetch/LocalStageSource.h"

#include <cstdio>
#include <fstream>
#include <unistd.h>

#include "content/local/MyMusicStore.h"
#include "playroom/rules/StageJsonParser.h"

namespace Korvo::Game {
namespace {

// Temporary sibling, then rename: the play room never opens a half-written song.
bool WriteWhole(const std::string& path, const Quorlin::Platform::Bytes& bytes) {
    const std::string temp = path + ".part-" + std::to_string(static_cast<long>(::getpid()));
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

} // namespace

LocalStageFiles LocalStageSource::Read(const std::filesystem::path& storeRoot, const StageModel& stage,
                                       const std::string& musicFile) {
    LocalStageFiles files;
    const std::string aid = stage.stage ? stage.stage->aid.value_or("") : "";
    const std::string sid = stage.stage ? stage.stage->sid.value_or("") : "";
    // The stage must be one of its song's: "<aid>_easy" and so on.
    if (!MyMusicStore::IsSongId(aid) || sid.rfind(aid + "_", 0) != 0) {
        files.failure = "the stage " + sid + " is not one of My music";
        return files;
    }
    const MyMusicStore store(storeRoot);
    if (!store.Find(aid)) {
        files.failure = "the song " + aid + " is no longer in My music";
        return files;
    }
    if (const auto text = store.Beatmap(sid)) {
        std::string error;
        files.beatmap = StageJsonParser::Read(*text, &error);
        if (!files.beatmap) files.failure = "the beatmap of " + sid + " is not valid: " + error;
    } else {
        files.failure = "the beatmap of " + sid + " cannot be read";
    }
    const auto music = store.Music(aid);
    if (!music || music->empty()) {
        files.failure = "the music of " + aid + " cannot be read";
    } else if (!WriteWhole(musicFile, *music)) {
        files.failure = "cannot write the music file " + musicFile;
    } else {
        files.musicPath = "file://" + musicFile;
    }
    return files;
}

} // namespace Korvo::Game

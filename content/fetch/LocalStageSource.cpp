/*
 * Loads a locally stored stage in three steps: check that its ids belong together, look the song
 * up in the store, then fetch beatmap and music independently. Problems are reported in the
 * returned struct's failure text.
 */
#include "content/fetch/LocalStageSource.h"

#include "content/local/MyMusicStore.h"
#include "platform/core/AtomicFile.h"
#include "platform/crypto/Bytes.h"
#include "platform/crypto/Md5.h"
#include "playroom/rules/StageJsonParser.h"

namespace Korvo::Game {

LocalStageFiles LocalStageSource::Read(const std::filesystem::path& storeRoot, const StageModel& stage,
                                       const std::string& musicFile) {
    LocalStageFiles files;
    const std::string aid = stage.stage ? stage.stage->aid.value_or("") : "";
    // Searching backwards from position 0 can only match at the start, so the check below is a
    // prefix test. The underscore matters: for song "x1" it accepts "x1_easy" but not "x10_easy".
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
        else files.beatmap->sourceDigest = Quorlin::Platform::Md5::Compute(Quorlin::Platform::AsBytes(*text));
    } else {
        files.failure = "the beatmap of " + sid + " cannot be read";
    }
    // This runs even when the beatmap failed, so one part can be present without the other;
    // callers have to test each optional.
    const auto music = store.Music(aid);
    if (!music || music->empty()) {
        files.failure = "the music of " + aid + " cannot be read";
    } else if (std::string error;
               !Quorlin::Platform::WriteFileAtomically(musicFile, Quorlin::Platform::ToString(*music), error)) {
        // A temporary sibling, then a rename: the play room never opens a half-written song.
        files.failure = "cannot write the music file " + musicFile + ": " + error;
    } else {
        // Reached only after the write succeeded, so a set path means the music file is complete.
        files.musicPath = "file://" + musicFile;
    }
    return files;
}

} // namespace Korvo::Game

/*
 * Adds, lists, removes and plays the player's own songs from the command line. Each command opens
 * the same store folder in the data directory, so a song kept by `add` is there for a later
 * `my-music`. Playing one writes its chart and music out as temporary files and passes their paths
 * to the ordinary play command. Results go to standard output, while progress and errors go to
 * standard error, so a listing can be piped.
 */
#include "app/commands/MyMusicCommand.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/commands/CommandSupport.h"
#include "app/play/PlayCommand.h"
#include "content/local/MyMusicStore.h"
#include "content/pack/MyMusicImport.h"
#include "content/pack/PackError.h"
#include "content/pack/PackFiles.h"
#include "platform/audio/Mp3Decoder.h"
#include "platform/core/AppPaths.h"
#include "platform/core/AtomicFile.h"

namespace Quorlin::App {
namespace {

Korvo::Game::MyMusicStore Store() {
    return Korvo::Game::MyMusicStore(Platform::AppPaths::DataDir() / "my_music");
}

// A bar on standard error that redraws in place: "analysing [#####.....]  50%".
void ShowProgress(double fraction) {
    // Expects a fraction from 0 to 1, because both repeat counts are cast to an unsigned size. For
    // 0.5, filled is 15, which gives 15 '#', 15 '.' and " 50%".
    const int width = 30;
    const int filled = static_cast<int>(fraction * width);
    // The carriage return without a newline makes the next call overwrite this line, and %3d keeps
    // its length constant. The caller has to end the line itself.
    std::fprintf(stderr, "\ranalysing [%s%s] %3d%%", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                 std::string(static_cast<std::size_t>(width - filled), '.').c_str(), static_cast<int>(fraction * 100));
    std::fflush(stderr);
}

} // namespace

int RunAdd(int argc, char** argv, int command) {
    std::string file, title, artist;
    for (int i = command + 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--title") {
            if (!TakeValue(argc, argv, i, title)) return 2;
        } else if (a == "--artist") {
            if (!TakeValue(argc, argv, i, artist)) return 2;
        } else if (!a.empty() && a[0] != '-' && file.empty()) {
            // Only the first argument without a dash becomes the file; a second one falls through
            // to the unknown-argument error.
            file = a;
        } else if (!IsDataDirArgument(argc, argv, i)) {
            std::fprintf(stderr, "quorlin: unknown argument '%s' for add (see --help)\n", argv[i]);
            return 2;
        }
    }
    if (file.empty()) {
        std::fprintf(stderr, "quorlin: add needs an MP3 file\n");
        return 2;
    }
    try {
        Pack::MyMusicImportOptions options;
        options.title = title;
        options.artist = artist;
        auto store = Store();
        const auto song = Pack::ImportToMyMusic(file, store, options, ShowProgress);
        // Ends the progress line. The error messages below begin with a newline for the same
        // reason.
        std::fprintf(stderr, "\n");
        std::printf("added '%s' to My music as %s (%.1f BPM, %d ms)\n", song.title.c_str(), song.aid.c_str(),
                    static_cast<double>(song.bpm), song.lengthMs);
        return 0;
    } catch (const Pack::PackError& e) {
        std::fprintf(stderr, "\nquorlin: cannot add %s: %s\n", file.c_str(), e.what());
    } catch (const Korvo::Game::MyMusicError& e) {
        std::fprintf(stderr, "\nquorlin: cannot add %s: %s\n", file.c_str(), e.what());
    }
    return 1;
}

int RunMyMusic(int argc, char** argv, int command, const std::filesystem::path& assetsDir) {
    const std::string verb = command + 1 < argc ? argv[command + 1] : "";
    auto store = Store();
    if (verb.empty()) {
        std::printf("aid\ttitle\tartist\tlength_ms\tbpm\n");
        for (const auto& s : store.Songs()) {
            std::printf("%s\t%s\t%s\t%d\t%.1f\n", s.aid.c_str(), s.title.c_str(), s.artist.c_str(), s.lengthMs,
                        static_cast<double>(s.bpm));
        }
        return 0;
    }
    // The id is checked before the verb, so an unknown verb without an id is reported as missing
    // its id.
    if (command + 2 >= argc) {
        std::fprintf(stderr, "quorlin: my-music %s needs an id\n", verb.c_str());
        return 2;
    }
    const std::string id = argv[command + 2];
    try {
        // Both outcomes of remove return here, so the code after the try block deals only with
        // play and unknown verbs. Remove takes a song's id, whereas play takes a stage's.
        if (verb == "remove") {
            if (!store.Remove(id)) {
                std::fprintf(stderr, "quorlin: no song %s in My music\n", id.c_str());
                return 1;
            }
            std::printf("removed %s from My music\n", id.c_str());
            return 0;
        }
    } catch (const Korvo::Game::MyMusicError& e) {
        std::fprintf(stderr, "quorlin: %s\n", e.what());
        return 1;
    }
    if (verb != "play") {
        std::fprintf(stderr, "quorlin: unknown my-music command '%s' (see --help)\n", verb.c_str());
        return 2;
    }
    // A stage id is the song's id, an underscore and a suffix. Searching from the end allows
    // underscores in the song's id: "ab_c_2" gives "ab_c". An id with no underscore gets no music
    // and is refused below, before cut is used again.
    const auto cut = id.rfind('_');
    const auto beatmap = store.Beatmap(id);
    const auto music = cut == std::string::npos ? std::nullopt : store.Music(id.substr(0, cut));
    if (!beatmap || !music) {
        std::fprintf(stderr, "quorlin: no stage %s in My music\n", id.c_str());
        return 1;
    }
    // The play reads plain files; they live in the temporary folder only for the play.
    const auto dir = Platform::AppPaths::TemporaryDir() / ("my-music-" + id);
    std::string error;
    // The || stops at the first write that fails, so error holds the reason for that one.
    if (!Platform::WriteFileAtomically(dir / "beatmap.json", *beatmap, error, 0600) ||
        !Platform::WriteFileAtomically(dir / "music.mp3", Platform::ToString(*music), error, 0600)) {
        std::fprintf(stderr, "quorlin: cannot prepare %s: %s\n", id.c_str(), error.c_str());
        return 1;
    }
    std::vector<std::string> args = {"--beatmap", (dir / "beatmap.json").string(),
                                     "--music",   (dir / "music.mp3").string(),
                                     "--sid",     id,
                                     "--aid",     id.substr(0, cut)};
    // The remaining arguments follow the fixed ones as play options. Those for the data folder are
    // left out, since AppPaths has read them.
    for (int i = command + 3; i < argc; ++i) {
        if (!IsDataDirArgument(argc, argv, i)) args.emplace_back(argv[i]);
    }
    const int code = Quorlin::Play::RunPlayCommand(args, assetsDir, std::cout, std::cerr);
    // The error_code form does not throw for a file system error, so a failed clean-up leaves the
    // play's exit code as it was.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return code;
}

} // namespace Quorlin::App

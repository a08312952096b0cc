/*
 * Runs one play from the command line: options are parsed, input files are checked, the play runs
 * headless or in the window, its replay is written, and the outcome is printed last. What can be
 * refused cheaply is refused before the play starts. Both runners return the same PlayOutcome, so
 * the steps after the play don't depend on which one ran. The outcome goes to `out` and messages
 * go to `err`, so a caller can read the JSON alone.
 */
#include "app/play/PlayCommand.h"

#include <fstream>
#include <ostream>
#include <sstream>

#include "app/play/HeadlessPlay.h"
#include "app/play/PlayInputs.h"
#include "app/play/PlayOptions.h"
#include "app/play/ReplayStore.h"
#include "app/play/WindowPlay.h"
#include "content/hub/BeginnerGuiderHelper.h"
#include "platform/core/Time.h"
#include "playroom/replay/ReplayFile.h"

namespace Quorlin::Play {

int RunPlayCommand(const std::vector<std::string>& args, const std::filesystem::path& assetsDir, std::ostream& out,
                   std::ostream& err, const std::filesystem::path& replayDir) {
    std::string error;
    auto options = ParsePlayOptions(args, error);
    if (!options) {
        err << "quorlin play: " << error << "\n";
        return 2;
    }
    // Overwrites a beatmap path and stage ids that the options already hold, but keeps a music
    // path that was given.
    if (options->tutorial) {
        // The built-in tutorial stage: its English beatmap, its music (plain MP3 bytes) and the
        // tutorial's stage ids, so it plays as the tutorial does (it never ends by blood).
        using Korvo::Game::BeginnerGuiderHelper;
        options->beatmapPath = (assetsDir / (std::string(BeginnerGuiderHelper::kBeatmapAddressEn) + ".json")).string();
        if (options->musicPath.empty())
            options->musicPath = (assetsDir / (std::string(BeginnerGuiderHelper::kMusicAddressEn) + ".bytes")).string();
        options->sid = BeginnerGuiderHelper::SID;
        options->aid = BeginnerGuiderHelper::AID;
    }
    std::vector<InputEvent> inputs;
    if (options->input == PlayOptions::Input::File) {
        std::ifstream in(options->inputsPath, std::ios::binary);
        if (!in) {
            err << "quorlin play: cannot read the inputs file " << options->inputsPath << "\n";
            return 2;
        }
        std::ostringstream text;
        text << in.rdbuf();
        auto parsed = ParsePlayInputs(text.str(), error);
        if (!parsed) {
            err << error << "\n";
            return 2;
        }
        inputs = std::move(*parsed);
    }
    {
        // Opened just to see that it can be read, and closed again with this block. Content that
        // is not valid comes back later as a PlayInputError, which gives status 2 as well.
        std::ifstream beatmap(options->beatmapPath, std::ios::binary);
        if (!beatmap) {
            err << "quorlin play: cannot read the beatmap " << options->beatmapPath << "\n";
            return 2;
        }
    }
    if (!options->screenshot.empty()) {
        // Found out now, not after the whole play: the folder has to exist and take a file.
        const auto folder = std::filesystem::path(options->screenshot).parent_path();
        // With the error code, a folder that cannot be queried counts as missing instead of
        // throwing. A bare name such as shot.png has an empty parent path and passes.
        std::error_code ec;
        if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
            err << "quorlin play: cannot write the screenshot " << options->screenshot << ": no folder "
                << folder.string() << "\n";
            return 1;
        }
    }
    PlayOutcome outcome;
    // PlayInputError derives from std::runtime_error, so its handler has to stand first. In the
    // other order a bad beatmap would exit with 1 instead of 2.
    try {
        outcome = options->headless ? HeadlessPlay::Run(*options, assetsDir, inputs)
                                    : WindowPlay::Run(*options, assetsDir, inputs);
    } catch (const PlayInputError& e) {
        err << "quorlin play: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        err << "quorlin play: " << e.what() << "\n";
        return 1;
    }
    // A replay asked for by path is part of the result: if it cannot be written, the command ends
    // with 1 and the outcome is not printed.
    if (!options->replayOut.empty()) {
        try {
            Korvo::Replay::ReplayFile::Write(options->replayOut, outcome.replay);
        } catch (const Korvo::Replay::ReplayError& e) {
            err << "quorlin play: " << e.what() << "\n";
            return 1;
        }
    }
    if (!replayDir.empty()) {
        // A replay that cannot be kept costs the player nothing of the play: said, not fatal.
        try {
            ReplayStore(replayDir).Keep(outcome.replay, Quorlin::Platform::Time::WallClockMs());
        } catch (const Korvo::Replay::ReplayError& e) {
            err << "quorlin play: " << e.what() << "\n";
        }
    }
    if (options->json) out << HeadlessPlay::ToJson(outcome).dump() << "\n";
    else out << HeadlessPlay::ToTable(outcome);
    if (outcome.exitStatus == 3)
        err << "quorlin play: the play was still running after ten minutes\n";
    else if (outcome.stopped)
        err << "quorlin play: stopped before the play ended\n";
    return outcome.exitStatus;
}

} // namespace Quorlin::Play

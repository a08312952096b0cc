/*
 * Plays a recorded replay back from the command line and, without a window, checks that it gives
 * the recorded result. RunReplayCommand reads the arguments and the file, derives play options
 * from the replay, lays the command line's choices over them and hands both to the headless or the
 * window player. The outcome is printed first and compared afterwards. The two helpers above it
 * hold the mapping to options and the comparison, and replay verification uses them as well.
 */
#include "app/play/ReplayCommand.h"

#include <charconv>
#include <ostream>

#include "app/play/WindowPlay.h"
#include "playroom/replay/ReplayFile.h"

namespace Quorlin::Play {

// The input stays None because the fingers come from the replay itself, which is passed to the
// player beside these options. A replay holds just whether ads were filled, so a play recorded
// with failing ads comes back as None. Headless is the default here, and RunReplayCommand replaces
// it with the user's choice.
PlayOptions PlayOptionsForReplay(const Korvo::Replay::Replay& replay) {
    PlayOptions o;
    o.beatmapPath = replay.beatmapPath;
    o.musicPath = replay.musicPath;
    o.hp = replay.hp;
    o.sid = replay.sid;
    o.aid = replay.aid;
    o.fps = replay.fps;
    o.inputOffsetMs = replay.inputOffsetMs;
    o.input = PlayOptions::Input::None;
    o.ads = replay.adsFilled ? PlayOptions::Ads::Fill : PlayOptions::Ads::None;
    o.revive = replay.reviveAccepted ? PlayOptions::Revive::Accept : PlayOptions::Revive::Decline;
    o.tutorial = replay.tutorial;
    o.headless = true;
    return o;
}

// Checks the ending, the frame count, the summary entries and the album id in that order and
// reports the first mismatch. Summary entries are compared by position, name and value together,
// so both lists must come from the same ToDict order.
std::optional<std::string> DifferenceFromRecording(const Korvo::Replay::Replay& replay, const PlayOutcome& outcome) {
    if (outcome.ending != replay.ending)
        return "the ending is \"" + outcome.ending + "\", recorded \"" + replay.ending + "\"";
    if (outcome.playFrames != static_cast<int64_t>(replay.frames))
        return "the play ran " + std::to_string(outcome.playFrames) + " frames, recorded " +
               std::to_string(replay.frames);
    const auto played = outcome.summary.ToDict();
    const auto recorded = replay.summary.ToDict();
    for (size_t i = 0; i < played.size() && i < recorded.size(); ++i)
        if (played[i] != recorded[i])
            return played[i].first + " is " + played[i].second + ", recorded " + recorded[i].second;
    if (outcome.summary.aid != replay.summary.aid) return "the album id differs from the recorded one";
    return std::nullopt;
}

int RunReplayCommand(const std::vector<std::string>& args, const std::filesystem::path& assetsDir, std::ostream& out,
                     std::ostream& err) {
    std::string file, beatmap, music, frames;
    bool headless = false, json = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        if (a == "--headless")
            headless = true;
        else if (a == "--json")
            json = true;
        else if (a == "--beatmap" || a == "--music" || a == "--frames") {
            // The nested choice picks the variable that belongs to the option, so the three
            // options share one missing-value message.
            if (!value(a == "--beatmap" ? beatmap : a == "--music" ? music : frames)) {
                err << "quorlin replay: " << a << " needs a value\n";
                return 2;
            }
        } else if (!a.empty() && a[0] != '-' && file.empty())
            file = a;
        else {
            err << "quorlin replay: unknown argument '" << a << "'\n";
            return 2;
        }
    }
    if (file.empty()) {
        err << "quorlin replay: which replay file? (quorlin replay FILE)\n";
        return 2;
    }
    // Stays -1, meaning no limit, unless --frames was given. The check waits until the loop is
    // over so that --headless is refused beside --frames in either order.
    int64_t frameLimit = -1;
    if (!frames.empty()) {
        const auto [p, ec] = std::from_chars(frames.data(), frames.data() + frames.size(), frameLimit);
        if (ec != std::errc() || p != frames.data() + frames.size() || frameLimit < 1 || headless) {
            err << "quorlin replay: --frames wants a whole number of at least 1 (window only), not '" << frames
                << "'\n";
            return 2;
        }
    }
    Korvo::Replay::Replay replay;
    try {
        replay = Korvo::Replay::ReplayFile::Read(file);
    } catch (const Korvo::Replay::ReplayError& e) {
        err << "quorlin replay: " << file << ": " << e.what() << "\n";
        return 2;
    }
    PlayOptions options = PlayOptionsForReplay(replay);
    // An empty string means the option was not given, and the path stored in the replay stays in
    // use.
    if (!beatmap.empty()) options.beatmapPath = beatmap;
    if (!music.empty()) options.musicPath = music;
    options.json = json;
    options.headless = headless;
    options.frames = frameLimit;
    PlayOutcome outcome;
    try {
        // PlayInputError has its own handler ahead of the general one, so input that cannot be
        // played ends with status 2 and other failures with 1.
        outcome = headless ? HeadlessPlay::RunReplay(replay, options, assetsDir)
                           : WindowPlay::RunReplay(replay, options, assetsDir);
    } catch (const PlayInputError& e) {
        err << "quorlin replay: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        err << "quorlin replay: " << e.what() << "\n";
        return 1;
    }
    if (json)
        out << HeadlessPlay::ToJson(outcome).dump() << "\n";
    else
        out << HeadlessPlay::ToTable(outcome);
    // A window run is not compared with the recording; --frames, for instance, can stop it before
    // the recorded last frame.
    if (!headless) return 0;
    if (auto difference = DifferenceFromRecording(replay, outcome)) {
        err << "quorlin replay: the playback differs from the recorded play: " << *difference << "\n";
        return 4;
    }
    return 0;
}

} // namespace Quorlin::Play

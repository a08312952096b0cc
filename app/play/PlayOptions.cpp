/*
 * Turns the words after the play command into a PlayOptions, or into nothing plus one message in
 * `error`. A single left-to-right pass matches each word, and options that take a value consume
 * the next word through a local helper. Numbers go through two strict parsers and are
 * range-checked where they are read. The first problem ends the parse. Most rules that join
 * several options are tested after the pass, so the order of the arguments does not matter to
 * them.
 */
#include "app/play/PlayOptions.h"

#include <charconv>
#include <cmath>

#include "playroom/rules/InputOffset.h"

namespace Quorlin::Play {
namespace {

// Accepts the text only when the number fills it: "12" passes, while "12x" stops at the x and
// fails the end test. Empty text, a leading space or plus sign, and a value too large for int fail
// as well.
bool ParseInt(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Same whole-text rule as ParseInt, but from_chars also reads "inf" and "nan" as doubles, so
// callers have to test for a finite value themselves.
bool ParseDouble(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

} // namespace

std::optional<PlayOptions> ParsePlayOptions(const std::vector<std::string>& args, std::string& error) {
    PlayOptions o;
    bool& headless = o.headless;
    // Remembers that some window option was seen. The clash with --headless is decided after the
    // loop, because --headless may come later in the list.
    bool windowOnly = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next word as the value and moves `i` past it, so the loop does not read it as
        // an option. The word is taken whatever it looks like: "--sid --json" sets the sid to
        // "--json" and leaves JSON output off.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            headless = true;
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--autoplay") {
            // This test and its twin under --inputs each catch the order in which their own option
            // comes second. Repeating the same option is accepted.
            if (o.input == PlayOptions::Input::File) {
                error = "--autoplay and --inputs exclude each other";
                return std::nullopt;
            }
            o.input = PlayOptions::Input::Autoplay;
        } else if (a == "--inputs") {
            if (!value(o.inputsPath)) return std::nullopt;
            if (o.input == PlayOptions::Input::Autoplay) {
                error = "--autoplay and --inputs exclude each other";
                return std::nullopt;
            }
            o.input = PlayOptions::Input::File;
        } else if (a == "--beatmap") {
            if (!value(o.beatmapPath)) return std::nullopt;
        } else if (a == "--music") {
            if (!value(o.musicPath)) return std::nullopt;
        } else if (a == "--sid") {
            if (!value(o.sid)) return std::nullopt;
        } else if (a == "--aid") {
            if (!value(o.aid)) return std::nullopt;
        } else if (a == "--hp") {
            if (!value(v)) return std::nullopt;
            // The parser writes straight into the options. That is harmless on failure, since `o`
            // is dropped when nothing is returned.
            if (!ParseInt(v, o.hp) || o.hp < 1) {
                error = "--hp wants a whole number of at least 1, not '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--hit-error") {
            o.hitErrorBar = true;
        } else if (a == "--input-offset") {
            int ms = 0;
            if (!value(v)) return std::nullopt;
            // Both ends are allowed: -1000 and 1000 pass, 1001 is refused. The message spells the
            // limits out as text, so it has to be changed together with kMaxOffsetMs.
            if (!ParseInt(v, ms) || ms < -Korvo::Game::kMaxOffsetMs || ms > Korvo::Game::kMaxOffsetMs) {
                error = "--input-offset wants whole milliseconds from -1000 to 1000, not '" + v + "'";
                return std::nullopt;
            }
            o.inputOffsetMs = ms;
        } else if (a == "--fps") {
            if (!value(v)) return std::nullopt;
            // The finite test is needed for "nan", which parses and is neither below 1 nor above
            // 1000, so the two comparisons alone would let it through.
            if (!ParseDouble(v, o.fps) || !std::isfinite(o.fps) || o.fps < 1.0 || o.fps > 1000.0) {
                error = "--fps wants a number from 1 to 1000, not '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--ads") {
            if (!value(v)) return std::nullopt;
            if (v == "none") o.ads = PlayOptions::Ads::None;
            else if (v == "fill") o.ads = PlayOptions::Ads::Fill;
            else if (v == "fail") o.ads = PlayOptions::Ads::Fail;
            else {
                error = "--ads wants none, fill or fail, not '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--revive") {
            if (!value(v)) return std::nullopt;
            if (v == "accept") o.revive = PlayOptions::Revive::Accept;
            else if (v == "decline") o.revive = PlayOptions::Revive::Decline;
            else {
                error = "--revive wants accept or decline, not '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--tutorial") {
            o.tutorial = true;
        } else if (a == "--software") {
            o.software = windowOnly = true;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return std::nullopt;
            windowOnly = true;
        } else if (a == "--frames") {
            if (!value(v)) return std::nullopt;
            int frames = 0;
            if (!ParseInt(v, frames) || frames < 1) {
                error = "--frames wants a whole number of at least 1, not '" + v + "'";
                return std::nullopt;
            }
            o.frames = frames;
            windowOnly = true;
        } else if (a == "--pause-at") {
            if (!value(v)) return std::nullopt;
            // Zero is a valid time, but negative values are refused because a negative pauseAtMs
            // means no pause was asked for.
            if (!ParseDouble(v, o.pauseAtMs) || !std::isfinite(o.pauseAtMs) || o.pauseAtMs < 0) {
                error = "--pause-at wants a playing time in ms, not '" + v + "'";
                return std::nullopt;
            }
            windowOnly = true;
        } else if (a == "--replay-out") {
            if (!value(o.replayOut)) return std::nullopt;
        } else if (a == "--quit-at") {
            if (!value(v)) return std::nullopt;
            // An unknown name gives an empty optional, the same state as no --quit-at at all, so
            // it must be turned into an error here. This option works with and without a window
            // and therefore leaves windowOnly alone.
            o.quitAt = ParsePlayMoment(v);
            if (!o.quitAt) {
                error = "--quit-at wants one of " + std::string(PlayMomentNames()) + ", not '" + v + "'";
                return std::nullopt;
            }
        } else {
            error = "unknown argument '" + a + "'";
            return std::nullopt;
        }
    }
    if (headless && windowOnly) {
        error = "--frames, --screenshot, --software and --pause-at are for the window, not --headless";
        return std::nullopt;
    }
    if (o.tutorial && !o.beatmapPath.empty()) {
        error = "--tutorial and --beatmap exclude each other";
        return std::nullopt;
    }
    // An empty path counts as not given, so `--beatmap ""` without --tutorial ends here too.
    if (o.beatmapPath.empty() && !o.tutorial) {
        error = "play needs --beatmap FILE (or --tutorial)";
        return std::nullopt;
    }
    if (headless && o.tutorial && o.input == PlayOptions::Input::None) {
        // Without a window nobody can press a key: the tutorial would only collect misses.
        error = "--headless --tutorial needs --autoplay or --inputs FILE (without a window nobody presses the keys)";
        return std::nullopt;
    }
    return o;
}

} // namespace Quorlin::Play

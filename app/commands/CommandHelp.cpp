/*
 * Holds the command line's help as fixed texts and picks one by command word. HelpTopicFor turns
 * the word into a topic, and PrintHelp writes that topic's text, a blank line and the global
 * options to the stream it is given. The general topic catches words without a text of their own
 * and prints the command list instead. The texts are plain constants that nothing here ties to the
 * option parsers, so an option, default or exit status changed there has to be changed here by
 * hand.
 */
#include "app/commands/CommandHelp.h"

#include "app/Version.h"

namespace Quorlin::App {

namespace {

// Shared tail of every help output, so a global option is described once. It has no usage line and
// no leading blank line, because PrintHelp puts the separator in front of it. The quoted setting
// name is a key users type, so it has to stay the same as the key the program reads.
constexpr const char* kGlobal = "global options (before or after the command):\n"
                                "  --help, -h      show the help (of the command, when one is given)\n"
                                "  --version       print the version\n"
                                "  --data-dir DIR  keep settings, the cache and the local server's database in DIR\n"
                                "  --api-host URL  talk to the game server at URL for this run (instead of the\n"
                                "                  setting \"quorlin.api_host\" or the game's own server)\n";

// Adjacent literals join into one string, so each source line carries its own \n and a comma
// between them would break the constant. Other texts lean on this one: my-music takes its play
// options, the flow's --json is defined as this one's plus a field, and replay reads what
// --replay-out writes. The exit statuses are a contract for scripts, with 3 kept for a headless
// time limit so that it cannot be mistaken for a failed set-up (1) or bad arguments (2).
constexpr const char* kPlay =
    "usage: quorlin play [--headless] (--beatmap FILE | --tutorial) [--music FILE.mp3] [--hp N] [--sid S]\n"
    "                    [--aid A] [--fps N] [--autoplay | --inputs FILE] [--ads none|fill|fail]\n"
    "                    [--revive accept|decline] [--json] [--quit-at MOMENT] [--replay-out FILE]\n"
    "                    [--frames N] [--screenshot FILE] [--software] [--pause-at MS]  (window only)\n"
    "\n"
    "Plays a stage in the window (music on the audio device, D F J K and the mouse judged, Escape\n"
    "pause) and prints the result. Exit status 0 when the play ended or the run was stopped (the\n"
    "window closed, --frames, --quit-at, SIGINT/SIGTERM), 2 bad arguments, 3 still playing after ten\n"
    "minutes (headless), 1 the play room could not be set up.\n"
    "\n"
    "  --headless          without a window, on virtual time, as fast as the machine goes\n"
    "  --beatmap FILE      a plain beatmap (JSON)      --tutorial  the built-in tutorial stage\n"
    "  --music FILE.mp3    the music (default: silence as long as the beatmap)\n"
    "  --hp N              the stage's blood (default 100)\n"
    "  --sid S, --aid A    the stage ids reported with the play\n"
    "  --fps N             headless frames a second (default 60)\n"
    "  --autoplay          every cell hit perfectly  --inputs FILE  scripted presses (\"<ms> down|up <lane>\")\n"
    "  --ads none|fill|fail whether the house-ad network fills, has no fill or fails to load\n"
    "  --revive accept|decline  what the headless runner answers to the revive offer (accept: the\n"
    "                      window presses the offer's continue too)\n"
    "  --json              summary, ending and per-cell grades as one JSON object\n"
    "  --quit-at MOMENT    stop once the game is at loading, countdown, playing, paused, revive or mainroom\n"
    "  --frames N          close after N frames     --screenshot FILE  save the last frame as a PNG\n"
    "  --software          the software renderer   --pause-at MS      ask for a pause at that playing time\n"
    "  --replay-out FILE   also write the play's replay (its finger events, frame by frame) to FILE\n";

// Statuses 0, 1 and 2 keep the meaning they have for play, while a differing headless result gets
// its own 4, since 3 is already play's time limit. A script can thus tell a replay that ran and
// disagreed (4) from a file that could not be played at all (2). The file options are for stages
// that have moved since the recording.
constexpr const char* kReplay =
    "usage: quorlin replay FILE [--headless] [--json] [--beatmap FILE] [--music FILE] [--frames N]\n"
    "\n"
    "Plays a replay written by `play --replay-out` again: in the window on real time, or headless on\n"
    "the recorded frames, where the result must equal the recorded one. Exit status 0 (headless: the\n"
    "same result), 4 the headless result differs, 2 not a replay this build can play (truncated,\n"
    "damaged, another format or rules version, impossible inputs, another beatmap), 1 the play room\n"
    "could not be set up.\n"
    "\n"
    "  --beatmap FILE, --music FILE  the stage's files when they are not where they were recorded\n"
    "  --frames N                    window only: close after N frames\n";

// The split between the two streams matters to pipes: the host line goes to standard error, so
// cutting the first tab-separated column from standard output gives the sids alone. The order of
// the columns is therefore part of the interface. The fallback described for --content is the one
// LocalServerBootstrap::StartIfNeeded applies: option, then setting, then demo catalogue.
constexpr const char* kStages =
    "usage: quorlin stages [--content DIR]   (also: quorlin --catalogue)\n"
    "\n"
    "Lists the stages of the API host (or the game's own server) as a tab-separated table on\n"
    "standard output: sid, aid, title, artist, difficulty, locked. The line naming the host goes\n"
    "to standard error.\n"
    "\n"
    "  --content DIR  the content of the game's own server (default: setting\n"
    "                 \"quorlin.content_dir\", else the demo catalogue)\n";

// --frames, --screenshot and --software are described in the play and flow texts as well, so a
// change to one of them touches all three; --frames is also in the replay text.
constexpr const char* kWindow =
    "usage: quorlin --window [--frames N] [--screenshot FILE] [--software] [--content DIR] [--toast KEY]\n"
    "\n"
    "Opens the desktop window with the play room scene (a test scene when it is missing).\n"
    "F11 fullscreen, F3 frame times, D F J K lanes, Escape pause.\n"
    "\n"
    "  --frames N         close after N frames\n"
    "  --screenshot FILE  save the last frame as a PNG on closing\n"
    "  --software         use the software renderer\n"
    "  --toast KEY        show the toast of a localized text (a developer aid)\n"
    "  --content DIR      the content of the game's own server\n";

// One text serves --stage, --start and --headless because they are entries to the same flow;
// asking for help on one shows the usage of all three. Exit statuses depend on the mode: with
// --script, 1 means a failed wait or expect and 2 a malformed script, while a plain headless run
// uses 1 for a failed load and 3 for the time limit. The --quit-at list is play's six moments plus
// settings, so a new moment usually belongs in both texts.
constexpr const char* kFlow =
    "usage: quorlin (--stage SID | --start) [--frames N] [--screenshot FILE] [--software] [--pause-at MS]\n"
    "               [--quit-at MOMENT] [--drop FILE] [--content DIR]\n"
    "       quorlin --headless [--stage SID] (--autoplay | --inputs FILE) [--fps N] [--ads none|fill|fail]\n"
    "               [--revive accept|decline] [--json] [--quit-at MOMENT] [--content DIR]\n"
    "       quorlin --headless --script FILE [--autoplay] [--json] [--clock MS]\n"
    "\n"
    "The game's flow: --stage plays that stage through the loading scene; --start starts as the game\n"
    "does (the splash, then the main list, which opens the guide when it has not been shown). In\n"
    "the window the run ends when the window is closed, Escape on the main list, --frames or\n"
    "SIGINT/SIGTERM (exit status 0).\n"
    "--headless runs the same flow without a window on virtual time and prints the play's result\n"
    "(--json: that of `play --json` plus \"progress_shown\", the loading percents); exit status 0\n"
    "played, 1 the load failed, 2 bad arguments or nothing to play, 3 time limit. --script runs\n"
    "the game from the splash with the file's actions (docs/script.md): 0 done, 1 a wait or expect\n"
    "failed, 2 a malformed script; --clock MS starts the virtual wall clock there.\n"
    "\n"
    "  --frames N         close after N frames       --screenshot FILE  save the last frame as a PNG\n"
    "  --software         the software renderer      --pause-at MS      ask for a pause at that playing time\n"
    "  --quit-at MOMENT   stop once the game is at loading, countdown, playing, paused, revive or mainroom\n"
    "                     (or settings: the settings panel open)\n"
    "  --settings         open the settings panel when the main list shows (window only)\n"
    "  --drop FILE        drop FILE on the window as a desktop does (an MP3 joins My music); the run\n"
    "                     ends once the song was added or refused, with the message on standard output\n"
    "  --content DIR      with no API host set (setting \"quorlin.api_host\"), the game starts its own\n"
    "                     server on 127.0.0.1; DIR is its content (default: setting\n"
    "                     \"quorlin.content_dir\", else the demo catalogue)\n";

// Refers to play for the options instead of repeating them, so an option added there needs no edit
// here. Stage ids are the song's AID with a suffix: a song kept as song7 is played as song7_easy,
// song7_normal or song7_hard.
constexpr const char* kMyMusic =
    "usage: quorlin add FILE.mp3 [--title T] [--artist A]\n"
    "       quorlin my-music [remove AID | play SID [play options]]\n"
    "\n"
    "add analyses an MP3 file (20 s to 10 min), makes its easy, normal and hard charts and keeps the\n"
    "song in My music, encrypted in the data folder. A file that is not MP3, is damaged, silent,\n"
    "too short or too long is refused and nothing is kept. my-music lists the kept songs, removes\n"
    "one, or plays a stage (AID_easy, AID_normal, AID_hard) offline with the options of play.\n";

} // namespace

// Compares whole words, case included, so --stage matches but --stage=5 does not and gets the
// general help. Words that share a text, such as stages and --catalogue, map to one topic.
HelpTopic HelpTopicFor(std::string_view command) {
    if (command == "play") return HelpTopic::Play;
    if (command == "replay") return HelpTopic::Replay;
    if (command == "stages" || command == "--catalogue") return HelpTopic::Stages;
    if (command == "--window") return HelpTopic::Window;
    if (command == "add" || command == "my-music") return HelpTopic::MyMusic;
    if (command == "--stage" || command == "--start" || command == "--headless") return HelpTopic::Flow;
    // Also the answer for open, whose only description is its line in the command list, and for an
    // empty or misspelt word; the caller gets no sign that the word was unknown.
    return HelpTopic::General;
}

void PrintHelp(HelpTopic topic, std::FILE* out) {
    // There is no default case: a topic added to the enum without a case here leaves the switch
    // and prints the general help. The texts are passed as arguments and not as the format, so a
    // percent sign in one would print as it is.
    switch (topic) {
    case HelpTopic::Play:
        std::fprintf(out, "%s\n%s", kPlay, kGlobal);
        return;
    case HelpTopic::Stages:
        std::fprintf(out, "%s\n%s", kStages, kGlobal);
        return;
    case HelpTopic::Window:
        std::fprintf(out, "%s\n%s", kWindow, kGlobal);
        return;
    case HelpTopic::Flow:
        std::fprintf(out, "%s\n%s", kFlow, kGlobal);
        return;
    case HelpTopic::MyMusic:
        std::fprintf(out, "%s\n%s", kMyMusic, kGlobal);
        return;
    case HelpTopic::Replay:
        std::fprintf(out, "%s\n%s", kReplay, kGlobal);
        return;
    // Breaks where the other cases return, because the general text is printed after the switch.
    case HelpTopic::General:
        break;
    }
    // This literal is the format itself, so a percent sign added to the command list must be
    // doubled. The two conversions take the version, which has to be a C string, and the global
    // options, in that order.
    std::fprintf(out,
                 "quorlin %s - a four-lane rhythm game\n"
                 "\n"
                 "usage: quorlin [global options] COMMAND [options]\n"
                 "\n"
                 "commands (quorlin COMMAND --help for each):\n"
                 "  --start     start as the game does: the guide when it has not been shown, else the main list\n"
                 "  --stage SID play that stage through the loading scene in the window\n"
                 "  --headless  the same flow without a window on virtual time; prints the play's result\n"
                 "  stages      list the stages of the API host (sid, aid, title, artist, difficulty, locked)\n"
                 "  --window    open the desktop window on the play room scene\n"
                 "  play        play a stage (a beatmap file or the tutorial) in the window or headless\n"
                 "  add FILE    chart an MP3 file of your own and keep it in My music\n"
                 "  my-music    list, remove or play the songs of My music\n"
                 "  replay      play a replay again, in the window or headless (checked against its result)\n"
                 "  open URL    hand a quorlin:// link to the game running on the data folder\n"
                 "\n"
                 "%s",
                 QUORLIN_VERSION, kGlobal);
}

} // namespace Quorlin::App

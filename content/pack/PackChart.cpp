/*
 * Takes the bytes of an MP3 through decoding, analysis and scoring to three beatmaps and a JSON
 * song record, all held in memory. Saving is a separate step, so the command writes only once
 * charting has succeeded as a whole. The record names its files by fixed relative names, which
 * must match the names used when the folder is written. Decoder and analyser failures are turned
 * into PackError, and the command puts the path of the input in front.
 */
#include "content/pack/PackChart.h"

#include "content/pack/AnalysisScore.h"
#include "content/pack/PackError.h"
#include "content/pack/PackFiles.h"
#include "platform/audio/Mp3Decoder.h"
#include "tools/analysis/SongAnalyzer.h"
#include "tools/synth/ChartGenerator.h"

#include <nlohmann/json.hpp>

#include <system_error>

namespace Quorlin::Pack {
namespace {

// Accepts an ID3 tag or an MPEG frame sync, which is eleven set bits: FF FB passes since FB & E0 =
// E0, while FF 1B fails. The size test comes first because the bytes are then read by index. This
// is only a cheap look at the start; the decoder still judges the rest.
bool LooksLikeMp3(Platform::ByteView data) {
    if (data.size() < 4) return false;
    if (data[0] == 'I' && data[1] == 'D' && data[2] == '3') return true;
    return data[0] == 0xFF && (data[1] & 0xE0) == 0xE0;
}

// An empty value takes the fallback, but one made only of spaces and tabs is refused. Trimming "
// My Song\t" finds first = 2 and last = 8, so 7 bytes are kept. The limit counts bytes after
// trimming, not characters.
std::string CheckedText(const std::string& value, const std::string& what, const std::string& fallback) {
    const auto first = value.find_first_not_of(" \t");
    if (value.empty()) return fallback;
    if (first == std::string::npos) throw PackError("the " + what + " is empty");
    const std::string trimmed = value.substr(first, value.find_last_not_of(" \t") - first + 1);
    if (trimmed.size() > MaxTitleBytes) throw PackError("the " + what + " is longer than 120 bytes");
    // The unsigned type matters: where char is signed, the bytes of UTF-8 letters from 0x80 up
    // would be negative and count as control characters. Line breaks and inner tabs are refused
    // here.
    for (const unsigned char c : trimmed) {
        if (c < 0x20 || c == 0x7f) throw PackError("the " + what + " holds control characters");
    }
    return trimmed;
}

} // namespace

ChartedSong ChartMusic(Platform::ByteView mp3, const ChartOptions& options,
                       const std::function<void(double)>& progress) {
    ChartedSong song;
    song.title = CheckedText(options.title, "title", "Untitled");
    song.artist = CheckedText(options.artist, "artist", "Unknown artist");
    if (!LooksLikeMp3(mp3)) throw PackError("the file is not an MP3 file");
    // Calling an empty std::function throws, so the default of no progress has to be tested for.
    auto report = [&](double f) {
        if (progress) progress(f);
    };
    Platform::Mp3DecodeLimits limits;
    limits.maxSeconds = MaxChartSeconds;
    Platform::AudioClipPtr clip;
    try {
        // Decoding fills the first 0.3 of the progress and analysis the next 0.65. Halfway through
        // each step the caller sees 0.15 and 0.625; 1.0 is reported only when the song is
        // complete.
        clip = Platform::Mp3Decoder::DecodeMemory(mp3, "music", limits,
                                                  [&](float f) { report(0.3 * static_cast<double>(f)); });
    } catch (const Platform::Mp3DecodeError& e) {
        throw PackError(std::string("the MP3 file cannot be decoded: ") + e.what());
    }
    Analysis::AnalysisLimits analysisLimits;
    analysisLimits.minSeconds = MinChartSeconds;
    analysisLimits.maxSeconds = MaxChartSeconds;
    Analysis::SongAnalysis analysis;
    try {
        analysis = Analysis::SongAnalyzer::Analyze(clip->Data(), clip->SampleRate(), clip->Channels(), analysisLimits,
                                                   [&](double f) { report(0.3 + 0.65 * f); });
    } catch (const Analysis::AnalysisError& e) {
        throw PackError(e.what());
    }
    // The samples are not needed for charting, so this hold on them is dropped before the score is
    // built.
    clip.reset();
    const Synth::SongScore score = ScoreFromAnalysis(analysis);
    song.lengthMs = score.lengthMs;
    song.bpm = score.tempo;
    // Runs parallel to the difficulties below; both arrays must keep the same order.
    std::string* texts[] = {&song.easy, &song.normal, &song.hard};
    const Synth::ChartDifficulty difficulties[] = {Synth::ChartDifficulty::Easy, Synth::ChartDifficulty::Normal,
                                                   Synth::ChartDifficulty::Hard};
    for (int d = 0; d < 3; ++d) {
        const Synth::Chart chart = Synth::ChartGenerator::Generate(score, difficulties[d]);
        // One empty difficulty refuses the whole song, so a returned song has cells in all three
        // charts.
        if (chart.cells.empty()) throw PackError("the song has no notes to play");
        *texts[d] = chart.ToBeatmapJson();
    }
    // The ordered type keeps the keys in the order they are added, which keeps the text of the
    // record stable.
    nlohmann::ordered_json record;
    record["title"] = song.title;
    record["artist"] = song.artist;
    record["music"] = "song.mp3";
    record["beatmaps"] = {{"easy", "easy.json"}, {"normal", "normal.json"}, {"hard", "hard.json"}};
    song.songRecord = record.dump(2) + "\n";
    report(1.0);
    return song;
}

void WriteChartedSong(const ChartedSong& song, Platform::ByteView mp3, const std::filesystem::path& outDir) {
    WriteSongFiles(outDir, mp3, song.easy, song.normal, song.hard);
    // Last: a folder with a song record is a whole song.
    WriteFileAtomically(outDir / "song.json", Platform::AsBytes(song.songRecord));
}

PackCommand ChartCommand() {
    PackCommand c;
    c.name = "chart";
    c.synopsis = "SONG.mp3 OUT_DIR [--title TITLE] [--artist ARTIST]";
    c.summary = "make the three beatmaps of any MP3 song by analysing its music";
    c.help = "Decodes SONG.mp3 (20 s to 10 min), finds its onsets, beats, held notes and loudness,\n"
             "and writes into OUT_DIR (created if missing):\n"
             "  easy.json    plain beatmaps, denser from easy to hard, fair by the same rules\n"
             "  normal.json  as the synthesised songs' charts\n"
             "  hard.json\n"
             "  song.mp3     the music as given\n"
             "  song.json    the song record (title, artist, music, beatmaps), so OUT_DIR can be\n"
             "               a song folder of a catalogue source\n"
             "TITLE defaults to the file's name, ARTIST to \"Unknown artist\". The same file always\n"
             "gives the same bytes. A file that is not MP3, is damaged, silent, too short or too\n"
             "long is refused and nothing is written.\n";
    c.positionals = {"SONG.mp3", "OUT_DIR"};
    c.valueOptions = {"--title", "--artist"};
    c.run = [](const PackArgs& args, std::ostream& out, std::ostream& err) {
        const std::filesystem::path in = args.positional[0];
        std::error_code ec;
        // A failed size query is passed over here, because ReadWholeFile then meets the problem
        // and reports it with its reason.
        const auto size = std::filesystem::file_size(in, ec);
        // The decoder's own input limit, checked before the file is read into memory.
        if (!ec && size > Platform::Mp3DecodeLimits{}.maxInputBytes) {
            throw PackError(in.string() + ": the file is too large for a song");
        }
        const Platform::Bytes mp3 = ReadWholeFile(in);
        ChartOptions options;
        // Without the option, "songs/My Tune.mp3" gives "My Tune". An option given with an empty
        // value stays empty, and ChartMusic then uses "Untitled".
        options.title = args.Option("--title") ? *args.Option("--title") : in.stem().string();
        if (const std::string* artist = args.Option("--artist")) options.artist = *artist;
        err << "analysing " << in.string() << "\n";
        ChartedSong song;
        // ChartMusic sees only bytes and cannot name the file, so the path is added here. The
        // write below stays outside, as its errors already name their own paths.
        try {
            song = ChartMusic(mp3, options);
        } catch (const PackError& e) {
            throw PackError(in.string() + ": " + e.what());
        }
        WriteChartedSong(song, mp3, args.positional[1]);
        out << "charted '" << song.title << "' (" << song.lengthMs << " ms, " << song.bpm << " BPM) to "
            << args.positional[1] << "\n";
        return PackTool::ExitOk;
    };
    return c;
}

} // namespace Quorlin::Pack

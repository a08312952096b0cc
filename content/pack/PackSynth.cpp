/*
 * Renders a text description into an MP3 and three beatmaps. The music and the charts come from
 * one rendering, so the notes are taken from the score itself and need no analysis of the sound.
 * Everything is made in memory first; the command then writes the folder and reports the title,
 * length and size.
 */
#include "content/pack/PackSynth.h"

#include "content/pack/PackError.h"
#include "content/pack/PackFiles.h"
#include "platform/audio/Mp3Encoder.h"
#include "tools/synth/ChartGenerator.h"
#include "tools/synth/SongDescription.h"
#include "tools/synth/SongSynth.h"

#include <system_error>

namespace Quorlin::Pack {

SynthesizedSong SynthesizeSong(const std::string& description) {
    Synth::SongDescription parsed;
    try {
        // Only a bad description is translated here, keeping the parser's message behind a prefix.
        parsed = Synth::SongDescription::Parse(description);
    } catch (const Synth::SongDescriptionError& e) {
        throw PackError(std::string("bad song description: ") + e.what());
    }
    const Synth::RenderedSong rendered = Synth::SongSynth::Render(parsed);
    SynthesizedSong song;
    song.title = parsed.title;
    // The length comes from the description, not from counting the rendered samples.
    song.lengthMs = static_cast<int32_t>(parsed.LengthMs());
    song.mp3 = Platform::Mp3Encoder::Encode(rendered.pcm, rendered.sampleRate, rendered.channels);
    // All three difficulties read the same score and differ only in the value passed to the
    // generator.
    song.easy = Synth::ChartGenerator::Generate(rendered.score, Synth::ChartDifficulty::Easy).ToBeatmapJson();
    song.normal = Synth::ChartGenerator::Generate(rendered.score, Synth::ChartDifficulty::Normal).ToBeatmapJson();
    song.hard = Synth::ChartGenerator::Generate(rendered.score, Synth::ChartDifficulty::Hard).ToBeatmapJson();
    return song;
}

// Writes music and beatmaps only. Unlike WriteChartedSong it adds no "song.json", so the folder
// has no song record of its own.
void WriteSynthesizedSong(const SynthesizedSong& song, const std::filesystem::path& outDir) {
    WriteSongFiles(outDir, song.mp3, song.easy, song.normal, song.hard);
}

PackCommand SynthCommand() {
    PackCommand c;
    c.name = "synth";
    c.synopsis = "DESCRIPTION OUT_DIR";
    c.summary = "make a song (MP3) and its three beatmaps from a text description";
    c.help = "Reads the song description file DESCRIPTION (entries name=value: style, tempo,\n"
             "length, seed, key, scale, title) and writes into OUT_DIR (created if missing):\n"
             "  song.mp3     the rendered song, 44100 Hz stereo, 128 kbit/s\n"
             "  easy.json    plain beatmaps whose cells follow the song's notes\n"
             "  normal.json\n"
             "  hard.json\n"
             "The same description always gives the same bytes. Each file is written under a\n"
             "temporary name and renamed, so a failure leaves no half-written file.\n";
    c.positionals = {"DESCRIPTION", "OUT_DIR"};
    c.run = [](const PackArgs& args, std::ostream& out, std::ostream& err) {
        const std::string text = Platform::ToString(ReadWholeFile(args.positional[0]));
        // Progress goes to the error stream, which leaves the output stream with just the result
        // line.
        err << "rendering " << args.positional[0] << "\n";
        // Finished before the first write, so a description that is refused creates no folder.
        const SynthesizedSong song = SynthesizeSong(text);
        WriteSynthesizedSong(song, args.positional[1]);
        out << "wrote '" << song.title << "' (" << song.lengthMs << " ms, " << song.mp3.size() << " bytes of MP3) to "
            << args.positional[1] << "\n";
        return PackTool::ExitOk;
    };
    return c;
}

} // namespace Quorlin::Pack

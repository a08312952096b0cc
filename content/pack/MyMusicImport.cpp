/*
 * Turns one MP3 file into a stored song: quick checks on the path, a full read, charting, then the
 * store. Add comes last, so an error while reading or charting leaves the store untouched.
 */
#include "content/pack/MyMusicImport.h"

#include <system_error>

#include "content/pack/PackChart.h"
#include "content/pack/PackError.h"
#include "content/pack/PackFiles.h"
#include "platform/audio/Mp3Decoder.h"

namespace Quorlin::Pack {

Korvo::Game::MyMusicSong ImportToMyMusic(const std::filesystem::path& file, Korvo::Game::MyMusicStore& store,
                                         const MyMusicImportOptions& options,
                                         const std::function<void(double)>& progress) {
    std::error_code ec;
    // A dropped path may name anything: a pipe would block the read forever.
    const auto status = std::filesystem::status(file, ec);
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw PackError("cannot read '" + file.string() + "': not a regular file");
    // The size is compared before the read, so a file over the decoder's limit is refused without
    // loading it. A failed query is not reported here; ReadWholeFile then meets the same path.
    const auto size = std::filesystem::file_size(file, ec);
    if (!ec && size > Platform::Mp3DecodeLimits{}.maxInputBytes) throw PackError("the file is too large for a song");
    const Platform::Bytes mp3 = ReadWholeFile(file);
    ChartOptions chart;
    chart.title = options.title.empty() ? file.stem().string() : options.title;
    chart.artist = options.artist;
    const ChartedSong charted = ChartMusic(mp3, chart, progress);
    Korvo::Game::MyMusicCharts charts;
    charts.title = charted.title;
    charts.artist = charted.artist;
    charts.lengthMs = charted.lengthMs;
    charts.bpm = static_cast<float>(charted.bpm);
    // The song keeps the file's own bytes, not re-encoded audio.
    charts.mp3 = mp3;
    charts.easy = charted.easy;
    charts.normal = charted.normal;
    charts.hard = charted.hard;
    return store.Add(charts);
}

} // namespace Quorlin::Pack

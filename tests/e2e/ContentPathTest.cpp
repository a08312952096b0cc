// The game's whole content path against its own server: catalogue list, stage refresh, download,
// cache, decryption, decoding and reading, then the same stage again from the cache alone.
#include "E2eFixture.h"

#include "app/play/HeadlessPlay.h"
#include "content/fetch/BeatmapFetcher.h"
#include "content/fetch/DecryptorUtils.h"
#include "content/fetch/StageInfoFetcher.h"
#include "platform/audio/AudioClipLoader.h"
#include "platform/audio/Mp3Decoder.h"
#include "platform/crypto/Bytes.h"
#include "playroom/rules/StageJsonParser.h"
#include "services/NetSettings.h"

namespace QuorlinE2e {
namespace {

using namespace Korvo::Game;
using Quorlin::Platform::AudioClipLoader;

class ContentPathTest : public E2eFixture {
protected:
    // Fetches the beatmap and the music of `stage` with fresh fetchers, as the loader does.
    struct Loaded {
        std::optional<BeatmapModel> beatmap;
        std::optional<std::string> musicUrl;
        bool beatmapError = false;
        bool musicError = false;
    };
    Loaded Load(const StageModel& stage) {
        Loaded out;
        BeatmapFetcher beatmapFetcher;
        auto beatmapTask = beatmapFetcher.FetchBeatmap(stage, *stage.stage->beatmap);
        EXPECT_TRUE(Finish(beatmapTask));
        out.beatmap = beatmapTask.Result();
        out.beatmapError = beatmapFetcher.hasError;
        BeatmapFetcher musicFetcher;
        auto musicTask = musicFetcher.FetchBPMDPath(stage, *stage.stage->beatmapData);
        EXPECT_TRUE(Finish(musicTask));
        out.musicUrl = musicTask.Result();
        out.musicError = musicFetcher.hasError;
        return out;
    }
};

TEST_F(ContentPathTest, FetchesRefreshesDownloadsDecryptsAndReplaysFromTheCache) {
    StartLocalServer();
    const std::string host = Korvo::Utility::NetSettings::ApiHost();
    ASSERT_EQ(host, local->BaseUrl());

    // The list, signed by the client and checked by the server.
    auto list = List();
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->items);
    ASSERT_EQ(list->items->size(), 1u);
    const AudioModel& song = list->items->front();
    EXPECT_EQ(song.aid, kAid);
    ASSERT_EQ(song.GetAllDifficulties().size(), 3u);
    ASSERT_TRUE(list->filters);
    EXPECT_EQ(list->filters->size(), 1u);

    // Refresh the easy stage; the server published its relative addresses under its own.
    StageModel listed = *song.easy;
    StageInfoFetcher info(listed);
    auto refresh = info.StartAsync();
    ASSERT_TRUE(Finish(refresh));
    auto [stage, refreshedSong] = refresh.Result();
    ASSERT_FALSE(info.hasError);
    ASSERT_TRUE(stage && refreshedSong);
    EXPECT_EQ(*stage, listed);
    EXPECT_EQ(refreshedSong->aid, kAid);
    ASSERT_TRUE(stage->stage->beatmap && stage->stage->beatmapData);
    EXPECT_EQ(stage->stage->beatmap->url->rfind(host + "/files/", 0), 0u) << *stage->stage->beatmap->url;
    EXPECT_EQ(stage->stage->beatmapData->url->rfind(host + "/files/", 0), 0u) << *stage->stage->beatmapData->url;

    // Download, cache, decrypt: the beatmap is the chart the tool was given, action for action.
    Loaded first = Load(*stage);
    ASSERT_FALSE(first.beatmapError);
    ASSERT_FALSE(first.musicError);
    ASSERT_TRUE(first.beatmap);
    auto source = StageJsonParser::Read(Song().easy);
    ASSERT_TRUE(source);
    ASSERT_EQ(first.beatmap->actions.size(), source->actions.size());
    for (size_t i = 0; i < source->actions.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(first.beatmap->actions[i].ts, source->actions[i].ts);
        EXPECT_EQ(first.beatmap->actions[i].keyValue, source->actions[i].keyValue);
        EXPECT_EQ(first.beatmap->actions[i].duration, source->actions[i].duration);
    }
    EXPECT_EQ(first.beatmap->bpm, source->bpm);

    // The music decodes into a clip of the song's length.
    ASSERT_TRUE(first.musicUrl);
    auto clip = AudioClipLoader::LoadFromFileUrl(*first.musicUrl);
    ASSERT_TRUE(clip);
    const double seconds = static_cast<double>(clip->Samples()) / clip->SampleRate();
    EXPECT_NEAR(seconds * 1000.0, Song().lengthMs, 100.0);
    // The decrypted music is the MP3 the tool encoded.
    const std::string decrypted = ReadText(AudioClipLoader::PathFromFileUrl(*first.musicUrl));
    EXPECT_EQ(decrypted, Quorlin::Platform::ToString(Song().mp3));

    // Both files are cached under their md5 names.
    for (const RemoteLocationModel* rl : {&*stage->stage->beatmap, &*stage->stage->beatmapData}) {
        const std::string ext = rl == &*stage->stage->beatmap ? ".bpm" : ".bpmd";
        EXPECT_TRUE(fs::is_regular_file(dataDir / (*rl->md5 + ext))) << *rl->md5 << ext;
    }
    EXPECT_TRUE(events.empty()) << events.front().label;

    // The downloaded stage, played by the autoplay bot, is all perfect: three points a cell.
    {
        Quorlin::Play::PlayOptions play;
        play.beatmapPath = (dataDir / "downloaded.json").string();
        // The cache keeps the beatmap as served; the runner reads it decrypted.
        const std::string url = *stage->stage->beatmap->url;
        const std::string cached = ReadText(dataDir / (*stage->stage->beatmap->md5 + ".bpm"));
        const std::string plain = DecryptorUtils::DecryptorToString(url.substr(url.rfind('/') + 1),
                                                                    Quorlin::Platform::AsBytes(cached));
        ASSERT_EQ(StageJsonParser::ParseFromJsonString(plain)->actions.size(), first.beatmap->actions.size());
        WriteText(play.beatmapPath, plain);
        play.musicPath = AudioClipLoader::PathFromFileUrl(*first.musicUrl);
        play.sid = *stage->stage->sid;
        play.hp = stage->stage->hp;
        play.fps = 30;
        play.input = Quorlin::Play::PlayOptions::Input::Autoplay;
        const auto outcome = Quorlin::Play::HeadlessPlay::Run(play, QUORLIN_ASSETS_DIR);
        EXPECT_EQ(outcome.exitStatus, 0);
        EXPECT_EQ(outcome.ending, "finish");
        const auto summary = SummaryOf(outcome.summary);
        const int nodes = std::stoi(summary.at("node_count"));
        EXPECT_GT(nodes, 0);
        EXPECT_EQ(std::stoi(summary.at("score")), 3 * nodes);
        EXPECT_EQ(summary.at("perfect"), summary.at("node_count"));
        events.clear(); // the play room's own tracking
    }

    // With the server gone, the same stage loads from the cache alone.
    local->Stop();
    EXPECT_EQ(Korvo::Utility::NetSettings::ApiHost(), "");
    fs::remove(AudioClipLoader::PathFromFileUrl(*first.musicUrl));
    Loaded second = Load(*stage);
    EXPECT_FALSE(second.beatmapError);
    EXPECT_FALSE(second.musicError);
    ASSERT_TRUE(second.beatmap);
    EXPECT_EQ(second.beatmap->actions.size(), source->actions.size());
    ASSERT_TRUE(second.musicUrl);
    EXPECT_EQ(ReadText(AudioClipLoader::PathFromFileUrl(*second.musicUrl)), decrypted);
    EXPECT_TRUE(events.empty());
}

} // namespace
} // namespace QuorlinE2e

/*
 * Checks how file addresses become local paths, then loads a generated MP3 through such an
 * address. Malformed addresses and undecodable files must raise different exceptions.
 */
#include "platform/audio/AudioClipLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "AudioFixtures.h"

namespace Quorlin::Platform {
namespace {

TEST(AudioClipLoader, TurnsFileAddressesIntoLocalPaths) {
    // Covers an empty host, localhost, percent escapes (%20 is a space, %2B a plus) and a query,
    // which is dropped.
    const struct {
        const char* url;
        const char* path;
    } good[] = {
        {"file:///data/cache/song.mp3", "/data/cache/song.mp3"},
        {"file://localhost/data/song.mp3", "/data/song.mp3"},
        {"file:///data/my%20song%2Bmix.mp3", "/data/my song+mix.mp3"},
        {"file:///data/song.mp3?v=2", "/data/song.mp3"},
    };
    for (const auto& c : good)
        EXPECT_EQ(AudioClipLoader::PathFromFileUrl(c.url), c.path) << c.url;

    const char* bad[] = {"",
                         "/data/song.mp3",
                         "http://127.0.0.1/song.mp3",
                         "file://song.mp3",
                         "file://host/data/song.mp3",
                         "file:///data/song%2",
                         "file:///data/song%zz.mp3",
                         "file:///data/song.mp3%00.txt"};
    for (const char* url : bad)
        EXPECT_THROW(AudioClipLoader::PathFromFileUrl(url), std::invalid_argument) << url;
}

TEST(AudioClipLoader, LoadsTheMp3AtAFileAddress) {
    const auto dir = std::filesystem::absolute(std::filesystem::path(::testing::TempDir()) / "cliploader");
    std::filesystem::create_directories(dir);
    const auto path = dir / "music file.mp3";
    const auto mp3 = Fixtures::SineMp3(48000, 2, 1.25);
    // The unnamed stream closes at the end of this statement, so the data is on disk before
    // loading.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(mp3.data()), static_cast<std::streamsize>(mp3.size()));
    std::string url = "file://";
    for (char c : path.string())
        url += c == ' ' ? std::string("%20") : std::string(1, c);

    float lastProgress = 0.0f;
    const auto clip = AudioClipLoader::LoadFromFileUrl(url, [&](float p) { lastProgress = p; });
    EXPECT_EQ(clip->SampleRate(), 48000);
    EXPECT_EQ(clip->Channels(), 2);
    // Samples are counted per channel: 1.25 s * 48000 = 60000, not 120000 for stereo.
    EXPECT_EQ(clip->Samples(), 60000);
    EXPECT_EQ(lastProgress, 1.0f);

    // The address stays valid while the file becomes empty, so the error must come from decoding.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "";
    EXPECT_THROW(AudioClipLoader::LoadFromFileUrl(url), Mp3DecodeError);
}

} // namespace
} // namespace Quorlin::Platform

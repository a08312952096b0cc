#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../platform/audio/AudioFixtures.h"
#include "screens/LoadingPresenter.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/core/MainThreadDispatcher.h"

namespace Korvo::Game {
namespace {

using namespace Quorlin::Platform;
namespace fs = std::filesystem;

class ClipLoading : public ::testing::Test {
protected:
    void SetUp() override {
        _dir = fs::temp_directory_path() / ("quorlin-clip-" + std::to_string(::getpid()));
        fs::create_directories(_dir);
    }
    void TearDown() override { fs::remove_all(_dir); }

    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const fs::path p = _dir / name;
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<std::streamsize>(bytes.size()));
        return "file://" + p.string();
    }

    HeadlessBackend _backend{60.0};
    fs::path _dir;
};

TEST_F(ClipLoading, DecodesOnAWorkerAndResumesOnTheMainThreadWithProgress) {
    const std::string url = Write("song.mp3", Fixtures::SineMp3(44100, 2, 2.0));
    std::vector<float> progress;
    bool progressOnMain = true;
    auto task = LoadingPresenter::GetAudioClipFromFileAsync(url, [&](float v) {
        progressOnMain = progressOnMain && MainThreadDispatcher::Instance().IsMainThread();
        progress.push_back(v);
    });
    ASSERT_TRUE(_backend.RunUntil([&] { return task.IsDone(); }, 10));
    AudioClipPtr clip = task.Result();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->SampleRate(), 44100);
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_NEAR(clip->Length(), 2.0f, 0.001f);
    _backend.RunFrames(2);  // progress posted by the worker lands by the next frames
    EXPECT_TRUE(progressOnMain);
    ASSERT_FALSE(progress.empty());
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
}

TEST_F(ClipLoading, BadFilesFailToTheAwaiter) {
    const std::string notMp3 = Write("notes.mp3", std::vector<uint8_t>(4096, 'x'));
    const std::string empty = Write("empty.mp3", {});
    for (const std::string& url : {notMp3, empty, std::string("file://") + (_dir / "missing.mp3").string(),
                                   std::string("http://127.0.0.1/song.mp3")}) {
        auto task = LoadingPresenter::GetAudioClipFromFileAsync(url);
        ASSERT_TRUE(_backend.RunUntil([&] { return task.IsDone(); }, 10)) << url;
        EXPECT_TRUE(task.IsFaulted()) << url;
        EXPECT_ANY_THROW(task.Result()) << url;
    }
}

} // namespace
} // namespace Korvo::Game

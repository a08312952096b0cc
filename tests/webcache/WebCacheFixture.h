/*
 * Gives each test a reset engine, default cache settings and a temporary directory, then lets it
 * drive the cache frame by frame. A request built by Make copies its callback's report into an
 * Outcome, and PumpUntil runs frames until a condition on that Outcome holds. Time moves only when
 * a test changes nowMs, so expiry can be crossed without waiting. A derived fixture that overrides
 * SetUp has to call this one first, since the paths are set here.
 */
#pragma once
// The web cache on the headless backend with a data directory of its own and a wall clock the
// test sets. Real transfers are awaited (HttpClient::WaitIdle, the worker pool) between frames,
// so every run takes the same frames whatever the machine's speed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/core/AppPaths.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Time.h"
#include "platform/core/WorkerPool.h"
#include "platform/engine/Engine.h"
#include "platform/net/HttpClient.h"
#include "webcache/CacherSettings.h"
#include "webcache/Request.h"
#include "webcache/Texture2DRequest.h"
#include "webcache/WebCacher.h"

namespace Korvo::WebCache::Testing {

// What a completion callback reported.
struct Outcome {
    int calls = 0;
    bool success = false;
    // Stays -1 until a callback has reported, so it cannot be mistaken for an HTTP status.
    int64_t code = -1;
    std::string error;
    ESourceType source = ESourceType::None;
    RequestDataPtr data;
};

class WebCacheTest : public ::testing::Test {
protected:
    static constexpr int64_t kStartMs = 1'700'000'000'000;

    void SetUp() override {
        Quorlin::Platform::FrameLoop::Instance().Clear();
        _backend = std::make_unique<Quorlin::Platform::HeadlessBackend>(60.0);
        nowMs = kStartMs;
        // The lambda reads the member at each call, so adding to nowMs moves the clock at once. It
        // captures this, so TearDown has to reset Time before the fixture is destroyed.
        Quorlin::Platform::Time::SetWallClockSource([this] { return nowMs; });
        auto& engine = Quorlin::Platform::Engine::Instance();
        engine.Reset();
        engine.SetAssetsRoot(QUORLIN_ASSETS_DIR);
        engine.Attach();
        CacherSettings::Reset();
        std::string pattern = (std::filesystem::temp_directory_path() / "quorlin-webcache-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so pattern holds the real directory name
        // afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dataDir = pattern;
        Quorlin::Platform::AppPaths::SetDataDir(dataDir);
        cacheDir = dataDir / "caches";
    }

    void TearDown() override {
        Quorlin::Platform::Engine::Instance().Reset();
        Quorlin::Platform::HttpClient::WaitIdle(std::chrono::seconds(10));
        Quorlin::Platform::FrameLoop::Instance().Clear();
        _backend.reset();
        Quorlin::Platform::Time::Reset();
        CacherSettings::Reset();
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::filesystem::remove_all(dataDir, ec);
    }

    WebCacher& Cacher() { return *WebCacher::Instance(); }

    // One frame, after every transfer and file job in flight has finished.
    void Frame() {
        Quorlin::Platform::HttpClient::WaitIdle(std::chrono::seconds(10));
        Quorlin::Platform::WorkerPool::Instance().WaitIdle(std::chrono::seconds(10));
        _backend->RunFrame();
    }
    // The condition is tested before each frame, so one that already holds runs none, and once
    // more after the last frame. False means maxFrames frames were not enough.
    bool PumpUntil(const std::function<bool()>& done, int maxFrames = 50) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }

    template <class R = BytesRequest> std::shared_ptr<R> Make(const std::string& url, Outcome& out) {
        auto request = std::make_shared<R>(url);
        // The callback keeps a reference to out, which must therefore outlive any call to it.
        // Counting calls, instead of setting a flag, lets a test notice a repeated callback.
        request->SetCallback([&out](Request& r, bool success, int64_t code, const std::string& error) {
            ++out.calls;
            out.success = success;
            out.code = code;
            out.error = error;
            out.source = r.SourceType();
            out.data = r.Data;
        });
        return request;
    }

    // Loads and waits for the callback.
    Outcome Fetch(const std::string& url, bool memory = true, bool disk = true) {
        Outcome out;
        auto request = Make(url, out);
        request->Load(memory, disk, 10, true);
        EXPECT_TRUE(PumpUntil([&] { return out.calls > 0; })) << url;
        return out;
    }

    static std::string Text(const Outcome& out) {
        const std::string* bytes = out.data ? out.data->As<std::string>() : nullptr;
        return bytes ? *bytes : std::string("<none>");
    }

    static void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream is closed at the end of this statement, so the file can be read or
        // served right after.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }
    // A file that cannot be opened reads as an empty string.
    static std::string ReadFile(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    int64_t nowMs = kStartMs;
    // Whole seconds, rounded down: the start time gives 1700000000.
    int64_t NowSeconds() const { return nowMs / 1000; }
    std::filesystem::path dataDir;
    std::filesystem::path cacheDir;

private:
    std::unique_ptr<Quorlin::Platform::HeadlessBackend> _backend;
};

} // namespace Korvo::WebCache::Testing

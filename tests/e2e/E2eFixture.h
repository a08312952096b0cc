#pragma once
// One tiny catalogue per test program (one synthesised song, locked behind an advertisement,
// three stages), a data directory per test, the platform's service hooks as the game installs
// them, and the game's server started in-process by LocalServerBootstrap.
#include "app/bootstrap/LocalServerBootstrap.h"
#include "app/bootstrap/ServiceSetup.h"
#include "content/fetch/CacheManager.h"
#include "playroom/rules/ResultSummary.h"
#include "content/records/StageListData.h"
#include "content/pack/PackCatalogue.h"
#include "content/pack/PackSynth.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/WorkerPool.h"
#include "platform/net/HttpError.h"
#include "services/NetworkHelper.h"
#include "services/ServiceHooks.h"
#include "services/Tracker.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace QuorlinE2e {

namespace fs = std::filesystem;
using Korvo::Utility::OrderedStringMap;

constexpr const char* kSongDescription = "style=electro; tempo=150; length=8; seed=11; title=Loop Back\n";
constexpr const char* kAid = "loop-back";

inline fs::path UniqueTempDir(const std::string& what) {
    static std::atomic<int> serial{0};
    fs::path dir = fs::temp_directory_path() /
                   ("quorlin-e2e-" + what + "-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

inline void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A play's summary by key ("score", "node_count", ...).
inline std::map<std::string, std::string> SummaryOf(const Korvo::Game::ResultSummary& summary) {
    std::map<std::string, std::string> out;
    for (const auto& [key, value] : summary.ToDict()) out[key] = value;
    return out;
}

class E2eFixture : public ::testing::Test {
protected:
    // Rendering takes a while (longer under the sanitizers), so the catalogue is made once.
    static void SetUpTestSuite() {
        s_root = UniqueTempDir("catalogue");
        const fs::path src = s_root / "src";
        s_song = std::make_unique<Quorlin::Pack::SynthesizedSong>(Quorlin::Pack::SynthesizeSong(kSongDescription));
        Quorlin::Pack::WriteSynthesizedSong(*s_song, src / kAid);
        WriteText(src / "catalogue.json", std::string(R"({"songs": [")") + kAid + R"("], "filters": [
            {"id": "g3", "type": 1, "title": "Electronic", "genre": 3}]})");
        WriteText(src / kAid / "song.json", R"({"title": "Loop Back", "artist": "Test Rig", "genre": 3,
            "unlock_type": 1, "music": "song.mp3",
            "beatmaps": {"easy": "easy.json", "normal": "normal.json", "hard": "hard.json"}})");
        Quorlin::Pack::CatalogueOptions options;
        options.jobs = 1;
        Quorlin::Pack::BuildCatalogue(src, s_root / "catalogue", options);
    }

    static void TearDownTestSuite() {
        s_song.reset();
        std::error_code ec;
        fs::remove_all(s_root, ec);
    }

    void SetUp() override {
        dataDir = UniqueTempDir("data");
        Quorlin::Platform::SettingsStore::Instance().Open(dataDir);
        Korvo::Game::CacheManager::SetPersistentDataPath(dataDir.string());
        Quorlin::App::ServiceSetup::Install();
        Korvo::Game::Tracker::SetEventLogSink([this](const Korvo::Game::LogEvent& e) { events.push_back(e); });
    }

    void TearDown() override {
        local.reset();
        Quorlin::App::ServiceSetup::ClearRunSettings();
        Korvo::Game::Tracker::ResetSinks();
        Korvo::Utility::ServiceHooks::Reset();
        Quorlin::Platform::SettingsStore::Instance().DeleteAll();
        std::error_code ec;
        fs::remove_all(dataDir, ec);
    }

    static fs::path CatalogueDir() { return s_root / "catalogue"; }
    static const Quorlin::Pack::SynthesizedSong& Song() { return *s_song; }

    // Starts the game's server the way the game does, on this test's data directory.
    // `clockMs` empty: the server keeps the game's clock, as in the game.
    void StartLocalServer(std::function<int64_t()> clockMs = {}) {
        local = std::make_unique<Quorlin::App::LocalServerBootstrap>();
        Quorlin::App::LocalServerOptions options;
        options.contentDir = CatalogueDir();
        options.dataDir = dataDir;
        options.requestLog = [](const std::string&) {};
        options.clockMs = std::move(clockMs);
        ASSERT_TRUE(local->StartIfNeeded(options));
    }

    // Runs one API request on a worker (requests block) and returns the answer's text; an
    // HTTP failure is rethrown here.
    std::string Send(Quorlin::Platform::HttpRequest request) {
        auto task =
            Quorlin::Platform::RunOnWorker([request] { return Korvo::Utility::NetworkHelper::Send(request).body; });
        EXPECT_TRUE(Finish(task));
        return task.Result();
    }

    std::string Get(const std::string& path, std::optional<OrderedStringMap> extra = std::nullopt) {
        return Send(Korvo::Utility::NetworkHelper::GetRequest(path, extra));
    }

    std::string Post(const std::string& path, const nlohmann::json& body,
                     std::optional<OrderedStringMap> extra = std::nullopt) {
        return Send(Korvo::Utility::NetworkHelper::POSTRequest(path, extra, body));
    }

    std::optional<Korvo::Game::StageListData> List() {
        return Korvo::Utility::NetworkHelper::DataInResponse<Korvo::Game::StageListData>(Get("/quorlin/stage/list"));
    }

    template <typename T> bool Finish(T& task) {
        // Transfers run on their own threads, so finishing takes an unknown number of frames;
        // the bound only stops a broken test.
        return backend.RunUntil([&] { return task.IsDone(); }, 20'000'000);
    }

    Quorlin::Platform::HeadlessBackend backend{60.0};
    std::unique_ptr<Quorlin::App::LocalServerBootstrap> local;
    std::vector<Korvo::Game::LogEvent> events;
    fs::path dataDir;

private:
    static inline fs::path s_root;
    static inline std::unique_ptr<Quorlin::Pack::SynthesizedSong> s_song;
};

} // namespace QuorlinE2e

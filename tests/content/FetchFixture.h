/*
 * Gives fetcher tests a private cache directory, a local HTTP server and replaceable answers for
 * free disk space, settings and event logging. SetUp points the process-wide services at this
 * fixture, and TearDown takes those hooks out again before the fixture goes away. A test usually
 * publishes a file, starts a transfer against Url(), drives frames with Finish() and then looks at
 * the directory, the request count or the captured events. Server handlers read the fixture's
 * fields while a request is running, so the server must be gone before those fields are.
 */
#pragma once
// A cache directory, a content store on loopback and captured failure events, for the fetcher
// tests. Content routes (besides TestHttpServer's own):
//   GET /content/<name>          the file registered under <name>, else 404
//   GET /fault/404/<name>, /fault/500/<name>   that status
//   GET /fault/hang/<name>       held until Release() (time-outs)
//   GET /fault/drop/<name>       announces the file, sends half of it, drops the connection
//   GET /fault/stall/<name>      announces the file, sends half, posts "stall", holds, drops
//   GET /quorlin/stage/info      `stageInfoStatus` with the body `stageInfoBody`
#include "content/fetch/CacheManager.h"
#include "content/fetch/DecryptorUtils.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/core/DiskSpace.h"
#include "platform/core/SettingsStore.h"
#include "platform/crypto/Bytes.h"
#include "services/ServiceHooks.h"
#include "services/Tracker.h"
#include "tests/support/ContentFileStore.h"
#include "tests/support/TestHttpServer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace QuorlinTest {

namespace fs = std::filesystem;
using Quorlin::Platform::Bytes;

class FetchFixture : public ::testing::Test {
protected:
    static constexpr int64_t kFreeMb = 4321;

    void SetUp() override {
        // The process id keeps test programs running side by side apart, and the counter does the
        // same for tests within one process, so no two fixtures share a cache directory.
        static std::atomic<int> serial{0};
        _dir = fs::temp_directory_path() /
               ("quorlin-fetch-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        fs::create_directories(_dir);
        Korvo::Game::CacheManager::SetPersistentDataPath(_dir.string());
        Quorlin::Platform::SettingsStore::Instance().Open(_dir);
        freeMb = kFreeMb;
        // The query reads the field on every call, so a test can change the free space in the
        // middle of a transfer by assigning `freeMb`.
        Quorlin::Platform::DiskSpace::SetQuery([this](const fs::path&) { return freeMb.load(); });
        Korvo::Game::Tracker::SetEventLogSink([this](const Korvo::Game::LogEvent& e) { events.push_back(e); });
        Korvo::Utility::ServiceHooks hooks;
        hooks.udid = [] { return std::string("udid-1"); };
        // `server` is looked up when the setting is asked for, not when the hook is installed.
        // That is why the hooks can be installed before the server exists, but nothing may ask for
        // the API host until the server has been created below.
        hooks.setting = [this](std::string_view key) -> std::optional<std::string> {
            if (key == "quorlin.api_host") return server->BaseUrl();
            return std::nullopt;
        };
        Korvo::Utility::ServiceHooks::Install(std::move(hooks));
        server = std::make_unique<Quorlin::Testing::TestHttpServer>(
            [this](httplib::Server& s, Quorlin::Testing::TestHttpServer& self) { AddRoutes(s, self); });
        // A server that did not start ends the set-up here, because every URL the tests build
        // depends on it.
        ASSERT_TRUE(server->Started());
    }

    void TearDown() override {
        // This has to come first. The route handlers use `_files` and the stage info fields, and
        // `_files` is declared after `server`, so left to the normal order of member destruction
        // it would disappear while the server still existed.
        server.reset();
        Korvo::Game::CacheManager::SetChunkWriter({});
        // The disk query and the event sink capture `this`; left installed, they would point to a
        // destroyed fixture once the next test runs.
        Quorlin::Platform::DiskSpace::SetQuery({});
        Korvo::Game::Tracker::ResetSinks();
        Korvo::Utility::ServiceHooks::Reset();
        // With an error code, remove_all does not throw on a file system error, so a directory
        // that cannot be deleted does not fail the test.
        std::error_code ec;
        fs::remove_all(_dir, ec);
    }

    // Registers `plain` on the store, encrypted with the key of `name`.
    Bytes Publish(const std::string& name, std::string_view plain) {
        // The key depends on the name, so the file has to be decrypted under the name it was
        // published with. The encrypted bytes are returned so that a test can compare them with
        // what was transferred or cached.
        Bytes encrypted = Korvo::Game::DecryptorUtils::Encryptor(name, Quorlin::Platform::AsBytes(plain));
        _files.Set(name, Quorlin::Platform::ToString(encrypted));
        return encrypted;
    }

    std::string Url(const std::string& route) const { return server->BaseUrl() + route; }

    // Counts exact matches of the path, so a test can tell a cache hit (no new request) from a
    // repeated download.
    int RequestsTo(const std::string& path) {
        int n = 0;
        for (const auto& r : server->Requests())
            if (r.path == path) ++n;
        return n;
    }

    // Every file name in the cache directory.
    std::vector<std::string> DirectoryListing() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(_dir))
            names.push_back(e.path().filename().string());
        // A directory iterator gives its entries in no particular order; sorting lets tests
        // compare the result with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    // A file that cannot be opened gives empty bytes, the same as an empty file, so check that it
    // exists where the difference matters.
    static Bytes ReadFile(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    static void WriteFile(const fs::path& p, const Bytes& b) {
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }

    // Accepts any task type with an IsDone() method and asks it again as the backend runs. Check
    // the result before using the task, because the run can also end at its bound.
    template <typename T>
    bool Finish(T& task) {
        // Transfers run on their own threads, so finishing takes an unknown number of frames;
        // the bound only stops a broken test.
        return backend.RunUntil([&] { return task.IsDone(); }, 20'000'000);
    }

    std::vector<std::string> Labels() const {
        std::vector<std::string> labels;
        for (const auto& e : events)
            labels.push_back(e.label);
        return labels;
    }

    Quorlin::Platform::HeadlessBackend backend{60.0};
    std::unique_ptr<Quorlin::Testing::TestHttpServer> server;
    std::vector<Korvo::Game::LogEvent> events;
    // Atomic because the disk query may be called from a transfer's thread while the test changes
    // the value.
    std::atomic<int64_t> freeMb{kFreeMb};
    std::string stageInfoBody = R"({"status":1,"data":{}})";
    int stageInfoStatus = 200;
    fs::path _dir;

private:
    void AddRoutes(httplib::Server& s, Quorlin::Testing::TestHttpServer& self) {
        _files.Serve(s);
        // The first group of the path becomes the status, so /fault/404/a answers 404. The name is
        // not looked up, so it need not be registered.
        s.Get(R"(/fault/(404|500)/([^/]+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content("no", "text/plain");
        });
        s.Get(R"(/fault/hang/([^/]+))", [&self](const httplib::Request&, httplib::Response& res) {
            self.HoldUntilReleased();
            res.set_content("late", "text/plain");
        });
        s.Get(R"(/fault/(drop|stall)/([^/]+))", [this, &self](const httplib::Request& req, httplib::Response& res) {
            auto body = _files.Get(req.matches[2]);
            // An unregistered name still gets a body to cut off: 65536 bytes, of which 32768 are
            // sent.
            if (!body) body = std::string(64 * 1024, 'x');
            const bool stall = req.matches[1] == "stall";
            // The provider runs after this handler has returned, so it holds its own copy of the
            // content and not a reference to a local.
            const std::string content = *body;
            res.set_content_provider(content.size(), "application/octet-stream",
                                     [content, stall, &self](size_t offset, size_t, httplib::DataSink& sink) {
                                         const size_t half = content.size() / 2;
                                         // The first call comes with offset 0 and sends half. The
                                         // next comes with the offset at half, and returning false
                                         // there ends the response short of the announced length.
                                         // With 65536 bytes, the client gets 32768 and then loses
                                         // the connection.
                                         if (offset >= half) {
                                             if (stall) {
                                                 // Posted before holding, so a test that waits for
                                                 // this event knows the first half has been written
                                                 // and the transfer is now stuck.
                                                 self.PostEvent("stall");
                                                 self.HoldUntilReleased();
                                             }
                                             return false;
                                         }
                                         return sink.write(content.data(), half);
                                     });
        });
        // Status and body are read at each request, so a test can change them between two fetches.
        s.Get("/quorlin/stage/info", [this](const httplib::Request&, httplib::Response& res) {
            res.status = stageInfoStatus;
            res.set_content(stageInfoBody, "application/json");
        });
    }

    Quorlin::Testing::ContentFileStore _files;
};

} // namespace QuorlinTest

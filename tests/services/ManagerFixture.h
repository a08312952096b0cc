#pragma once
// The start-up managers against a loopback server: a data directory (settings, crash reports),
// the API host pointed at a TestHttpServer whose routes answer what the test scripted, the
// headless backend for the coroutines, and the game's own crash reporter switched on so the
// reports a fault makes can be counted.
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadDispatcher.h"
#include "platform/core/SettingsStore.h"
#include "platform/net/HttpClient.h"
#include "services/CrashReporter.h"
#include "services/CrashlyticsHelper.h"
#include "services/ServiceHooks.h"
#include "services/TimeCorrectionManager.h"
#include "services/UDIDManager.h"
#include "tests/support/TestHttpServer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

namespace QuorlinTest {

namespace fs = std::filesystem;

// One scripted answer of a route.
struct Answer {
    int status = 200;
    std::string body;
    bool hang = false; // held until the server is released (the client times out first)
};

inline std::string Envelope(const std::string& data) {
    return R"({"status":1,"err_msg":"","data":)" + data + "}";
}

class ManagerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> serial{0};
        dir = fs::temp_directory_path() /
              ("quorlin-managers-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        fs::remove_all(dir);
        fs::create_directories(dir);
        Quorlin::Platform::SettingsStore::Instance().Open(dir);
        Korvo::Game::UDIDManager::ForgetCache();
        Korvo::Game::TimeCorrectionManager::Instance().deltaMilliseconds = 0.0;
        Korvo::Game::CrashReporter::Instance().Open(dir, "test-build");
        Korvo::Game::CrashlyticsHelper::isAvailable = true;
        server = std::make_unique<Quorlin::Testing::TestHttpServer>(
            [this](httplib::Server& s, Quorlin::Testing::TestHttpServer& self) {
                for (const char* path : {"/common/unique_device_id", "/common/time/sync", "/app_config",
                                         "/common/crash/report", "/common/push/token", "/quorlin/result/report"}) {
                    auto handler = [this, &self, path](const httplib::Request& req, httplib::Response& res) {
                        {
                            // The recorder runs before a body is read; bodies are kept here.
                            std::lock_guard lock(mutex);
                            bodies.push_back(req.body);
                        }
                        const Answer a = Next(path);
                        if (a.hang) self.HoldUntilReleased();
                        res.status = a.status;
                        res.set_content(a.body, "application/json");
                    };
                    s.Get(path, handler);
                    s.Post(path, handler);
                }
            });
        ASSERT_TRUE(server->Started());
        Korvo::Utility::ServiceHooks hooks;
        hooks.setting = [this](std::string_view key) -> std::optional<std::string> {
            if (key == "quorlin.api_host") return server->BaseUrl();
            return std::nullopt;
        };
        Korvo::Utility::ServiceHooks::Install(std::move(hooks));
    }

    void TearDown() override {
        // A request still on its way back (a report the case did not wait for) resumes its
        // coroutine here rather than outliving the case.
        backend.RunUntil(
            [] {
                return Quorlin::Platform::HttpClient::InFlight() == 0 &&
                       Quorlin::Platform::MainThreadDispatcher::Instance().PendingCount() == 0;
            },
            20'000'000);
        server.reset();
        Korvo::Utility::ServiceHooks::Reset();
        Korvo::Game::CrashlyticsHelper::isAvailable = false;
        Korvo::Game::CrashReporter::Instance().Close();
        Korvo::Game::UDIDManager::ForgetCache();
        Korvo::Game::TimeCorrectionManager::Instance().deltaMilliseconds = 0.0;
        Korvo::Game::UDIDManager::sh = true;
        Quorlin::Platform::SettingsStore::Instance().DeleteAll();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // The answers of `path`, in order; the last one repeats.
    void Script(const std::string& path, std::deque<Answer> answers) {
        std::lock_guard lock(mutex);
        scripts[path] = std::move(answers);
    }

    int RequestsTo(const std::string& path) {
        int n = 0;
        for (const auto& r : server->Requests())
            if (r.path == path) ++n;
        return n;
    }

    template <typename T> bool Finish(T& task) {
        // Transfers run on their own threads; the bound only stops a broken test.
        return backend.RunUntil([&] { return task.IsDone(); }, 20'000'000);
    }

    std::string LastBody() {
        std::lock_guard lock(mutex);
        return bodies.empty() ? std::string() : bodies.back();
    }

    // Every request body the scripted routes received, in order.
    std::vector<std::string> Bodies() {
        std::lock_guard lock(mutex);
        return bodies;
    }

    size_t CrashReports() { return Korvo::Game::CrashReporter::Instance().Pending().size(); }

    Quorlin::Platform::HeadlessBackend backend{60.0};
    std::unique_ptr<Quorlin::Testing::TestHttpServer> server;
    fs::path dir;

private:
    Answer Next(const std::string& path) {
        std::lock_guard lock(mutex);
        auto& q = scripts[path];
        if (q.empty()) return {404, R"({"status":-3,"data":null,"err_msg":"no"})"};
        Answer a = q.front();
        if (q.size() > 1) q.pop_front();
        return a;
    }

    std::mutex mutex;
    std::map<std::string, std::deque<Answer>> scripts;
    std::vector<std::string> bodies;
};

} // namespace QuorlinTest

/*
 * Runs a LogReaper frame by frame against an HTTP server in the same process and records what
 * becomes of each event. A test calls Init to hand over the queue, then Enqueue, then Settle or
 * further frames to let uploads finish. Each document that arrives is added to `uploads` before
 * the server replies as `answer` says; events the reaper gives up are noted in `dropped`, and
 * Replayed reads the journal back from disk. The server's handler runs on another thread than the
 * test, hence the mutex and the atomic.
 */
#pragma once
// Shared pieces of the event-log tests: a temporary folder, events, and a loopback server whose
// answer to the upload is chosen by the test.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/bootstrap/ServiceSetup.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/crypto/Gzip.h"
#include "services/LogEvent.h"
#include "services/LogReaper.h"
#include "services/NetSettings.h"
#include "services/ServiceHooks.h"
#include "tests/support/TestHttpServer.h"

namespace EventLogTest {

// Everything but the fixed time and event name follows from the id, so a test can rebuild an event
// to compare it: "e0" gives the label "label-e0" and the session "s-e0".
inline Korvo::Game::LogEvent MakeEvent(const std::string& id) {
    Korvo::Game::LogEvent e;
    e.logID = id;
    e.ts = 1700000000000;
    e.event = "test_event";
    e.label = "label-" + id;
    // ordered_json keeps "n" before "a" as written here, where the plain json type would sort the
    // keys.
    e.extra = nlohmann::ordered_json{{"n", id}, {"a", 1}};
    e.sessionId = "s-" + id;
    return e;
}

// Reads in binary, so the bytes come back unchanged. A file that cannot be opened gives an empty
// string, not an error.
inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        // The process id separates test processes and the counter separates tests within one.
        // remove_all then clears what an earlier process with the same id may have left.
        dir = std::filesystem::temp_directory_path() /
              ("quorlin-eventlog-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;
};

// How the loopback server answers an upload.
enum class Answer { Accept, Status500, Status204, NotAnEnvelope, RefusalEnvelope, Hang };

// A reaper of its own on a temporary folder, uploading to a loopback server on virtual time
// (1 frame = 1 s, so the 180 s timer ticks every 180 frames).
class ReaperTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        Quorlin::App::ServiceSetup::Install();
        // The server is a member and already listening when SetUp runs, so its address is known
        // here. It is set before the reaper is made.
        Quorlin::App::ServiceSetup::SetRunSetting(Korvo::Utility::NetSettings::kApiHostKey, server.BaseUrl());
        reaper = std::make_unique<Korvo::Game::LogReaper>();
        reaper->FilePath = dir.string();
        // Kept short so that a test with Answer::Hang soon gets its time-out.
        reaper->UploadTimeoutMs = 300;
        reaper->SetDroppedHandler([this](const std::vector<Korvo::Game::LogEvent>& events, const char* reason) {
            for (const auto& e : events)
                dropped.push_back(e.logID + ":" + reason);
        });
    }
    void TearDown() override {
        // Release comes first, because a handler held by Answer::Hang would otherwise go on
        // waiting. The reaper then goes while the hooks and settings it was set up with are still
        // in place.
        server.Release();
        reaper.reset();
        Quorlin::App::ServiceSetup::ClearRunSettings();
        Korvo::Utility::ServiceHooks::Reset();
        TempDirTest::TearDown();
    }

    void Init() { reaper->Init(queue, Korvo::Game::LogConfig("", 4, 100, 180)); }

    // Queues events the way LogManager does: into the queue, the journal, then Process.
    void Enqueue(int count, const std::string& prefix = "e") {
        for (int i = 0; i < count; ++i) {
            // `next` runs on across calls and prefixes, so numbers do not repeat within a test:
            // Enqueue(2) and then Enqueue(1, "x") give e0, e1 and x2.
            queue.push_back(MakeEvent(prefix + std::to_string(next++)));
            reaper->Persist(queue.back());
            reaper->Process();
        }
    }

    // Frames until the upload in flight has come back (worker work takes no virtual time).
    void Settle() {
        backend.RunUntil([this] { return !reaper->isReporting; }, 10);
    }

    std::vector<nlohmann::ordered_json> Uploads() {
        // Returns a copy made under the lock, so the test can go through it while the handler adds
        // more.
        std::lock_guard lock(mutex);
        return uploads;
    }

    std::deque<Korvo::Game::LogEvent> Replayed() const {
        // Loads through a new LogJournal, so the result is what the file holds and not what the
        // reaper has in memory.
        const auto events = Korvo::Game::LogJournal(reaper->JournalPath()).Load().events;
        return {events.begin(), events.end()};
    }

    std::atomic<Answer> answer{Answer::Accept};
    std::mutex mutex;
    std::vector<nlohmann::ordered_json> uploads; // the documents the server was sent
    // Declared after `answer`, `mutex` and `uploads`, which the handler uses: members are
    // destroyed in reverse order, so the server is gone before they are.
    Quorlin::Testing::TestHttpServer server{[this](httplib::Server& http, Quorlin::Testing::TestHttpServer& self) {
        http.Post("/service/log/event", [this, &self](const httplib::Request& req, httplib::Response& res) {
            std::string text = req.body;
            try {
                // Unpacks at most 64u << 20 bytes, 64 MiB. If the body is not gzip, the exception
                // leaves `text` as the raw body.
                text = Quorlin::Platform::ToString(
                    Quorlin::Platform::Gzip::Decompress(Quorlin::Platform::AsBytes(req.body), 64u << 20));
            } catch (const std::exception&) {
                // already inflated by the library
            }
            {
                std::lock_guard lock(mutex);
                // Parsing without exceptions turns bad JSON into a discarded value, so that upload
                // is still counted.
                uploads.push_back(nlohmann::ordered_json::parse(text, nullptr, false));
            }
            switch (answer.load()) {
            case Answer::Accept:
                res.set_content(R"({"status":1,"data":{"stored":1}})", "application/json");
                break;
            case Answer::Status500:
                res.status = 500;
                break;
            case Answer::Status204:
                res.status = 204;
                break;
            case Answer::NotAnEnvelope:
                res.set_content("<html>welcome to the hotel wifi</html>", "text/html");
                break;
            case Answer::RefusalEnvelope:
                // The refusal is told only by status -1 in the body; no HTTP error status is set.
                res.set_content(R"({"status":-1,"err_msg":"no"})", "application/json");
                break;
            case Answer::Hang:
                self.HoldUntilReleased();
                break;
            }
        });
    }};
    Quorlin::Platform::HeadlessBackend backend{1.0};
    std::unique_ptr<Korvo::Game::LogReaper> reaper;
    std::deque<Korvo::Game::LogEvent> queue;
    std::vector<std::string> dropped;
    int next = 0;
};

} // namespace EventLogTest

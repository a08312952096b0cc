// The soak test's game process: the game's real tracker, event log, journal and signed API
// client on the headless backend, sending a numbered stream of events to a real server.
//
//   eventlog_soak_sender --data-dir DIR --api-host URL --udid ID --first SEQ --count N
//                        --acks FILE --drops FILE [--fps F] [--pace-us U] [--drain-frames N]
//
// One frame of 1/F virtual seconds follows each event (the 180 s report timer is on that
// clock), and U microseconds of real time, so the stream runs at a game's pace in virtual time
// and fast but not unbounded in real time.
// After Tracker::Send returns for number SEQ it appends "SEQ\n" to the acks file and syncs it:
// the test's record of what must reach the server. Events the log drops (retries used up, queue
// cap) are appended to the drops file as "LABEL SOURCE\n" before the drop reaches the disk. When
// every event is sent it uploads until the queue is empty (at most N frames), makes the quit
// attempt and exits 0, or 3 when events are left.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "app/bootstrap/ServiceSetup.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/core/AppPaths.h"
#include "services/LogManager.h"
#include "services/LogReaper.h"
#include "services/NetSettings.h"
#include "services/ServiceHooks.h"
#include "services/Tracker.h"

namespace {

struct Args {
    std::string dataDir;
    std::string apiHost;
    std::string udid;
    long long first = 0;
    long long count = 0;
    std::string acks;
    std::string drops;
    double fps = 1.0;
    long long drainFrames = 20000;
    long long paceUs = 0;
};

bool Parse(int argc, char** argv, Args& a) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i];
        const std::string v = argv[i + 1];
        if (k == "--data-dir")
            a.dataDir = v;
        else if (k == "--api-host")
            a.apiHost = v;
        else if (k == "--udid")
            a.udid = v;
        else if (k == "--first")
            a.first = std::atoll(v.c_str());
        else if (k == "--count")
            a.count = std::atoll(v.c_str());
        else if (k == "--acks")
            a.acks = v;
        else if (k == "--drops")
            a.drops = v;
        else if (k == "--fps")
            a.fps = std::atof(v.c_str());
        else if (k == "--drain-frames")
            a.drainFrames = std::atoll(v.c_str());
        else if (k == "--pace-us")
            a.paceUs = std::atoll(v.c_str());
        else
            return false;
    }
    return !a.dataDir.empty() && !a.apiHost.empty() && !a.acks.empty() && !a.drops.empty() && a.fps > 0;
}

// An append-only file whose every line is on disk before Append returns.
class SyncedLines {
public:
    explicit SyncedLines(const std::string& path)
        : _fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600)) {}
    ~SyncedLines() {
        if (_fd >= 0) ::close(_fd);
    }
    bool Ok() const { return _fd >= 0; }
    void Append(const std::string& line) {
        const std::string text = line + "\n";
        if (::write(_fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) || ::fdatasync(_fd) != 0) {
            std::fprintf(stderr, "soak sender: cannot write: %s\n", std::strerror(errno));
            std::_Exit(4);
        }
    }

private:
    int _fd;
};

} // namespace

int main(int argc, char** argv) {
    Args args;
    if (!Parse(argc, argv, args)) {
        std::fprintf(stderr, "usage: eventlog_soak_sender --data-dir DIR --api-host URL --udid ID --first SEQ "
                             "--count N --acks FILE --drops FILE [--fps F] [--pace-us U] [--drain-frames N]\n");
        return 2;
    }
    using namespace Korvo::Game;
    if (!Quorlin::Platform::AppPaths::SetDataDir(args.dataDir)) return 1;
    SyncedLines acks(args.acks);
    SyncedLines drops(args.drops);
    if (!acks.Ok() || !drops.Ok()) return 1;

    Quorlin::Platform::HeadlessBackend backend(args.fps);
    Quorlin::App::ServiceSetup::Install();
    auto hooks = Quorlin::App::ServiceSetup::PlatformHooks();
    hooks.udid = [udid = args.udid] { return udid; };
    Korvo::Utility::ServiceHooks::Install(hooks);
    Quorlin::App::ServiceSetup::SetRunSetting(Korvo::Utility::NetSettings::kApiHostKey, args.apiHost);

    LogReaper::Instance().SetDroppedHandler([&drops](const std::vector<LogEvent>& events, const char* reason) {
        for (const auto& e : events)
            drops.Append(e.label + " " + e.refer.value_or("own") + " " + reason);
    });
    Tracker::SetupLogger();
    std::printf("start %lld, %zu queued\n", args.first, LogManager::Queue().size());
    std::fflush(stdout);

    for (long long seq = args.first; seq < args.first + args.count; ++seq) {
        Tracker::Send("soak", "event", "seq-" + std::to_string(seq), nlohmann::json(seq));
        acks.Append(std::to_string(seq));
        backend.RunFrame();
        if (args.paceUs > 0) ::usleep(static_cast<useconds_t>(args.paceUs));
    }
    for (long long frame = 0; frame < args.drainFrames && !LogManager::Queue().empty(); ++frame) {
        LogManager::OnAppPause();
        backend.RunFrame();
    }
    const bool empty = LogManager::FlushOnQuit();
    std::printf("sent %lld..%lld, %zu left\n", args.first, args.first + args.count - 1, LogManager::Queue().size());
    return empty ? 0 : 3;
}

/*
 * Helpers the commands share for reading arguments, checking folders before a run and starting the
 * local server. Those that can fail print one line to standard error and return false, so the
 * caller only has to stop. Both folder checks go through WriteProblem, which tries a real write.
 */
#include "app/commands/CommandSupport.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/core/AppPaths.h"
#include "server/GameServer.h"

namespace Quorlin::App {

namespace fs = std::filesystem;

// Recognizes the option so that a parser can step over it; the value is not read. For "--data-dir
// /tmp/q play" with i at the option, i moves to /tmp/q and the caller's own increment reaches
// play. Without a following word the answer is false.
bool IsDataDirArgument(int argc, char** argv, int& i) {
    const std::string a = argv[i];
    if (a.rfind("--data-dir=", 0) == 0) return true;
    if (a == "--data-dir" && i + 1 < argc) {
        ++i;
        return true;
    }
    return false;
}

bool TakeValue(int argc, char** argv, int& i, std::string& out) {
    if (i + 1 >= argc) {
        std::fprintf(stderr, "quorlin: %s needs a value (see --help)\n", argv[i]);
        return false;
    }
    // The next word is taken whatever it looks like, even another option. On failure neither i nor
    // out changes.
    out = argv[++i];
    return true;
}

bool ParseFrames(const std::string& text, long long& out) {
    char* end = nullptr;
    // strtoll reports overflow only through errno and never clears it, so an old value would
    // reject a good number.
    errno = 0;
    out = std::strtoll(text.c_str(), &end, 10);
    // "120" passes; "12x" stops at the x and "-1" is negative, so both are refused. out is
    // overwritten even then.
    if (text.empty() || !end || *end != '\0' || errno != 0 || out < 0) {
        std::fprintf(stderr, "quorlin: --frames wants a non-negative number, not '%s'\n", text.c_str());
        return false;
    }
    return true;
}

namespace {
// Why `dir` cannot be written, empty when it can.
std::string WriteProblem(const fs::path& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return ec ? ec.message() : "not a folder";
    // A probe file, not access(2): that one answers yes for root whatever the folder allows
    // (a read-only mount, say).
    const fs::path probe = dir / (".quorlin-write-test-" + std::to_string(::getpid()));
    errno = 0;
    std::FILE* f = std::fopen(probe.c_str(), "wb");
    if (f == nullptr) return std::strerror(errno);
    std::fclose(f);
    fs::remove(probe, ec);
    return {};
}
} // namespace

bool PrepareDataDir(const std::string& dir) {
    using Quorlin::Platform::AppPaths;
    const bool chosen = AppPaths::SetDataDir(dir);
    const fs::path where = AppPaths::DataDir();
    if (!chosen) {
        std::error_code ec;
        // Repeated for its error code, since the bool from SetDataDir gives no reason.
        fs::create_directories(where, ec);
        std::fprintf(stderr, "quorlin: cannot create the data folder %s: %s\n", where.c_str(),
                     ec ? ec.message().c_str() : "it is not a folder");
        return false;
    }
    if (const std::string problem = WriteProblem(where); !problem.empty()) {
        std::fprintf(stderr, "quorlin: cannot write to the data folder %s: %s\n", where.c_str(), problem.c_str());
        return false;
    }
    return true;
}

bool CheckScreenshotPath(const std::string& file) {
    if (file.empty()) return true;
    fs::path folder = fs::path(file).parent_path();
    // A bare name such as shot.png has no parent path and means the current folder.
    if (folder.empty()) folder = ".";
    if (const std::string problem = WriteProblem(folder); !problem.empty()) {
        std::fprintf(stderr, "quorlin: cannot write the screenshot %s: %s: %s\n", file.c_str(), folder.c_str(),
                     problem.c_str());
        return false;
    }
    return true;
}

bool StartLocalServer(LocalServerBootstrap& local, const std::string& contentDir) {
    return StartLocalServer(local, contentDir, std::nullopt);
}

bool StartLocalServer(LocalServerBootstrap& local, const std::string& contentDir,
                      const std::optional<Server::HouseAdSettings>& houseAds) {
    try {
        LocalServerOptions options;
        options.contentDir = contentDir;
        options.houseAds = houseAds;
        // The result is ignored: false means an API host is configured, which is no failure.
        local.StartIfNeeded(options);
        return true;
    } catch (const Quorlin::Server::GameServerError& e) {
        std::fprintf(stderr, "quorlin: cannot start the game server: %s\n", e.what());
        return false;
    }
}

void ReportAudioProblem(const std::string& problem) {
    if (problem.empty()) return;
    std::fprintf(stderr, "quorlin: no audio output (%s); playing on without sound\n", problem.c_str());
}

} // namespace Quorlin::App

/*
 * Chooses the data directory, creates it if needed and remembers the result in one mutex-guarded
 * state. Init and SetDataDir choose explicitly, and a later call replaces the earlier choice; the
 * getters fall back to the defaults if nothing was chosen yet. The Locked helpers need the caller
 * to hold the mutex, which is not recursive, so they must not call the public getters.
 */
#include "platform/core/AppPaths.h"

#include "platform/core/Log.h"

#include <cstdlib>
#include <optional>
#include <string_view>
#include <system_error>

#ifndef QUORLIN_VERSION
#define QUORLIN_VERSION "0.0.0"
#endif

namespace Quorlin::Platform {
namespace fs = std::filesystem;
namespace {

struct PathState {
    std::mutex mutex;
    bool chosen = false;
    fs::path dataDir;
    bool firstRun = false;
};

PathState& State() {
    static PathState s;
    return s;
}

const char* NonEmptyEnv(const char* name) {
    const char* v = std::getenv(name);
    // A variable that is set but empty counts as unset, so the next default is tried.
    return (v && *v) ? v : nullptr;
}

} // namespace

fs::path AppPaths::DefaultDataDir() {
    if (const char* dir = NonEmptyEnv("QUORLIN_DATA_DIR")) return fs::path(dir);
    if (const char* xdg = NonEmptyEnv("XDG_DATA_HOME")) return fs::path(xdg) / "quorlin";
    if (const char* home = NonEmptyEnv("HOME")) return fs::path(home) / ".local" / "share" / "quorlin";
    return fs::path("quorlin-data");
}

bool AppPaths::ChooseLocked(const fs::path& dir) {
    auto& s = State();
    std::error_code ec;
    // Made absolute so that a later change of working directory does not move the data.
    fs::path absolute = fs::absolute(dir, ec);
    if (ec) absolute = dir;
    absolute = absolute.lexically_normal();
    // A trailing separator leaves an empty filename: "/data/q/" becomes "/data/q", while "/" stays
    // as it is.
    if (absolute.has_filename() == false && absolute.has_parent_path()) absolute = absolute.parent_path();
    // Recorded before creation is tried, so after a failure DataDir still returns this path
    // instead of trying the defaults.
    s.dataDir = absolute;
    s.chosen = true;
    const bool existed = fs::is_directory(absolute, ec);
    if (existed) {
        s.firstRun = false;
        return true;
    }
    fs::create_directories(absolute, ec);
    if (ec || !fs::is_directory(absolute)) {
        s.firstRun = false;
        Log::Error("AppPaths >> cannot create the data directory " + absolute.string() + ": " + ec.message());
        return false;
    }
    s.firstRun = true;
    return true;
}

void AppPaths::EnsureChosenLocked() {
    if (!State().chosen) ChooseLocked(DefaultDataDir());
}

bool AppPaths::Init(int argc, const char* const* argv) {
    std::optional<std::string> fromArgs;
    for (int i = 1; i < argc && argv && argv[i]; ++i) {
        std::string_view arg(argv[i]);
        if (arg == "--data-dir" && i + 1 < argc && argv[i + 1]) {
            // Steps over the value so it is not read as an option itself. If the option is
            // repeated, the last one wins.
            fromArgs = argv[++i];
        } else if (arg.starts_with("--data-dir=")) {
            fromArgs = std::string(arg.substr(std::string_view("--data-dir=").size()));
        }
    }
    std::lock_guard lock(State().mutex);
    if (fromArgs && !fromArgs->empty()) return ChooseLocked(*fromArgs);
    return ChooseLocked(DefaultDataDir());
}

bool AppPaths::SetDataDir(const fs::path& dir) {
    std::lock_guard lock(State().mutex);
    return ChooseLocked(dir.empty() ? DefaultDataDir() : dir);
}

fs::path AppPaths::DataDir() {
    std::lock_guard lock(State().mutex);
    EnsureChosenLocked();
    return State().dataDir;
}

std::string AppPaths::PersistentDataPath() { return DataDir().string(); }

fs::path AppPaths::TemporaryDir() {
    // DataDir takes and releases the mutex itself, so this method must not hold it.
    fs::path dir = DataDir() / "tmp";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) Log::Error("AppPaths >> cannot create the temporary directory " + dir.string() + ": " + ec.message());
    return dir;
}

bool AppPaths::IsFirstRun() {
    std::lock_guard lock(State().mutex);
    EnsureChosenLocked();
    return State().firstRun;
}

std::string AppInfo::Version() { return QUORLIN_VERSION; }

} // namespace Quorlin::Platform

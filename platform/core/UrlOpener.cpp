/*
 * Checks an address and starts the desktop's opener for it. Open filters through IsOpenable, then
 * passes the argument vector to the installed launcher or, without one, to Spawn. The launcher is
 * shared by the whole process behind a mutex. Spawn does no checking of its own, so addresses must
 * come through Open.
 */
#include "platform/core/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/core/Log.h"

extern char** environ;

namespace Quorlin::Platform {

namespace {

std::mutex& LauncherMutex() {
    static std::mutex m;
    return m;
}

UrlOpener::Launcher& CurrentLauncher() {
    static UrlOpener::Launcher launcher;
    return launcher;
}

// Only the address is lowercased, so the scheme must be given in lower case. A bare "mailto:" is
// refused, since something has to follow the scheme.
bool StartsWithScheme(std::string_view url, std::string_view scheme) {
    if (url.size() <= scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
}

} // namespace

bool UrlOpener::IsOpenable(std::string_view url) {
    const bool printable = std::all_of(url.begin(), url.end(), [](char c) {
        // As a signed char, bytes from 0x80 up would be negative and fail the comparison; this way
        // UTF-8 text passes.
        const auto u = static_cast<unsigned char>(c);
        return u > 0x20 && u != 0x7F;
    });
    if (!printable) return false;
    return StartsWithScheme(url, "mailto:") || StartsWithScheme(url, "http://") || StartsWithScheme(url, "https://");
}

bool UrlOpener::Open(const std::string& url) {
    if (!IsOpenable(url)) {
        Log::Tagged("UrlOpener", "refused to open an address that is not mailto, http or https");
        return false;
    }
    Launcher launcher;
    {
        std::lock_guard lock(LauncherMutex());
        // Copied so that the launcher runs without the lock and may call SetLauncher itself.
        launcher = CurrentLauncher();
    }
    const std::vector<std::string> argv{"xdg-open", url};
    const bool started = launcher ? launcher(argv) : Spawn(argv);
    if (!started) Log::Tagged("UrlOpener", "the desktop's URL opener could not be started");
    return started;
}

UrlOpener::Launcher UrlOpener::SetLauncher(Launcher launcher) {
    std::lock_guard lock(LauncherMutex());
    return std::exchange(CurrentLauncher(), std::move(launcher));
}

bool UrlOpener::Spawn(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    // The argument array needs writable strings, and its pointers refer into these copies, which
    // must not change or go away before the spawn call returns.
    std::vector<std::string> copies = argv;
    std::vector<char*> args;
    for (auto& a : copies)
        args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
    // The opener usually hands the address on and exits at once; reap it so it leaves no zombie.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

} // namespace Quorlin::Platform

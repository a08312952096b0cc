#pragma once
// The system URL opener of the desktop: hands a mailto, http or https address to the desktop's
// opener program ("xdg-open") as one argument of an argument vector, never through a shell, so
// nothing in the address can become a command. Any other scheme (file, javascript, a custom
// handler) and any address with control characters or spaces is refused.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Quorlin::Platform {

class UrlOpener {
public:
    // Starts a program from an argument vector (argv[0] is looked up on PATH); true when it
    // started. Replaceable so tests see the vector instead of starting a browser.
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

    static bool IsOpenable(std::string_view url);
    // False (and one log line) when the address is refused or the opener could not start.
    static bool Open(const std::string& url);

    // Installs a launcher; an empty one restores the real one. Returns the previous one.
    static Launcher SetLauncher(Launcher launcher);
    // The real launcher: posix_spawnp, the child reaped on a detached thread.
    static bool Spawn(const std::vector<std::string>& argv);
};

} // namespace Quorlin::Platform

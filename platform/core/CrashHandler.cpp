#include "platform/core/CrashHandler.h"

#include "platform/core/Log.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>

namespace Quorlin::Platform {

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer reports its own errors (leaks at exit included) and then aborts; a report
// of ours from inside that abort would re-enter the sanitizer and hang the process. Its builds
// leave SIGABRT to it.
constexpr std::array<int, 4> kSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
#else
constexpr std::array<int, 5> kSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
#endif
constexpr std::size_t kPathCap = 4096;
constexpr std::size_t kIdCap = 128;
constexpr int kMaxFrames = 64;

// Everything the handler reads is prepared here beforehand; the handler copies nothing that
// needs an allocation.
struct HandlerState {
    char tempPath[kPathCap] = {};
    char finalPath[kPathCap] = {};
    char buildId[kIdCap] = {};
    char userId[kIdCap] = {};
    std::array<struct sigaction, kSignals.size()> previous{};
    std::atomic<bool> installed{false};
    std::atomic<bool> handling{false};
    std::unique_ptr<char[]> altStack;
};

HandlerState& State() {
    static HandlerState s;
    return s;
}

std::mutex& InstallMutex() {
    static std::mutex m;
    return m;
}

const char* SignalName(int sig) {
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "SIGNAL";
    }
}

// Async-signal-safe writers.
void WriteAll(int fd, const char* text, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, text, size);
        if (n <= 0) return;
        text += n;
        size -= static_cast<std::size_t>(n);
    }
}

void WriteText(int fd, const char* text) {
    WriteAll(fd, text, std::strlen(text));
}

void WriteNumber(int fd, int64_t value) {
    char digits[24];
    std::size_t at = sizeof digits;
    const bool negative = value < 0;
    uint64_t v = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
        digits[--at] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0 && at > 1);
    if (negative) digits[--at] = '-';
    WriteAll(fd, digits + at, sizeof digits - at);
}

// Puts back whatever handled `sig` before us (a sanitizer's report, or the default action); an
// ignored fatal signal would return into the faulting instruction forever, so it dies instead.
void RestorePrevious(int sig) {
    HandlerState& s = State();
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        if (kSignals[i] != sig) continue;
        struct sigaction previous = s.previous[i];
        if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) previous.sa_handler = SIG_DFL;
        ::sigaction(sig, &previous, nullptr);
        return;
    }
    ::signal(sig, SIG_DFL);
}

void OnFatalSignal(int sig, siginfo_t* info, void*) {
    HandlerState& s = State();
    // A second fault while writing (or on another thread) must not write again.
    if (!s.handling.exchange(true)) {
        const int fd = ::open(s.tempPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            WriteText(fd, "quorlin-fatal 1\nsignal ");
            WriteNumber(fd, sig);
            WriteText(fd, " ");
            WriteText(fd, SignalName(sig));
            WriteText(fd, "\nbuild ");
            WriteText(fd, s.buildId);
            WriteText(fd, "\nuser ");
            WriteText(fd, s.userId);
            timespec now{};
            clock_gettime(CLOCK_REALTIME, &now);
            WriteText(fd, "\ntime ");
            WriteNumber(fd, static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000);
            WriteText(fd, "\nbacktrace\n");
            void* frames[kMaxFrames];
            const int count = backtrace(frames, kMaxFrames);
            backtrace_symbols_fd(frames, count, fd);
            ::fsync(fd);
            ::close(fd);
            ::rename(s.tempPath, s.finalPath);
        }
    }
    RestorePrevious(sig);
    // A fault the kernel raised comes back when the instruction runs again, now to the previous
    // handler; a signal that was sent (abort, kill) is sent again. Either way the process ends
    // as it would have without us.
    if (info == nullptr || info->si_code <= 0) ::raise(sig);
}

void CopyBounded(char* out, std::size_t cap, std::string_view text) {
    // Newlines would break the line format.
    std::size_t n = 0;
    for (char c : text) {
        if (n + 1 >= cap) break;
        out[n++] = (c == '\n' || c == '\r') ? ' ' : c;
    }
    out[n] = '\0';
}

} // namespace

bool CrashHandler::Install(const std::filesystem::path& dir, std::string_view buildId) {
    std::lock_guard lock(InstallMutex());
    HandlerState& s = State();
    const std::string temp = (dir / kTempFileName).string();
    const std::string final = (dir / kFileName).string();
    if (temp.size() + 1 > kPathCap || final.size() + 1 > kPathCap) {
        Log::Warning("CrashHandler >> the data directory's name is too long for crash reports");
        return false;
    }
    std::memcpy(s.tempPath, temp.c_str(), temp.size() + 1);
    std::memcpy(s.finalPath, final.c_str(), final.size() + 1);
    CopyBounded(s.buildId, kIdCap, buildId);
    if (s.installed) return true;

    // The first backtrace() call may load the unwinder; do it now, not in the handler.
    void* warm[2];
    backtrace(warm, 2);

    if (!s.altStack) {
        const std::size_t size = 64 * 1024;
        s.altStack = std::make_unique<char[]>(size);
        stack_t ss{};
        ss.ss_sp = s.altStack.get();
        ss.ss_size = size;
        ss.ss_flags = 0;
        if (sigaltstack(&ss, nullptr) != 0) Log::Warning("CrashHandler >> no alternate signal stack");
    }
    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        if (sigaction(kSignals[i], &action, &s.previous[i]) != 0) {
            for (std::size_t k = 0; k < i; ++k)
                sigaction(kSignals[k], &s.previous[k], nullptr);
            Log::Warning("CrashHandler >> cannot install the crash signal handlers");
            return false;
        }
    }
    s.handling = false;
    s.installed = true;
    return true;
}

void CrashHandler::Uninstall() {
    std::lock_guard lock(InstallMutex());
    HandlerState& s = State();
    if (!s.installed) return;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        sigaction(kSignals[i], &s.previous[i], nullptr);
    s.installed = false;
}

bool CrashHandler::IsInstalled() {
    return State().installed;
}

void CrashHandler::SetUserId(std::string_view userId) {
    // A torn read in the handler could only mix two ids; the buffer always ends in a NUL.
    CopyBounded(State().userId, kIdCap, userId);
}

std::optional<CrashHandler::FatalReport> CrashHandler::Parse(std::string_view text) {
    FatalReport report;
    bool header = false;
    bool inBacktrace = false;
    bool hasSignal = false;
    std::size_t lineCount = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (++lineCount > 4 * static_cast<std::size_t>(kMaxFrames)) break;
        if (!header) {
            if (line != "quorlin-fatal 1") return std::nullopt;
            header = true;
            continue;
        }
        if (inBacktrace) {
            if (!line.empty()) report.backtrace.emplace_back(line);
            continue;
        }
        const std::size_t space = line.find(' ');
        const std::string_view key = line.substr(0, space);
        const std::string_view value = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
        if (key == "signal") {
            const std::size_t gap = value.find(' ');
            const std::string_view number = value.substr(0, gap);
            auto [p, ec] = std::from_chars(number.data(), number.data() + number.size(), report.signal);
            if (ec != std::errc() || p != number.data() + number.size()) return std::nullopt;
            report.signalName = gap == std::string_view::npos ? std::string() : std::string(value.substr(gap + 1));
            hasSignal = true;
        } else if (key == "build") {
            report.buildId = value;
        } else if (key == "user") {
            report.userId = value;
        } else if (key == "time") {
            std::from_chars(value.data(), value.data() + value.size(), report.timeMs);
        } else if (key == "backtrace") {
            inBacktrace = true;
        }
    }
    if (!header || !hasSignal) return std::nullopt;
    return report;
}

std::optional<CrashHandler::FatalReport> CrashHandler::TakeLastReport(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    const fs::path path = dir / kFileName;
    std::error_code ec;
    fs::remove(dir / kTempFileName, ec); // a report the handler did not finish
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    const auto size = fs::file_size(path, ec);
    std::optional<FatalReport> report;
    if (!ec && size <= kMaxReportBytes) {
        std::ifstream in(path, std::ios::binary);
        std::string text(static_cast<std::size_t>(size), '\0');
        in.read(text.data(), static_cast<std::streamsize>(size));
        text.resize(static_cast<std::size_t>(in.gcount()));
        report = Parse(text);
    }
    if (!report) Log::Warning("CrashHandler >> " + path.string() + " is not a crash report; removed");
    fs::remove(path, ec);
    return report;
}

} // namespace Quorlin::Platform

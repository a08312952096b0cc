#pragma once
// Debug log: plain lines, by convention "ClassName >> message". Nothing relies on it except
// tests that capture it to check the texts the game promises to write.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Quorlin::Platform {

enum class LogLevel { Debug, Warning, Error };

class Log {
public:
    static void Debug(std::string_view line);
    static void Warning(std::string_view line);
    static void Error(std::string_view line);
    static void Write(LogLevel level, std::string_view line);

    // "Class >> message", the game's usual shape.
    static void Tagged(std::string_view cls, std::string_view message);

    // Replaces the sink (default: standard error when QUORLIN_LOG is set, else nothing).
    // Returns the previous sink so a test can restore it.
    using Sink = std::function<void(LogLevel, std::string_view)>;
    static Sink SetSink(Sink sink);
};

// Captures log lines for the lifetime of the object (tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& Lines() const { return _lines; }
    bool Contains(std::string_view text) const;
    void Clear() { _lines.clear(); }

private:
    std::vector<std::string> _lines;
    Log::Sink _previous;
};

} // namespace Quorlin::Platform

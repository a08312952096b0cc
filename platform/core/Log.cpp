/*
 * Sends every log line through one replaceable sink, guarded by a mutex. The level helpers and
 * Tagged all end in Write, and LogCapture swaps in a sink of its own for as long as it lives.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace Quorlin::Platform {
namespace {

std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}

Log::Sink& CurrentSink() {
    static Log::Sink sink = [](LogLevel level, std::string_view line) {
        // Read once, at the first line that reaches this sink; later changes to the variable have
        // no effect.
        static const bool enabled = std::getenv("QUORLIN_LOG") != nullptr;
        (void)level;
        if (!enabled) {
            return;
        }
        // The explicit length is needed because a string_view need not end in a null character.
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    };
    return sink;
}

} // namespace

void Log::Write(LogLevel level, std::string_view line) {
    // Held while the sink runs, so lines from several threads do not mix. A sink must not log or
    // call SetSink itself, as this mutex is not recursive.
    std::lock_guard lock(SinkMutex());
    if (CurrentSink()) {
        CurrentSink()(level, line);
    }
}

void Log::Debug(std::string_view line) { Write(LogLevel::Debug, line); }
void Log::Warning(std::string_view line) { Write(LogLevel::Warning, line); }
void Log::Error(std::string_view line) { Write(LogLevel::Error, line); }

void Log::Tagged(std::string_view cls, std::string_view message) {
    std::string line;
    line.reserve(cls.size() + message.size() + 4);
    line.append(cls).append(" >> ").append(message);
    Debug(line);
}

Log::Sink Log::SetSink(Sink sink) {
    std::lock_guard lock(SinkMutex());
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

LogCapture::LogCapture() {
    _previous = Log::SetSink([this](LogLevel, std::string_view line) { _lines.emplace_back(line); });
}

// Captures must end in reverse order of creation, since each puts back the sink it found.
LogCapture::~LogCapture() { Log::SetSink(std::move(_previous)); }

bool LogCapture::Contains(std::string_view text) const {
    for (const auto& l : _lines) {
        if (l.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

} // namespace Quorlin::Platform

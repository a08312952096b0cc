#pragma once
// The event log on disk: an append-only journal, one record per line, so an event is on disk
// before Tracker's call returns and a kill loses nothing that was acknowledged to the caller.
//
//   <crc32 of the JSON, 8 lower-case hex digits> <JSON>\n
//
// Records: {"add": event} queues an event, {"retry": {"id": count, ...}} raises retry counts
// (never lowers them), {"ack": ["id", ...]} removes events the server accepted. Compact()
// rewrites the file as one "add" per queued event (temp file, fsync, rename), so a kill during
// compaction leaves either the old journal or the new one, never a mix.
//
// Replay: a last record cut short by a kill (no line break, or a checksum that does not match)
// is dropped; a damaged record inside the file is skipped and counted, the rest still counts.
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/LogEvent.h"

namespace Korvo::Game {

class LogJournal {
public:
    // A line longer than this is damaged (events are far smaller: their "extra" is capped).
    static constexpr std::size_t kMaxRecordBytes = 4u << 20;
    // At most this many distinct events are kept while replaying; a journal holding more was not
    // written by us, and the loader keeps only the first 2000 anyway.
    static constexpr std::size_t kMaxReplayEvents = 100000;

    struct Replay {
        std::vector<LogEvent> events; // queue order, with their retry counts
        std::size_t badRecords = 0;   // damaged records inside the file, skipped
        bool tornTail = false;        // the last record was cut short and dropped
        bool readError = false;       // the file exists but could not be read
    };

    explicit LogJournal(std::filesystem::path path);
    ~LogJournal();
    LogJournal(const LogJournal&) = delete;
    LogJournal& operator=(const LogJournal&) = delete;

    const std::filesystem::path& Path() const { return _path; }

    // The queue the file describes; a missing file is an empty queue.
    Replay Load() const;

    // Each writes one record and syncs it to disk before returning. False (with a log line) on
    // an I/O error; the caller's memory still holds the change.
    bool AppendEvent(const LogEvent& e);
    bool AppendRetries(const std::vector<std::pair<std::string, int32_t>>& counts);
    bool AppendAcks(const std::vector<std::string>& ids);
    // Replaces the file by one record per queued event, atomically.
    bool Compact(const std::deque<LogEvent>& queue);

    // One line of the file (with its line break), and the record of a line (without it);
    // nothing when the checksum or the JSON does not hold.
    static std::string EncodeRecord(const nlohmann::ordered_json& record);
    static std::optional<nlohmann::ordered_json> DecodeRecord(std::string_view line);
    static uint32_t Crc32(std::string_view data);

private:
    bool Append(const std::string& line);
    void Close();

    std::filesystem::path _path;
    int _fd = -1;
};

} // namespace Korvo::Game

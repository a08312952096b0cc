/*
 * Stores the event queue as checksummed lines and rebuilds it from them. The Append calls wrap one
 * change in a single-key JSON object, EncodeRecord adds the checksum, and Append writes and syncs
 * the line. Load runs the reverse path: it splits lines, decodes them and lets Apply change a
 * ReplayState. Compact replaces the grown file by one holding just the current queue. The
 * descriptor is opened by Append when needed and dropped after a failed write or a compaction, so
 * that the next Append opens the path afresh.
 */
#include "services/LogJournal.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <unordered_map>

#include <fcntl.h>
#include <unistd.h>

#include "platform/core/JsonDepth.h"
#include "platform/core/Log.h"

namespace Korvo::Game {
namespace {

using Quorlin::Platform::Log;
using Json = nlohmann::ordered_json;

// Bytes that are not valid UTF-8 become the replacement character on output; the strict default
// would make dump() raise for such an event.
constexpr auto kReplace = Json::error_handler_t::replace;

// Table for the reflected CRC-32 with polynomial 0xEDB88320: entry i is the remainder after
// shifting the eight bits of i out, lowest first.
std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

// write() may take only part of the data or be interrupted by a signal, so this loops over the
// rest. After false, part of the data may already be in the file.
bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A rename changes the directory, so syncing the file alone need not make it survive a power loss.
// This is best effort: failures are ignored.
void SyncDirectory(const std::filesystem::path& dir) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The replayed queue: events in first-added order, by id.
class ReplayState {
public:
    // Ids stay in _index after an Ack, so a later add of the same id is ignored too, and
    // acknowledged events still count towards the cap.
    void Add(LogEvent e, LogJournal::Replay& out) {
        if (_index.contains(e.logID)) return; // already queued (a record repeated by a compaction)
        if (_index.size() >= LogJournal::kMaxReplayEvents) {
            ++out.badRecords;
            return;
        }
        _index.emplace(e.logID, _events.size());
        _events.push_back(std::move(e));
    }
    void Retry(const std::string& id, int64_t count) {
        auto it = _index.find(id);
        if (it == _index.end() || !_events[it->second]) return;
        auto& e = *_events[it->second];
        const auto clamped = static_cast<int32_t>(std::clamp<int64_t>(count, 0, INT32_MAX));
        // With 3 stored, a record of 2 leaves 3 and one of 5 gives 5, so replaying an older count
        // does no harm.
        e.retryCount = std::max(e.retryCount, clamped);
    }
    void Ack(const std::string& id) {
        auto it = _index.find(id);
        if (it == _index.end()) return;
        // Emptied rather than erased, since erasing would shift the later events and falsify the
        // positions held in _index.
        _events[it->second].reset();
    }
    std::vector<LogEvent> Take() {
        std::vector<LogEvent> out;
        for (auto& e : _events)
            if (e) out.push_back(std::move(*e));
        return out;
    }

private:
    std::vector<std::optional<LogEvent>> _events;
    std::unordered_map<std::string, std::size_t> _index;
};

// Applies one decoded record; false when it is not one of ours.
bool Apply(const Json& record, ReplayState& state, LogJournal::Replay& out) {
    if (!record.is_object() || record.size() != 1) return false;
    const auto first = record.begin();
    const std::string& key = first.key();
    const Json& value = *first;
    if (key == "add") {
        auto e = LogEventFromJson(value);
        if (!e) return false;
        state.Add(std::move(*e), out);
        return true;
    }
    if (key == "retry" && value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (it->is_number_integer()) state.Retry(it.key(), it->get<int64_t>());
        }
        return true;
    }
    if (key == "ack" && value.is_array()) {
        for (const auto& id : value)
            if (id.is_string()) state.Ack(id.get<std::string>());
        return true;
    }
    return false;
}

} // namespace

uint32_t LogJournal::Crc32(std::string_view data) {
    static const auto table = MakeCrcTable();
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : data)
        c = table[(c ^ b) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::string LogJournal::EncodeRecord(const Json& record) {
    // Indent -1 keeps the JSON on one line and line breaks inside strings are escaped, so the only
    // raw line break is the record's end.
    const std::string text = record.dump(-1, ' ', false, kReplace);
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", Crc32(text));
    std::string line;
    line.reserve(text.size() + 10);
    line.append(crc, 8).append(" ").append(text).append("\n");
    return line;
}

std::optional<Json> LogJournal::DecodeRecord(std::string_view line) {
    // Ten is the least possible: eight digits, the space and one character of JSON.
    if (line.size() < 10 || line[8] != ' ') return std::nullopt;
    uint32_t crc = 0;
    for (int i = 0; i < 8; ++i) {
        const char c = line[static_cast<std::size_t>(i)];
        uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else
            return std::nullopt;
        // Each digit moves the earlier ones up by four bits: "1a" gives 1, then 1 << 4 | 10 = 26.
        crc = crc << 4 | digit;
    }
    const std::string_view text = line.substr(9);
    if (Crc32(text) != crc) return std::nullopt;
    // The checksum held, so the text is what we wrote; a parser error still only costs the record.
    Json record = Quorlin::Platform::JsonDepth::Parse<Json>(text);
    if (record.is_discarded()) return std::nullopt;
    return record;
}

LogJournal::LogJournal(std::filesystem::path path) : _path(std::move(path)) {}

LogJournal::~LogJournal() {
    Close();
}

void LogJournal::Close() {
    if (_fd >= 0) ::close(_fd);
    _fd = -1;
}

LogJournal::Replay LogJournal::Load() const {
    Replay out;
    std::error_code ec;
    if (!std::filesystem::exists(_path, ec)) return out;
    std::ifstream in(_path, std::ios::binary);
    if (!in) {
        out.readError = true;
        return out;
    }
    ReplayState state;
    // Read in chunks and split lines ourselves, so an endless line costs a bounded buffer.
    std::string line;
    bool overlong = false;
    bool pendingBad = false; // a damaged record seen; counted once we know it was not the last
    std::array<char, 64 * 1024> chunk{};
    // A damaged line is held back in pendingBad until another line follows, for only then is it
    // known to lie inside the file. Good, bad, good counts 1 bad record; good, bad counts 0 and
    // sets tornTail instead.
    auto finishLine = [&] {
        if (pendingBad) ++out.badRecords;
        pendingBad = false;
        std::optional<Json> record;
        if (!overlong) record = DecodeRecord(line);
        if (!record || !Apply(*record, state, out)) pendingBad = true;
        line.clear();
        overlong = false;
    };
    // The last read normally hits the end and fails the stream, but gcount() still tells how many
    // bytes arrived, so they are handled before the loop ends.
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        std::string_view data(chunk.data(), got);
        while (!data.empty()) {
            const auto nl = data.find('\n');
            const auto piece = data.substr(0, nl);
            if (!overlong) {
                if (line.size() + piece.size() > kMaxRecordBytes) {
                    overlong = true;
                    line.clear();
                } else {
                    line.append(piece);
                }
            }
            if (nl == std::string_view::npos) break;
            finishLine();
            data.remove_prefix(nl + 1);
        }
    }
    if (in.bad()) out.readError = true;
    // A damaged last record, or one without its line break, is a write cut short by a kill.
    if (!line.empty() || overlong) {
        // Unfinished text follows the held-back record, so that record was not the last and counts
        // as damaged inside the file.
        if (pendingBad) ++out.badRecords;
        out.tornTail = true;
    } else if (pendingBad) {
        out.tornTail = true;
    }
    out.events = state.Take();
    return out;
}

bool LogJournal::Append(const std::string& line) {
    if (_fd < 0) {
        _fd = ::open(_path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (_fd < 0) {
            Log::Warning("LogJournal >> cannot open " + _path.string() + ": " + std::strerror(errno));
            return false;
        }
        // A file that ends in a cut-short record (its compaction failed) must not swallow the
        // next record into that line.
        const off_t size = ::lseek(_fd, 0, SEEK_END);
        char last = '\n';
        // The added line break closes the fragment as a damaged line of its own, which costs Load
        // that one line and leaves the next record readable.
        if (size > 0 && ::pread(_fd, &last, 1, size - 1) == 1 && last != '\n' && !WriteAll(_fd, "\n")) {
            Close();
            return false;
        }
    }
    if (!WriteAll(_fd, line) || ::fdatasync(_fd) != 0) {
        Log::Warning("LogJournal >> cannot write " + _path.string() + ": " + std::strerror(errno));
        // A half-written record would glue itself to the next one; start a fresh descriptor and
        // let the next compaction rewrite the file.
        Close();
        return false;
    }
    return true;
}

bool LogJournal::AppendEvent(const LogEvent& e) {
    Json record = Json::object();
    record["add"] = e;
    return Append(EncodeRecord(record));
}

bool LogJournal::AppendRetries(const std::vector<std::pair<std::string, int32_t>>& counts) {
    if (counts.empty()) return true;
    Json record = Json::object();
    record["retry"] = Json::object();
    for (const auto& [id, count] : counts)
        record["retry"][id] = count;
    return Append(EncodeRecord(record));
}

bool LogJournal::AppendAcks(const std::vector<std::string>& ids) {
    if (ids.empty()) return true;
    Json record = Json::object();
    record["ack"] = ids;
    return Append(EncodeRecord(record));
}

bool LogJournal::Compact(const std::deque<LogEvent>& queue) {
    const std::filesystem::path temp = _path.string() + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        Log::Warning("LogJournal >> cannot write " + temp.string() + ": " + std::strerror(errno));
        return false;
    }
    std::string text;
    bool ok = true;
    for (const auto& e : queue) {
        Json record = Json::object();
        record["add"] = e;
        text += EncodeRecord(record);
        // Written out in pieces of about 1 MiB, so the text of a long queue is not held in memory
        // as a whole.
        if (text.size() >= (1u << 20)) {
            ok = ok && WriteAll(fd, text);
            text.clear();
        }
    }
    ok = ok && WriteAll(fd, text) && ::fsync(fd) == 0;
    // close() stands first so that the descriptor is released even when an earlier step failed;
    // with ok in front, && would skip the call.
    ok = ::close(fd) == 0 && ok;
    // The rename must follow the sync, otherwise a crash could leave the journal's name on
    // incomplete contents.
    if (!ok || std::rename(temp.c_str(), _path.c_str()) != 0) {
        Log::Warning("LogJournal >> cannot replace " + _path.string() + ": " + std::strerror(errno));
        std::error_code ec;
        std::filesystem::remove(temp, ec);
        return false;
    }
    SyncDirectory(_path.parent_path());
    // The old descriptor points at the replaced file.
    Close();
    return true;
}

} // namespace Korvo::Game

#include "server/storage/CrashReports.h"

#include "server/ApiEnvelope.h"
#include "server/ServerDatabase.h"
#include "server/body/RequestBody.h"

#include <sqlite3.h>

namespace Quorlin::Server {

using Json = nlohmann::json;

namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS crash_reports (
    id INTEGER PRIMARY KEY,
    report_id TEXT NOT NULL UNIQUE,
    udid TEXT NOT NULL,
    kind TEXT NOT NULL,
    type TEXT NOT NULL,
    message TEXT NOT NULL,
    body TEXT NOT NULL,
    received_ms INTEGER NOT NULL
);
)sql";

[[noreturn]] void Malformed(const std::string& what) {
    throw ApiFailure(ApiStatus::Malformed, what);
}

std::string StringOf(const Json& report, const char* key, bool required) {
    const auto it = report.find(key);
    if (it == report.end() || it->is_null()) {
        if (required) Malformed(std::string("\"") + key + "\" is required");
        return {};
    }
    if (!it->is_string()) Malformed(std::string("\"") + key + "\" must be a string");
    return it->get<std::string>();
}

void CheckLines(const Json& report, const char* key) {
    const auto it = report.find(key);
    if (it == report.end() || it->is_null()) return;
    if (!it->is_array()) Malformed(std::string("\"") + key + "\" must be a list");
    for (const Json& line : *it)
        if (!line.is_string()) Malformed(std::string("\"") + key + "\" must hold strings");
}

bool ValidReportId(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    for (char c : id) {
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

// One prepared statement, finalised on scope exit.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : _db(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &_stmt, nullptr) != SQLITE_OK) Fail();
    }
    ~Statement() { sqlite3_finalize(_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& Bind(std::string_view text) {
        if (sqlite3_bind_text(_stmt, ++_index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) !=
            SQLITE_OK)
            Fail();
        return *this;
    }
    Statement& Bind(int64_t value) {
        if (sqlite3_bind_int64(_stmt, ++_index, value) != SQLITE_OK) Fail();
        return *this;
    }
    bool Step() {
        const int rc = sqlite3_step(_stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        Fail();
    }
    std::string Text(int column) const {
        const auto* p = sqlite3_column_text(_stmt, column);
        return p == nullptr ? std::string()
                            : std::string(reinterpret_cast<const char*>(p),
                                          static_cast<std::size_t>(sqlite3_column_bytes(_stmt, column)));
    }
    int64_t Int(int column) const { return sqlite3_column_int64(_stmt, column); }

private:
    [[noreturn]] void Fail() { throw DatabaseError(std::string("crash reports: ") + sqlite3_errmsg(_db)); }
    sqlite3* _db;
    sqlite3_stmt* _stmt = nullptr;
    int _index = 0;
};

} // namespace

CrashReports::CrashReports(const std::string& databasePath) {
    const std::string name = databasePath.empty() ? ":memory:" : databasePath;
    if (sqlite3_open_v2(name.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        const std::string message = _db != nullptr ? sqlite3_errmsg(_db) : "out of memory";
        sqlite3_close(_db);
        _db = nullptr;
        throw DatabaseError("cannot open database " + name + ": " + message);
    }
    sqlite3_busy_timeout(_db, 5000);
    char* error = nullptr;
    if (sqlite3_exec(_db, kSchema, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error != nullptr ? error : sqlite3_errmsg(_db);
        sqlite3_free(error);
        sqlite3_close(_db);
        _db = nullptr;
        throw DatabaseError("crash reports: " + message);
    }
}

CrashReports::~CrashReports() {
    sqlite3_close(_db);
}

Json CrashReports::Accept(std::string_view udid, const std::string& bodyText, int64_t nowMs) {
    if (bodyText.empty()) Malformed("a JSON body is required");
    const Json report = RequestBody::Parse(bodyText); // depth-capped; a parse error answers "malformed JSON"
    if (!report.is_object()) Malformed("the report must be a JSON object");
    const std::string id = StringOf(report, "report_id", true);
    if (!ValidReportId(id)) Malformed("\"report_id\" must be 1-64 letters, digits, '-' or '_'");
    const std::string kind = StringOf(report, "kind", true);
    if (kind != "non_fatal" && kind != "fatal") Malformed("\"kind\" must be \"non_fatal\" or \"fatal\"");
    const std::string type = StringOf(report, "type", true);
    const std::string message = StringOf(report, "message", false);
    for (const char* key : {"user_id", "build_id", "app_version"})
        StringOf(report, key, false);
    CheckLines(report, "stack");
    CheckLines(report, "log");
    for (const char* key : {"signal", "ts"}) {
        const auto it = report.find(key);
        if (it != report.end() && !it->is_null() && !it->is_number_integer()) {
            Malformed(std::string("\"") + key + "\" must be an integer");
        }
    }

    std::lock_guard lock(_mutex);
    Statement st(_db, "INSERT OR IGNORE INTO crash_reports (report_id, udid, kind, type, message, body, received_ms) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?)");
    st.Bind(std::string_view(id)).Bind(udid).Bind(std::string_view(kind)).Bind(std::string_view(type));
    st.Bind(std::string_view(message))
        .Bind(std::string_view(report.dump(-1, ' ', false, Json::error_handler_t::replace)));
    st.Bind(nowMs);
    st.Step();
    const bool stored = sqlite3_changes(_db) > 0;
    return {{"report_id", id}, {"stored", stored}};
}

std::vector<CrashReports::Stored> CrashReports::All() {
    std::lock_guard lock(_mutex);
    Statement st(_db, "SELECT report_id, udid, kind, type, message, body, received_ms FROM crash_reports ORDER BY id");
    std::vector<Stored> rows;
    while (st.Step()) {
        rows.push_back({st.Text(0), st.Text(1), st.Text(2), st.Text(3), st.Text(4), st.Text(5), st.Int(6)});
    }
    return rows;
}

} // namespace Quorlin::Server

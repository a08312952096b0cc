/*
 * Validates crash reports and keeps them in the database, reached through a connection pool that
 * may be shared with other stores. Accept runs every check before it borrows a connection, then
 * inserts the report and tells from the number of changed rows whether it was new. The helpers
 * signal a bad member by throwing, so no error values are passed back. All reads the rows back
 * through a lease of its own.
 */
#include "server/storage/CrashReports.h"

#include "server/ApiEnvelope.h"
#include "server/ServerDatabase.h"
#include "server/body/RequestBody.h"


namespace Quorlin::Server {

using Json = nlohmann::json;

namespace {

// Because this never returns, the checks below need no return or else after calling it.
[[noreturn]] void Malformed(const std::string& what) {
    throw ApiFailure(ApiStatus::Malformed, what);
}

// A JSON null counts as missing. An optional member that is missing gives an empty string, but one
// of the wrong type is refused even when optional.
std::string StringOf(const Json& report, const char* key, bool required) {
    const auto it = report.find(key);
    if (it == report.end() || it->is_null()) {
        if (required) Malformed(std::string("\"") + key + "\" is required");
        return {};
    }
    if (!it->is_string()) Malformed(std::string("\"") + key + "\" must be a string");
    return it->get<std::string>();
}

// Only checks the list; its lines are stored as part of the whole report in the body column.
void CheckLines(const Json& report, const char* key) {
    const auto it = report.find(key);
    if (it == report.end() || it->is_null()) return;
    if (!it->is_array()) Malformed(std::string("\"") + key + "\" must be a list");
    for (const Json& line : *it)
        if (!line.is_string()) Malformed(std::string("\"") + key + "\" must hold strings");
}

// Explicit ASCII ranges keep the result independent of the locale: "run_7-a" passes, "run 7" does
// not.
bool ValidReportId(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    for (char c : id) {
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

} // namespace

// The 1 limits a PostgreSQL target to one connection; for a SQLite target, ConnectionPool::Open
// picks the size itself.
CrashReports::CrashReports(const std::string& databaseTarget) : CrashReports(ConnectionPool::Open(databaseTarget, 1)) {}

CrashReports::CrashReports(std::shared_ptr<ConnectionPool> pool) : _pool(std::move(pool)) {}

CrashReports::~CrashReports() = default;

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
    // Called only for the type check, so the returned text is dropped; these members stay in the
    // stored body.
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

    // Taken after the checks, so a malformed report never occupies a connection or the write turn.
    // The statement is declared after the lease and is therefore destroyed before the connection
    // goes back to the pool.
    ConnectionPool::Lease lease(*_pool, ConnectionPool::Lease::Mode::Write);
    DbConnection::Statement st(*lease, "INSERT INTO crash_reports (report_id, udid, kind, type, message, body, "
                                       "received_ms) VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING");
    // Values are bound by position, so the calls must follow the column order of the INSERT.
    st.Bind(std::string_view(id)).Bind(udid).Bind(std::string_view(kind)).Bind(std::string_view(type));
    // The body column gets the parsed report serialised again, not the received bytes: whitespace
    // is gone, keys are sorted and invalid UTF-8 is replaced.
    st.Bind(std::string_view(message))
        .Bind(std::string_view(report.dump(-1, ' ', false, Json::error_handler_t::replace)));
    st.Bind(nowMs);
    st.Run();
    // Read while the lease still holds the connection that ran the insert. A first report changes
    // one row and gives true; a resend hits the conflict, changes none and gives false.
    const bool stored = lease->Changes() > 0;
    return {{"report_id", id}, {"stored", stored}};
}

std::vector<CrashReports::Stored> CrashReports::All() {
    ConnectionPool::Lease lease(*_pool);
    DbConnection::Statement st(*lease, "SELECT report_id, udid, kind, type, message, body, received_ms FROM crash_reports ORDER BY id");
    std::vector<Stored> rows;
    while (st.Step()) {
        // Column numbers follow the SELECT list, which in turn matches the member order of Stored;
        // reordering one means reordering all three.
        rows.push_back({st.Text(0), st.Text(1), st.Text(2), st.Text(3), st.Text(4), st.Text(5), st.Int(6)});
    }
    return rows;
}

} // namespace Quorlin::Server

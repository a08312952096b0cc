#pragma once
// Where the server's data lives, as --db or QUORLIN_DB names it: a SQLite file path (empty: a
// private in-memory database) or a PostgreSQL connection URI.
#include <string>
#include <string_view>

namespace Quorlin::Server {

struct DatabaseTarget {
    // "postgresql://..." or "postgres://...".
    static bool IsPostgres(std::string_view target);
    // The target as it may be shown in a log or an error: a URI's password becomes "***", in the
    // user part ("user:secret@") and in a "password=" query parameter alike (and any
    // "password=" of a target that is no URI, a connection string given by mistake).
    static std::string Masked(std::string_view target);
};

} // namespace Quorlin::Server

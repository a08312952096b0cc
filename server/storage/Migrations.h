#pragma once
// The server's schema, one entry per version, oldest first. A new table or column is a new entry
// at the end (never an edit of an applied one), written in SQLite's words: a PostgreSQL
// connection translates its types (PgConnection::TranslateSchema).
#include <span>

namespace Quorlin::Server {

struct Migration {
    int version;
    const char* what;
    const char* sql;
};

std::span<const Migration> Migrations();

} // namespace Quorlin::Server

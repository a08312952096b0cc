#pragma once
// The tables of the server's database, as numbered migrations (storage/Migrations) applied in
// order at start, each in one transaction with its row in "schema_version", so a database is
// always at one version or the next, never between. The same steps serve SQLite and PostgreSQL;
// server processes starting together on one database apply each step once.
//
// A SQLite file from before "schema_version" is taken as the version its PRAGMA user_version
// says (1 or 2) when its tables are there; one older still (user_version 0, log_id unique across
// all devices) is first brought to version 1 in place.
namespace Quorlin::Server {

class DbConnection;

class Schema {
public:
    // The newest version this server knows.
    static int Latest();
    // Creates what is missing and migrates an older database. Throws DatabaseError, also for a
    // database written by a newer server.
    static void Apply(DbConnection& db);
    // The version the database is at (0: empty).
    static int Version(DbConnection& db);
};

} // namespace Quorlin::Server

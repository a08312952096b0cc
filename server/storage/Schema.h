#pragma once
// The tables of the server's database and the steps that bring an older file up to date. The
// version lives in the file's user_version; each step runs in one transaction, so a file is
// always at one version or the next, never between.
namespace Quorlin::Server {

class DbConnection;

class Schema {
public:
    static constexpr int kVersion = 2;
    // Creates what is missing and migrates an older file. Throws DatabaseError.
    static void Apply(DbConnection& db);
};

} // namespace Quorlin::Server

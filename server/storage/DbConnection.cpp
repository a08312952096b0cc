#include "server/storage/DbConnection.h"

namespace Quorlin::Server {

DbConnection::Statement::Statement(DbConnection& connection, const char* sql)
    : _connection(connection), _query(connection.Prepared(sql)) {}

DbConnection::Statement::~Statement() {
    _query.Reset();
}

DbConnection::Statement& DbConnection::Statement::Bind(std::string_view text) {
    _query.BindText(++_index, text);
    return *this;
}

DbConnection::Statement& DbConnection::Statement::Bind(int64_t value) {
    _query.BindInt(++_index, value);
    return *this;
}

DbConnection::Statement& DbConnection::Statement::BindOptional(const std::optional<std::string>& text) {
    if (text) return Bind(std::string_view(*text));
    _query.BindNull(++_index);
    return *this;
}

DbConnection::Statement& DbConnection::Statement::BindOptional(const std::optional<int64_t>& value) {
    if (value) return Bind(*value);
    _query.BindNull(++_index);
    return *this;
}

bool DbConnection::Statement::Step() {
    const bool row = _query.Step();
    _connection._changes = _query.Changes();
    return row;
}

void DbConnection::Statement::Run() {
    while (Step()) {
    }
}

void DbConnection::Statement::Reset() {
    _query.Reset();
    _index = 0;
}

bool DbConnection::Statement::IsNull(int column) const {
    return _query.IsNull(column);
}

std::string DbConnection::Statement::Text(int column) const {
    return _query.Text(column);
}

std::optional<std::string> DbConnection::Statement::OptionalText(int column) const {
    if (IsNull(column)) return std::nullopt;
    return Text(column);
}

int64_t DbConnection::Statement::Int(int column) const {
    return _query.Int(column);
}

std::optional<int64_t> DbConnection::Statement::OptionalInt(int column) const {
    if (IsNull(column)) return std::nullopt;
    return Int(column);
}

DbConnection::Transaction::Transaction(DbConnection& connection) : _connection(connection) {
    _connection.Begin();
}

DbConnection::Transaction::~Transaction() {
    if (!_done) _connection.Rollback();
}

void DbConnection::Transaction::Commit() {
    _connection.CommitWork();
    _done = true;
}

} // namespace Quorlin::Server

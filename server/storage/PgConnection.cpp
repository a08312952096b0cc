#include "server/storage/PgConnection.h"

#include "server/storage/DatabaseTarget.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <vector>

namespace Quorlin::Server {
namespace {

std::string ErrorText(const PGconn* conn) {
    std::string message = PQerrorMessage(conn);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return message;
}

// Replaces whole words only: "INTEGER" inside a name such as "INTEGERS" stays.
void ReplaceWord(std::string& text, std::string_view word, std::string_view by) {
    auto isName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    std::size_t pos = 0;
    while ((pos = text.find(word, pos)) != std::string::npos) {
        const bool before = pos > 0 && isName(text[pos - 1]);
        const bool after = pos + word.size() < text.size() && isName(text[pos + word.size()]);
        if (before || after) {
            pos += word.size();
            continue;
        }
        text.replace(pos, word.size(), by);
        pos += by.size();
    }
}

} // namespace

class PgConnection::Query : public PreparedQuery {
public:
    Query(PGconn* conn, std::string name, int params) : _conn(conn), _name(std::move(name)), _values(params) {}
    ~Query() override { Clear(); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void BindText(int index, std::string_view text) override { Slot(index) = std::string(text); }
    void BindInt(int index, int64_t value) override { Slot(index) = std::to_string(value); }
    void BindNull(int index) override { Slot(index).reset(); }

    bool Step() override {
        if (_result == nullptr) {
            std::vector<const char*> values(_values.size());
            for (std::size_t i = 0; i < _values.size(); ++i)
                values[i] = _values[i] ? _values[i]->c_str() : nullptr;
            _result = PQexecPrepared(_conn, _name.c_str(), static_cast<int>(values.size()), values.data(), nullptr,
                                     nullptr, 0);
            const ExecStatusType status = PQresultStatus(_result);
            if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
                std::string message = PQresultErrorMessage(_result);
                while (!message.empty() && message.back() == '\n')
                    message.pop_back();
                Clear();
                throw DatabaseError("database step: " + message);
            }
            const char* tuples = PQcmdTuples(_result);
            _changes = tuples != nullptr && *tuples != '\0' ? std::atoi(tuples) : 0;
            _row = -1;
        }
        return ++_row < PQntuples(_result);
    }
    void Reset() override {
        Clear();
        for (auto& v : _values)
            v.reset();
    }
    bool IsNull(int column) const override { return PQgetisnull(_result, _row, column) != 0; }
    std::string Text(int column) const override {
        return std::string(PQgetvalue(_result, _row, column),
                           static_cast<std::size_t>(PQgetlength(_result, _row, column)));
    }
    int64_t Int(int column) const override {
        if (IsNull(column)) return 0;
        return std::strtoll(PQgetvalue(_result, _row, column), nullptr, 10);
    }
    int Changes() const override { return _changes; }

private:
    std::optional<std::string>& Slot(int index) {
        if (index < 1 || static_cast<std::size_t>(index) > _values.size())
            throw DatabaseError("database bind: parameter " + std::to_string(index) + " of " +
                                std::to_string(_values.size()));
        return _values[static_cast<std::size_t>(index - 1)];
    }
    void Clear() {
        if (_result != nullptr) PQclear(_result);
        _result = nullptr;
        _row = -1;
    }

    PGconn* _conn;
    std::string _name;
    std::vector<std::optional<std::string>> _values;
    PGresult* _result = nullptr;
    int _row = -1;
    int _changes = 0;
};

PgConnection::PgConnection(const std::string& uri) {
    _conn = PQconnectdb(uri.c_str());
    if (_conn == nullptr || PQstatus(_conn) != CONNECTION_OK) {
        const std::string message = _conn != nullptr ? ErrorText(_conn) : "out of memory";
        PQfinish(_conn);
        _conn = nullptr;
        throw DatabaseError("cannot open database " + DatabaseTarget::Masked(uri) + ": " + message);
    }
    // Notices (such as "relation already exists, skipping") are no business of the server's log.
    PQsetNoticeProcessor(_conn, [](void*, const char*) {}, nullptr);
}

PgConnection::~PgConnection() {
    _statements.clear();
    PQfinish(_conn);
}

bool PgConnection::Usable() const {
    return PQstatus(_conn) == CONNECTION_OK;
}

void PgConnection::Exec(const char* sql) {
    PGresult* result = PQexec(_conn, sql);
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        std::string message = PQresultErrorMessage(result);
        while (!message.empty() && message.back() == '\n')
            message.pop_back();
        PQclear(result);
        throw DatabaseError("database: " + message);
    }
    const char* tuples = PQcmdTuples(result);
    _changes = tuples != nullptr && *tuples != '\0' ? std::atoi(tuples) : 0;
    PQclear(result);
}

void PgConnection::ExecSchema(const std::string& sql) {
    Exec(TranslateSchema(sql).c_str());
}

void PgConnection::LockKey(std::string_view key) {
    // Held until the transaction ends; a 64-bit hash of the key, so unrelated keys rarely share.
    Statement lock(*this, "SELECT pg_advisory_xact_lock(hashtextextended(?, 0))");
    lock.Bind(key).Run();
}

void PgConnection::Rollback() noexcept {
    PQclear(PQexec(_conn, "ROLLBACK"));
}

PreparedQuery& PgConnection::Prepared(const char* sql) {
    if (auto it = _statements.find(std::string_view(sql)); it != _statements.end()) return *it->second;
    const std::string text = NumberPlaceholders(sql);
    int params = 0;
    for (std::size_t pos = 0; (pos = text.find('$', pos)) != std::string::npos; ++pos)
        params = std::max(params, std::atoi(text.c_str() + pos + 1));
    const std::string name = "q" + std::to_string(_statements.size() + 1);
    PGresult* result = PQprepare(_conn, name.c_str(), text.c_str(), 0, nullptr);
    if (PQresultStatus(result) != PGRES_COMMAND_OK) {
        std::string message = PQresultErrorMessage(result);
        while (!message.empty() && message.back() == '\n')
            message.pop_back();
        PQclear(result);
        throw DatabaseError("database prepare: " + message);
    }
    PQclear(result);
    auto& slot = _statements[sql];
    slot = std::make_unique<Query>(_conn, name, params);
    return *slot;
}

std::string PgConnection::NumberPlaceholders(std::string_view sql) {
    std::string out;
    out.reserve(sql.size() + 16);
    int next = 0;
    char quote = 0;
    for (char c : sql) {
        if (quote != 0) {
            if (c == quote) quote = 0;
            out.push_back(c);
        } else if (c == '\'' || c == '"') {
            quote = c;
            out.push_back(c);
        } else if (c == '?') {
            out += "$" + std::to_string(++next);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string PgConnection::TranslateSchema(std::string_view sql) {
    std::string out(sql);
    ReplaceWord(out, "INTEGER PRIMARY KEY AUTOINCREMENT", "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    ReplaceWord(out, "INTEGER PRIMARY KEY", "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    ReplaceWord(out, "INTEGER", "BIGINT");
    return out;
}

} // namespace Quorlin::Server

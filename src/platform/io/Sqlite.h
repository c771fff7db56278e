#pragma once

// A thin RAII layer over SQLite's C API: one connection, prepared statements
// with bound values, and nestable transactions. Failures throw SqliteError.

#include <QtCore/QString>

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vellane::sqlite {

class SqliteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A stored or bound value: NULL, an integer, a real or a text.
class Value {
public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(int v) : v_(std::int64_t{v}) {}
    Value(unsigned v) : v_(std::int64_t{v}) {}
    Value(long v) : v_(std::int64_t{v}) {}
    Value(long long v) : v_(std::int64_t{v}) {}
    Value(double v) : v_(v) {}
    Value(QString v) : v_(std::move(v)) {}
    Value(const char* v) : v_(QString::fromUtf8(v)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    bool isInteger() const { return std::holds_alternative<std::int64_t>(v_); }
    bool isReal() const { return std::holds_alternative<double>(v_); }
    bool isText() const { return std::holds_alternative<QString>(v_); }

    // Conversions as SQLite makes them: text that is not a number gives 0.
    std::int64_t toInt() const;
    double toReal() const;
    QString toText() const;  // NULL gives the empty text

    bool operator==(const Value&) const = default;

private:
    std::variant<std::monostate, std::int64_t, double, QString> v_;
};

// One row read: values in select-list order, found by column name or alias.
class Row {
public:
    void append(QString name, Value value);
    const Value& operator[](const QString& name) const;  // NULL when absent
    bool has(const QString& name) const;
    const std::vector<std::pair<QString, Value>>& cells() const { return cells_; }

private:
    std::vector<std::pair<QString, Value>> cells_;
};

using Rows = std::vector<Row>;

class Connection;

class Statement {
public:
    Statement(Connection& connection, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index, const Value& value);  // 1-based, as SQLite counts
    void bindAll(const std::vector<Value>& values);
    bool step();  // true while a row is ready
    Row row() const;
    Rows all();  // steps to the end
    int parameterCount() const;
    void reset();  // ready to run again, without values
    QString sql() const { return sql_; }

private:
    [[noreturn]] void fail(const QString& what) const;
    Connection& connection_;
    sqlite3_stmt* stmt_ = nullptr;
    QString sql_;
};

class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens, creating the file when it is missing. A connection that is
    // already open on another file is closed first.
    void open(const QString& path);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    QString path() const { return path_; }

    // Runs one statement with its values bound and gives its rows.
    Rows run(const QString& sql, const std::vector<Value>& values = {});
    void exec(const QString& sql);  // several statements, nothing bound
    std::int64_t changes() const;
    std::int64_t lastInsertId() const;
    bool hasTable(const QString& table);
    std::vector<QString> columnsOf(const QString& table);

    sqlite3* handle() const { return db_; }
    QString lastError() const;

private:
    sqlite3* db_ = nullptr;
    QString path_;
    int savepointDepth_ = 0;
    // Statements run again and again (a map build reads square by square)
    // are prepared once.
    std::map<QString, std::unique_ptr<Statement>> cache_;
    static constexpr std::size_t kCacheLimit = 64;
    friend class Transaction;
};

// Commits at commit(); rolls back when it goes out of scope before that.
// Nested transactions become savepoints of the outer one.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Connection& connection_;
    QString name_;
    bool done_ = false;
};

// Quotes a name for use as a table or column of a statement. Only names of
// the program's own schema are passed here; anything else is refused.
QString quoteName(const QString& name);

}  // namespace vellane::sqlite

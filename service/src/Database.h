#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vellane::service {

struct DbError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One prepared statement; every value goes in through bind(), never into the text.
class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, int value) { return bind(index, std::int64_t{value}); }
    Statement& bind(int index, double value);
    Statement& bind(int index, std::string_view value);
    Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
    Statement& bind(int index, const std::string& value) { return bind(index, std::string_view(value)); }
    Statement& bindNull(int index);

    template <typename... Values>
    Statement& bindAll(const Values&... values) {
        int i = 1;
        (bind(i++, values), ...);
        return *this;
    }

    bool step();  // true while a row is there
    void run() {
        while (step()) {
        }
    }
    void reset();

    std::int64_t integer(int column) const;
    double real(int column) const;
    std::string text(int column) const;
    bool isNull(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// The service's one database file. All access goes through a Transaction,
// which holds the lock; what it did stays only once commit() returned.
class Database {
public:
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    class Transaction {
    public:
        explicit Transaction(Database& db);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

        Statement prepare(std::string_view sql) { return Statement(db_.db_, sql); }
        template <typename... Values>
        void exec(std::string_view sql, const Values&... values) {
            prepare(sql).bindAll(values...).run();
        }
        template <typename... Values>
        std::optional<std::int64_t> integer(std::string_view sql, const Values&... values) {
            auto s = prepare(sql);
            s.bindAll(values...);
            if (!s.step() || s.isNull(0)) return std::nullopt;
            return s.integer(0);
        }
        template <typename... Values>
        std::optional<std::string> text(std::string_view sql, const Values&... values) {
            auto s = prepare(sql);
            s.bindAll(values...);
            if (!s.step() || s.isNull(0)) return std::nullopt;
            return s.text(0);
        }
        std::int64_t lastInsertId() const { return sqlite3_last_insert_rowid(db_.db_); }
        int changes() const { return sqlite3_changes(db_.db_); }
        void commit();

    private:
        Database& db_;
        std::unique_lock<std::recursive_mutex> lock_;
        bool done_ = false;
    };

private:
    void execRaw(const char* sql);
    void migrate();

    sqlite3* db_ = nullptr;
    std::recursive_mutex mutex_;
};

}  // namespace vellane::service

#pragma once

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vellane::service {

struct DbError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A transaction opened for reading tried to change something: the work must
// run again as a writer.
struct NeedsWriter : DbError {
    NeedsWriter() : DbError("a reading transaction cannot write") {}
};

// One prepared statement; every value goes in through bind(), never into the text.
class Statement {
public:
    Statement(sqlite3* db, std::string_view sql, bool readOnly = false);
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
    std::string sql_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Who may enter the write transaction next: first come, first served, so
// that a long piece of work that writes in parts lets others in between.
class FairLock {
public:
    void lock();
    void unlock();

private:
    std::mutex mutex_;
    std::condition_variable turn_;
    std::uint64_t next_ = 0;
    std::uint64_t serving_ = 0;
};

// The service's one database file. All access goes through a Transaction.
// Writers take turns on one connection; readers (threads set to read) each
// take a connection of their own and see the last commit, never waiting
// for a writer. A commit is written at once and synced to disk together with
// the commits around it: whenDurable() says when.
class Database {
public:
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    enum class Mode { Write, Read };
    // Transactions opened on the calling thread from now on.
    static void setThreadMode(Mode mode);
    static Mode threadMode();

    // The number of the latest commit; whenDurable(n, f) runs f once commit n
    // is on disk: at once when it is, else on the syncing thread.
    std::uint64_t committed() const { return committed_.load(); }
    void whenDurable(std::uint64_t commit, std::function<void()> then);

    // One write transaction around the small writes that arrived together:
    // each one's Transaction on this thread is a savepoint inside it, and
    // the whole is committed (and synced) once.
    class Batch {
    public:
        explicit Batch(Database& db);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        void commit();

    private:
        Database& db_;
        bool done_ = false;
    };

    class Transaction {
    public:
        explicit Transaction(Database& db);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

        Statement prepare(std::string_view sql) { return Statement(connection_, sql, reading_); }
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
        std::int64_t lastInsertId() const { return sqlite3_last_insert_rowid(connection_); }
        int changes() const { return sqlite3_changes(connection_); }
        // Ends the transaction; a writer lets the next one in at once.
        void commit();

    private:
        void release();

        Database& db_;
        const bool reading_;
        const bool nested_;  // a savepoint in this thread's batch
        sqlite3* connection_;
        bool done_ = false;
        bool locked_ = false;
    };

private:
    struct Waiter {
        std::uint64_t commit;
        std::function<void()> then;
    };

    sqlite3* open(int flags) const;
    void execRaw(sqlite3* connection, const char* sql);
    void migrate();
    sqlite3* takeReader();
    void giveBackReader(sqlite3* connection);
    void syncLoop();
    bool syncJournal();
    void checkpointIfLarge();

    const std::string path_;
    sqlite3* db_ = nullptr;  // the writers' connection
    FairLock writeLock_;

    std::mutex readersMutex_;
    std::vector<sqlite3*> idleReaders_;

    std::atomic<std::uint64_t> committed_{0};
    std::mutex syncMutex_;
    std::condition_variable syncWake_;
    std::uint64_t durable_ = 0;
    std::vector<Waiter> waiters_;
    bool stopping_ = false;
    int journalFd_ = -1;
    sqlite3* checkpointer_ = nullptr;
    std::thread syncer_;
};

}  // namespace vellane::service

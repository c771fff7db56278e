/*
 * Shares one SQLite database among threads: a single writing connection behind a fair lock, a pool
 * of read-only connections, and a separate connection for checkpoints. A transaction picks a
 * reader or the writer by the mode of its thread, or becomes a savepoint when that thread already
 * holds a batch. Each outer commit on the writer raises a counter, and a callback given to
 * whenDurable waits until the syncing thread has flushed the journal up to that number. Prepared
 * statements outlive their users in a cache keyed by connection, which must be emptied before the
 * connection closes.
 */
#include "Database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <unordered_map>

namespace vellane::service {

namespace {

// Keys are per account; the account id comes first in every key so that one
// account's rows lie together.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS accounts (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  email TEXT NOT NULL COLLATE NOCASE,
  pass_hash TEXT NOT NULL,
  options TEXT NOT NULL DEFAULT '{}',
  sess_id TEXT NOT NULL DEFAULT '',
  locked INTEGER NOT NULL DEFAULT 0,
  created INTEGER NOT NULL,
  last_logon INTEGER NOT NULL DEFAULT 0,
  max_map_id INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS accounts_email ON accounts(email);
CREATE TABLE IF NOT EXISTS recovery (
  account INTEGER PRIMARY KEY,
  pass_hash TEXT NOT NULL,
  expires INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS auth_tokens (
  hash TEXT PRIMARY KEY,
  account INTEGER NOT NULL,
  issued INTEGER NOT NULL,
  expires INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS auth_tokens_account ON auth_tokens(account);
CREATE TABLE IF NOT EXISTS records (
  account INTEGER NOT NULL,
  tbl TEXT NOT NULL,
  key TEXT NOT NULL,
  body TEXT NOT NULL,
  lastModified INTEGER NOT NULL,
  stored INTEGER NOT NULL,
  PRIMARY KEY (account, tbl, key));
CREATE TABLE IF NOT EXISTS table_times (
  account INTEGER NOT NULL,
  tbl TEXT NOT NULL,
  changed INTEGER NOT NULL,
  PRIMARY KEY (account, tbl));
CREATE TABLE IF NOT EXISTS token_ids (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  account INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS map_rows (
  account INTEGER NOT NULL,
  map INTEGER NOT NULL,
  id INTEGER NOT NULL,
  body TEXT NOT NULL,
  lastModified INTEGER NOT NULL,
  stored INTEGER NOT NULL,
  PRIMARY KEY (account, map, id));
CREATE INDEX IF NOT EXISTS map_rows_stored ON map_rows(account, map, stored);
CREATE INDEX IF NOT EXISTS map_rows_time ON map_rows(account, map, lastModified);
CREATE TABLE IF NOT EXISTS shares (
  code TEXT PRIMARY KEY,
  account INTEGER NOT NULL,
  map INTEGER NOT NULL,
  created INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS games (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  owner INTEGER NOT NULL,
  map INTEGER NOT NULL,
  settings TEXT NOT NULL,
  lastModified INTEGER NOT NULL,
  seq INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS game_members (
  game INTEGER NOT NULL,
  invitee TEXT NOT NULL COLLATE NOCASE,
  account INTEGER,
  accepted INTEGER NOT NULL DEFAULT 0,
  view TEXT NOT NULL DEFAULT '{}',
  PRIMARY KEY (game, invitee));
CREATE INDEX IF NOT EXISTS game_members_account ON game_members(account);
CREATE TABLE IF NOT EXISTS game_rows (
  game INTEGER NOT NULL,
  map INTEGER NOT NULL,
  id INTEGER NOT NULL,
  owner INTEGER NOT NULL,
  body TEXT NOT NULL,
  lastModified INTEGER NOT NULL,
  updatedToDB INTEGER NOT NULL,
  token INTEGER NOT NULL DEFAULT 0,
  deleted INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (game, map, id, owner));
CREATE INDEX IF NOT EXISTS game_rows_seq ON game_rows(game, updatedToDB);
CREATE INDEX IF NOT EXISTS game_rows_time ON game_rows(game, lastModified);
CREATE INDEX IF NOT EXISTS game_rows_tokens ON game_rows(game, token, owner);
CREATE TABLE IF NOT EXISTS chat (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  game INTEGER NOT NULL,
  sender INTEGER NOT NULL,
  ts INTEGER NOT NULL,
  body TEXT NOT NULL,
  recipients TEXT NOT NULL DEFAULT '',
  addedToDB INTEGER NOT NULL,
  UNIQUE (sender, ts));
CREATE INDEX IF NOT EXISTS chat_game ON chat(game, addedToDB);
CREATE TABLE IF NOT EXISTS uploads (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  account INTEGER NOT NULL,
  field TEXT NOT NULL,
  file TEXT NOT NULL,
  created INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS counters (
  name TEXT PRIMARY KEY,
  value INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS throttle (
  kind TEXT NOT NULL,
  key TEXT NOT NULL,
  allowance REAL NOT NULL,
  updated INTEGER NOT NULL,
  full_at INTEGER NOT NULL,
  PRIMARY KEY (kind, key));
CREATE INDEX IF NOT EXISTS throttle_full ON throttle(kind, full_at);
CREATE TABLE IF NOT EXISTS sign_in_places (
  account INTEGER NOT NULL,
  place TEXT NOT NULL,
  seen INTEGER NOT NULL,
  PRIMARY KEY (account, place));
)sql";

}  // namespace

namespace {

// Prepared statements are kept per connection and handed out again: the
// same few statements run for every request, and preparing them anew would
// cost more than running them.
class StatementCache {
public:
    // Takes the statement out of the cache while it is in use, so that two users of the same text
    // cannot step one statement. Null means none is free and the caller has to prepare one.
    sqlite3_stmt* take(sqlite3* db, std::string_view sql) {
        std::lock_guard lock(mutex_);
        auto& free = kept_[db];
        auto it = free.find(std::string(sql));
        if (it == free.end()) return nullptr;
        sqlite3_stmt* stmt = it->second;
        free.erase(it);
        return stmt;
    }
    // The reset ends a read that was not run to its end, and clearing the bindings keeps old
    // values from reaching the next user. Several statements with the same text may come back,
    // when they were in use side by side, hence the multimap.
    void giveBack(sqlite3* db, std::string sql, sqlite3_stmt* stmt) {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        std::lock_guard lock(mutex_);
        kept_[db].emplace(std::move(sql), stmt);
    }
    void forget(sqlite3* db) {
        std::lock_guard lock(mutex_);
        for (auto& [sql, stmt] : kept_[db]) sqlite3_finalize(stmt);
        // The entry itself goes too, since a later connection may be given the same pointer and
        // must not find finalized statements.
        kept_.erase(db);
    }

private:
    std::mutex mutex_;
    std::unordered_map<sqlite3*, std::unordered_multimap<std::string, sqlite3_stmt*>> kept_;
};

// One cache serves all databases of the process, as the connection is part of the key. It is built
// on first use.
StatementCache& statementCache() {
    static StatementCache cache;
    return cache;
}

// sqlite3_close refuses a connection that still has statements, so the cached ones are finalized
// first. Statements still in use are not in the cache and must have been destroyed before.
void closeConnection(sqlite3* db) {
    statementCache().forget(db);
    sqlite3_close(db);
}

}  // namespace

Statement::Statement(sqlite3* db, std::string_view sql, bool readOnly) : db_(db), sql_(sql) {
    stmt_ = statementCache().take(db, sql);
    if (!stmt_ &&
        sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK)
        throw DbError(std::string("prepare: ") + sqlite3_errmsg(db));
    if (readOnly && !sqlite3_stmt_readonly(stmt_)) {
        // A destructor does not run for an object whose constructor throws, so the statement is
        // handed back here. It is valid in itself and stays cached for a user who may write.
        statementCache().giveBack(db, sql_, stmt_);
        stmt_ = nullptr;
        throw NeedsWriter();
    }
}

Statement::~Statement() {
    if (stmt_) statementCache().giveBack(db_, std::move(sql_), stmt_);
}

// Parameters count from 1, as in SQLite, while the columns read further down count from 0.
Statement& Statement::bind(int index, std::int64_t value) {
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

Statement& Statement::bind(int index, double value) {
    sqlite3_bind_double(stmt_, index, value);
    return *this;
}

Statement& Statement::bind(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the view need not live until
    // step.
    sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bindNull(int index) {
    sqlite3_bind_null(stmt_, index);
    return *this;
}

// True means a row is ready, false that the statement has finished. Anything else throws,
// including a broken constraint or a lock not obtained in time.
bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw DbError(std::string("step: ") + sqlite3_errmsg(db_));
}

// sqlite3_reset alone would keep the old values; after this each parameter is null until it is
// bound again.
void Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

std::int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}
double Statement::real(int column) const {
    return sqlite3_column_double(stmt_, column);
}
bool Statement::isNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::string Statement::text(int column) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // The length is asked for after the text, because fetching the text may convert the value and
    // change its size. A NULL column gives an empty string; isNull tells the two apart.
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

namespace {

// Kept per thread, so a thread that never calls setThreadMode works in write mode.
thread_local Database::Mode tMode = Database::Mode::Write;
thread_local const Database* tBatch = nullptr;  // the database whose batch this thread holds

// Past this size of the journal, its commits are copied into the database
// file by the syncing thread, away from the writers.
constexpr off_t kCheckpointBytes = 8 << 20;

}  // namespace

// Lets threads in by order of arrival: each draws a ticket and sleeps until serving_ reaches it.
// If tickets 0, 1 and 2 are drawn, the unlock by 0 sets serving_ to 1, and only the thread with
// ticket 1 goes on.
void FairLock::lock() {
    std::unique_lock hold(mutex_);
    const std::uint64_t ticket = next_++;
    turn_.wait(hold, [&] { return serving_ == ticket; });
}

void FairLock::unlock() {
    {
        std::lock_guard hold(mutex_);
        ++serving_;
    }
    // All are woken because just one particular thread may proceed. notify_one could pick another,
    // which would go back to sleep and leave the lock idle.
    turn_.notify_all();
}

// Applies to transactions begun afterwards; one that is already running keeps the connection it
// chose.
void Database::setThreadMode(Mode mode) {
    tMode = mode;
}

Database::Mode Database::threadMode() {
    return tMode;
}

sqlite3* Database::open(int flags) const {
    sqlite3* connection = nullptr;
    if (sqlite3_open_v2(path_.c_str(), &connection, flags | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails. Its message is copied
        // before the close, which would invalidate it.
        const std::string message = connection ? sqlite3_errmsg(connection) : "out of memory";
        sqlite3_close(connection);
        throw DbError("cannot open " + path_ + ": " + message);
    }
    // A lock held by another connection is waited for up to five seconds before the call fails as
    // busy.
    sqlite3_busy_timeout(connection, 5000);
    return connection;
}

Database::Database(const std::string& path) : path_(path) {
    db_ = open(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // WAL; a commit is written at once and the syncing thread puts it on disk
    // (with the commits around it) before anyone hears of it. Copying into
    // the database file is the syncing thread's too.
    execRaw(db_,
            "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON; "
            "PRAGMA wal_autocheckpoint=0;");
    migrate();
    checkpointer_ = open(SQLITE_OPEN_READWRITE);
    execRaw(checkpointer_, "PRAGMA synchronous=NORMAL;");
    // Started last, since the loop relies on the journal and on checkpointer_ being in place.
    syncer_ = std::thread([this] { syncLoop(); });
}

Database::~Database() {
    {
        // Set under the mutex, so that the change cannot slip in between the loop's test and its
        // sleep, where the wake-up would be lost.
        std::lock_guard hold(syncMutex_);
        stopping_ = true;
    }
    syncWake_.notify_all();
    // The thread still uses checkpointer_ and journalFd_ while it finishes, so they are closed
    // only after the join. Transactions must be over by now too, as only idle readers are closed
    // below.
    syncer_.join();
    for (sqlite3* reader : idleReaders_) closeConnection(reader);
    closeConnection(checkpointer_);
    closeConnection(db_);
    if (journalFd_ >= 0) ::close(journalFd_);
}

void Database::execRaw(sqlite3* connection, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(connection, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The message was allocated by SQLite, so it is copied and freed before the throw.
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw DbError(message);
    }
}

void Database::migrate() {
    execRaw(db_, kSchema);
    execRaw(db_, "PRAGMA wal_checkpoint(TRUNCATE);");  // the schema is in the file itself
}

sqlite3* Database::takeReader() {
    {
        std::lock_guard hold(readersMutex_);
        if (!idleReaders_.empty()) {
            sqlite3* reader = idleReaders_.back();
            idleReaders_.pop_back();
            return reader;
        }
    }
    // Reached when no reader is idle. Connections are returned rather than closed, so the pool
    // grows to the largest number in use at once.
    return open(SQLITE_OPEN_READONLY);
}

// The connection must have no transaction open, because the next taker begins one on it.
void Database::giveBackReader(sqlite3* connection) {
    std::lock_guard hold(readersMutex_);
    idleReaders_.push_back(connection);
}

// Runs `then` on the calling thread when the commit is on disk already, otherwise later on the
// syncing thread. The mutex is not held in either case, so the callback may call whenDurable
// itself. A slow callback on the syncing thread delays the ones behind it.
void Database::whenDurable(std::uint64_t commit, std::function<void()> then) {
    {
        std::lock_guard hold(syncMutex_);
        if (commit > durable_) {
            waiters_.push_back({commit, std::move(then)});
            syncWake_.notify_all();
            return;
        }
    }
    then();
}

// The journal is synced through a descriptor of our own: a sync covers every
// write made to the file before it, whoever made it. The file is opened again
// should it have been replaced.
bool Database::syncJournal() {
    const std::string journal = path_ + "-wal";
    struct stat onDisk {};
    struct stat held {};
    const bool present = ::stat(journal.c_str(), &onDisk) == 0;
    // A descriptor keeps pointing at its old file after that has been deleted or replaced, and
    // syncing it would say nothing about the current journal. Differing inode numbers reveal this.
    if (journalFd_ >= 0 && (!present || ::fstat(journalFd_, &held) != 0 || held.st_ino != onDisk.st_ino)) {
        ::close(journalFd_);
        journalFd_ = -1;
    }
    if (journalFd_ < 0 && present) journalFd_ = ::open(journal.c_str(), O_RDONLY | O_CLOEXEC);
    if (journalFd_ < 0) {
        std::cerr << "cannot open the database journal to sync it\n";
        return false;
    }
    if (::fdatasync(journalFd_) != 0) {
        std::cerr << "cannot sync the database journal\n";
        return false;
    }
    return true;
}

void Database::checkpointIfLarge() {
    struct stat info {};
    if (journalFd_ < 0 || ::fstat(journalFd_, &info) != 0 || info.st_size < kCheckpointBytes) return;
    // Passive mode copies what it can without waiting for readers or writers; the rest is left to
    // a later round.
    sqlite3_wal_checkpoint_v2(checkpointer_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

// Groups waiting commits into one sync: with waiters at 5, 6 and 7 and committed_ at 7, a single
// sync serves all three. The mutex is released around the slow steps, so that writers can register
// meanwhile; theirs are handled in the next round.
void Database::syncLoop() {
    std::unique_lock hold(syncMutex_);
    for (;;) {
        syncWake_.wait(hold, [&] { return stopping_ || !waiters_.empty(); });
        // Stopping alone does not end the loop: callbacks that are still waiting are served first.
        if (waiters_.empty() && stopping_) break;
        // Read before the sync, because commits up to this number are in the journal by now. One
        // that arrives during the sync may not be covered, and must not be reported as durable.
        const std::uint64_t target = committed_.load();
        hold.unlock();
        const bool synced = syncJournal();
        // After a failure durable_ stays as it is and the waiters remain queued. The pause keeps
        // the retries from spinning.
        if (!synced) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::vector<Waiter> ready;
        hold.lock();
        if (synced && target > durable_) durable_ = target;
        for (auto it = waiters_.begin(); it != waiters_.end();) {
            if (it->commit <= durable_) {
                // Moved out under the mutex but run after it is released, as a callback may take
                // any time or register another one.
                ready.push_back(std::move(*it));
                it = waiters_.erase(it);
            } else {
                ++it;
            }
        }
        hold.unlock();
        for (Waiter& w : ready) w.then();
        // Comes after the callbacks, so that nobody who waits for a commit also waits for the
        // copying.
        if (synced) checkpointIfLarge();
        hold.lock();
    }
    hold.unlock();
    // Commits that no callback waited for are synced here, before the last checkpoint.
    if (committed_.load() > durable_ && syncJournal()) durable_ = committed_.load();
    sqlite3_wal_checkpoint_v2(checkpointer_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

// Holds one write transaction open for several transactions of the same thread, which find it
// through tBatch and become savepoints in it. The batch must be ended on the thread that began it,
// since tBatch is kept per thread.
Database::Batch::Batch(Database& db) : db_(db) {
    db_.writeLock_.lock();
    try {
        db_.execRaw(db_.db_, "BEGIN IMMEDIATE");
    } catch (...) {
        // The destructor will not run after this throw, and a lock left held would stop all later
        // writers.
        db_.writeLock_.unlock();
        throw;
    }
    tBatch = &db_;
}

Database::Batch::~Batch() {
    // Rolled back before the lock is released, so that the next writer does not find a transaction
    // open on the shared connection.
    if (!done_) sqlite3_exec(db_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
    tBatch = nullptr;
    db_.writeLock_.unlock();
}

void Database::Batch::commit() {
    // Set before the attempt, because a failed COMMIT is rolled back right here and the destructor
    // must not do it again.
    done_ = true;
    if (sqlite3_exec(db_.db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(db_.db_);
        sqlite3_exec(db_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw DbError("commit: " + message);
    }
    // The batch counts as one commit, whatever the number of savepoints in it.
    ++db_.committed_;
}

// Chooses among three cases. Inside a batch on this database it is a savepoint on the writer, even
// in read mode, and so sees the batch's uncommitted rows. Otherwise read mode takes a reader from
// the pool, and write mode waits for the write lock.
Database::Transaction::Transaction(Database& db)
    : db_(db),
      reading_(tMode == Mode::Read && tBatch != &db),
      nested_(tBatch == &db),
      connection_(reading_ ? db.takeReader() : db.db_) {
    if (!reading_ && !nested_) {
        db_.writeLock_.lock();
        locked_ = true;
    }
    try {
        // BEGIN IMMEDIATE claims SQLite's write lock at the start, so the transaction cannot read
        // first and then fail to become a writer. Readers use a plain BEGIN and leave the writer
        // undisturbed.
        db_.execRaw(connection_, nested_ ? "SAVEPOINT tx" : reading_ ? "BEGIN" : "BEGIN IMMEDIATE");
    } catch (...) {
        release();
        throw;
    }
}

Database::Transaction::~Transaction() {
    if (!done_)
        sqlite3_exec(connection_, nested_ ? "ROLLBACK TO tx; RELEASE tx" : "ROLLBACK", nullptr, nullptr,
                     nullptr);
    release();
}

// Can be called more than once, as commit and the destructor both do: after the first call
// connection_ is null or locked_ is false. A nested transaction holds neither a reader nor the
// lock, so nothing happens for it.
void Database::Transaction::release() {
    if (reading_) {
        if (connection_) db_.giveBackReader(connection_);
        connection_ = nullptr;
    } else if (locked_) {
        locked_ = false;
        db_.writeLock_.unlock();
    }
}

void Database::Transaction::commit() {
    if (done_) return;
    done_ = true;
    if (sqlite3_exec(connection_, nested_ ? "RELEASE tx" : "COMMIT", nullptr, nullptr, nullptr) !=
        SQLITE_OK) {
        const std::string message = sqlite3_errmsg(connection_);
        sqlite3_exec(connection_, nested_ ? "ROLLBACK TO tx; RELEASE tx" : "ROLLBACK", nullptr, nullptr,
                     nullptr);
        release();
        throw DbError("commit: " + message);
    }
    // A nested transaction raises no count, because its changes last only if the batch commits.
    // The writer is freed here rather than in the destructor, so that the next thread need not
    // wait for the object to go; a reader is kept until then.
    if (!reading_ && !nested_) {
        ++db_.committed_;
        release();
    }
}

}  // namespace vellane::service

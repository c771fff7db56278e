#include "Database.h"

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

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK)
        throw DbError(std::string("prepare: ") + sqlite3_errmsg(db));
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

Statement& Statement::bind(int index, std::int64_t value) {
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

Statement& Statement::bind(int index, double value) {
    sqlite3_bind_double(stmt_, index, value);
    return *this;
}

Statement& Statement::bind(int index, std::string_view value) {
    sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bindNull(int index) {
    sqlite3_bind_null(stmt_, index);
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw DbError(std::string("step: ") + sqlite3_errmsg(db_));
}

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
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

Database::Database(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw DbError("cannot open " + path + ": " + message);
    }
    sqlite3_busy_timeout(db_, 5000);
    // WAL with FULL sync: a change is on disk before its answer goes out.
    execRaw("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
    migrate();
}

Database::~Database() {
    sqlite3_close(db_);
}

void Database::execRaw(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw DbError(message);
    }
}

void Database::migrate() {
    execRaw(kSchema);
}

Database::Transaction::Transaction(Database& db) : db_(db), lock_(db.mutex_) {
    db_.execRaw("BEGIN IMMEDIATE");
}

Database::Transaction::~Transaction() {
    if (!done_) sqlite3_exec(db_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Database::Transaction::commit() {
    if (done_) return;
    done_ = true;
    if (sqlite3_exec(db_.db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(db_.db_);
        sqlite3_exec(db_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw DbError("commit: " + message);
    }
}

}  // namespace vellane::service

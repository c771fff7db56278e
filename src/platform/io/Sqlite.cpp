/*
 * Wraps the SQLite C library in classes that turn its failures into SqliteError. Connection::run()
 * is the main path: it takes a prepared Statement from a cache keyed by the SQL text, binds the
 * values, collects the rows and resets the statement for its next use. Rows hold copies of the
 * column values and so outlive the step that produced them. Transactions are savepoints named
 * after a depth kept in the connection, which lets them nest as long as the inner one ends first.
 */
#include "platform/io/Sqlite.h"

#include <sqlite3.h>

#include <QtCore/QRegularExpression>

namespace vellane::sqlite {

// --- Value -----------------------------------------------------------------

std::int64_t Value::toInt() const {
    if (auto i = std::get_if<std::int64_t>(&v_)) return *i;
    if (auto d = std::get_if<double>(&v_)) return static_cast<std::int64_t>(*d);
    if (auto s = std::get_if<QString>(&v_)) {
        bool ok = false;
        // The integer reading comes first because a double holds whole numbers exactly only up to
        // 2^53. "2.7" then falls through to the double and gives 2, and "abc" gives 0.
        const auto i = s->trimmed().toLongLong(&ok);
        if (ok) return i;
        const auto d = s->trimmed().toDouble(&ok);
        return ok ? static_cast<std::int64_t>(d) : 0;
    }
    return 0;
}

double Value::toReal() const {
    if (auto i = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*i);
    if (auto d = std::get_if<double>(&v_)) return *d;
    if (auto s = std::get_if<QString>(&v_)) return s->trimmed().toDouble();
    return 0;
}

QString Value::toText() const {
    if (auto i = std::get_if<std::int64_t>(&v_)) return QString::number(*i);
    // 17 significant digits are enough to read the same double back.
    if (auto d = std::get_if<double>(&v_)) return QString::number(*d, 'g', 17);
    if (auto s = std::get_if<QString>(&v_)) return *s;
    return {};
}

// --- Row -------------------------------------------------------------------

void Row::append(QString name, Value value) {
    cells_.emplace_back(std::move(name), std::move(value));
}

// An exact match wins over one that differs in case: with columns "id" and "ID", asking for "ID"
// finds the second. A missing column gives the shared null, so only has() tells it from a column
// that holds null.
const Value& Row::operator[](const QString& name) const {
    static const Value null;
    for (const auto& [key, value] : cells_)
        if (key == name) return value;
    for (const auto& [key, value] : cells_)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return null;
}

bool Row::has(const QString& name) const {
    for (const auto& cell : cells_)
        if (cell.first.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// --- Statement -------------------------------------------------------------

Statement::Statement(Connection& connection, const QString& sql) : connection_(connection), sql_(sql) {
    if (!connection.isOpen()) throw SqliteError("The database is not open.\r\n" + sql.toStdString());
    const QByteArray text = sql.toUtf8();
    // The null last argument discards the position where parsing stopped, so only the first
    // statement of the text is compiled; exec() is the one that runs several.
    if (sqlite3_prepare_v2(connection.handle(), text.constData(), static_cast<int>(text.size()), &stmt_,
                           nullptr) != SQLITE_OK)
        fail("prepare");
    // SQLite reports success but gives no statement for text that is blank or only a comment.
    if (!stmt_) throw SqliteError("Empty statement.\r\n" + sql.toStdString());
}

Statement::~Statement() {
    // Finalizing a null pointer does nothing.
    sqlite3_finalize(stmt_);
}

// The message is the connection's latest error, so this has to be called before another SQLite
// call replaces it.
void Statement::fail(const QString& what) const {
    throw SqliteError(
        QStringLiteral("%1 failed: %2\r\n%3").arg(what, connection_.lastError(), sql_).toStdString());
}

// Placeholders count from 1. A statement that has been stepped must be reset before it takes new
// values, or SQLite refuses the bind.
void Statement::bind(int index, const Value& value) {
    int rc = SQLITE_OK;
    if (value.isNull())
        rc = sqlite3_bind_null(stmt_, index);
    else if (value.isInteger())
        rc = sqlite3_bind_int64(stmt_, index, value.toInt());
    else if (value.isReal())
        rc = sqlite3_bind_double(stmt_, index, value.toReal());
    else {
        const QByteArray text = value.toText().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because the local array is
        // gone before the statement runs.
        rc = sqlite3_bind_text(stmt_, index, text.constData(), static_cast<int>(text.size()),
                               SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) fail("bind");
}

void Statement::bindAll(const std::vector<Value>& values) {
    // SQLite reads an unbound placeholder as NULL, so without this check a missing value would
    // pass unnoticed.
    if (static_cast<int>(values.size()) != sqlite3_bind_parameter_count(stmt_))
        throw SqliteError(QStringLiteral("%1 values for %2 placeholders\r\n%3")
                              .arg(values.size())
                              .arg(sqlite3_bind_parameter_count(stmt_))
                              .arg(sql_)
                              .toStdString());
    for (std::size_t i = 0; i < values.size(); ++i) bind(static_cast<int>(i) + 1, values[i]);
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail("step");
}

// Column values exist only after step() has returned true and until the next step or reset.
Row Statement::row() const {
    Row row;
    const int n = sqlite3_column_count(stmt_);
    for (int i = 0; i < n; ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(stmt_, i));
        switch (sqlite3_column_type(stmt_, i)) {
            case SQLITE_INTEGER:
                row.append(name, Value(static_cast<long long>(sqlite3_column_int64(stmt_, i))));
                break;
            case SQLITE_FLOAT:
                row.append(name, Value(sqlite3_column_double(stmt_, i)));
                break;
            case SQLITE_NULL:
                row.append(name, Value());
                break;
            // Text and blobs both land here and are read as UTF-8. The explicit byte count keeps
            // text that contains a zero byte whole.
            default:
                row.append(name, Value(QString::fromUtf8(
                                     reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i)),
                                     sqlite3_column_bytes(stmt_, i))));
        }
    }
    return row;
}

Rows Statement::all() {
    Rows rows;
    while (step()) rows.push_back(row());
    return rows;
}

void Statement::reset() {
    // The reset alone would keep the old bindings, so they are cleared separately. Its result code
    // only repeats the failure of the last step, which step() has already thrown.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int Statement::parameterCount() const {
    return sqlite3_bind_parameter_count(stmt_);
}

// --- Connection ------------------------------------------------------------

Connection::~Connection() {
    close();
}

void Connection::open(const QString& path) {
    // Opening the same path again keeps the connection, with its cached statements and open
    // savepoints.
    if (isOpen() && path_ == path) return;
    close();
    const QByteArray file = path.toUtf8();
    if (sqlite3_open_v2(file.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // A failed open usually still yields a handle, which carries the message and has to be
        // closed; it is null only when memory ran out. The message is copied before the close
        // frees it.
        const QString message =
            db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("out of memory");
        sqlite3_close(db_);
        db_ = nullptr;
        throw SqliteError(QStringLiteral("Cannot open %1: %2").arg(path, message).toStdString());
    }
    path_ = path;
    sqlite3_extended_result_codes(db_, 1);
    // A locked database is retried for up to 2000 milliseconds before a call fails as busy.
    sqlite3_busy_timeout(db_, 2000);
}

void Connection::close() {
    // Cached statements belong to this handle, so they are finalized before it closes. If a
    // Statement outside the cache is still alive, sqlite3_close_v2 defers the real close until
    // that one is finalized.
    cache_.clear();
    if (!db_) return;
    sqlite3_close_v2(db_);
    db_ = nullptr;
    path_.clear();
    // A Transaction that outlives the close skips its own decrement, so the depth is put back to
    // zero here.
    savepointDepth_ = 0;
}

Rows Connection::run(const QString& sql, const std::vector<Value>& values) {
    auto it = cache_.find(sql);
    if (it == cache_.end()) {
        // A full cache is emptied as a whole; a dropped statement is simply prepared again when
        // next asked for.
        if (cache_.size() >= kCacheLimit) cache_.clear();
        it = cache_.emplace(sql, std::make_unique<Statement>(*this, sql)).first;
    }
    Statement& statement = *it->second;
    statement.reset();
    try {
        statement.bindAll(values);
        Rows rows = statement.all();
        statement.reset();
        return rows;
    } catch (...) {
        // A failed statement is reset as well, so that it does not stay active in the cache and
        // hold a lock.
        statement.reset();
        throw;
    }
}

void Connection::exec(const QString& sql) {
    if (!isOpen()) throw SqliteError("The database is not open.");
    char* error = nullptr;
    // Runs each statement of the text in turn and stops at the first failure; what ran before it
    // stays done unless a transaction around it is rolled back.
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : "unknown error");
        // SQLite allocated the message, so its own function frees it, after the copy above.
        sqlite3_free(error);
        throw SqliteError((message + "\r\n" + sql).toStdString());
    }
}

std::int64_t Connection::changes() const {
    return db_ ? sqlite3_changes64(db_) : 0;
}

std::int64_t Connection::lastInsertId() const {
    return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

QString Connection::lastError() const {
    return db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("not open");
}

bool Connection::hasTable(const QString& table) {
    if (!isOpen()) return false;
    return !run("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE", {table})
                .empty();
}

std::vector<QString> Connection::columnsOf(const QString& table) {
    std::vector<QString> names;
    // A table that does not exist gives an empty list, not an error.
    for (const Row& row : run("SELECT name FROM pragma_table_info(?)", {table}))
        names.push_back(row["name"].toText());
    return names;
}

// --- Transaction -----------------------------------------------------------

Transaction::Transaction(Connection& connection)
    : connection_(connection), name_(QStringLiteral("sp%1").arg(connection.savepointDepth_)) {
    // The depth rises only after the savepoint exists: if exec() throws, no destructor runs to
    // lower it again. The outermost is "sp0", one inside it "sp1".
    connection_.exec("SAVEPOINT " + name_);
    ++connection_.savepointDepth_;
}

Transaction::~Transaction() {
    if (done_ || !connection_.isOpen()) return;
    try {
        // ROLLBACK TO undoes the changes but leaves the savepoint on the stack; RELEASE then
        // removes it.
        connection_.exec("ROLLBACK TO " + name_);
        connection_.exec("RELEASE " + name_);
    } catch (const SqliteError&) {
        // The connection went away under us; nothing is left to undo.
    }
    --connection_.savepointDepth_;
}

void Transaction::commit() {
    // Releasing an inner savepoint hands its changes to the outer one, which can still undo them;
    // releasing the outermost commits. If this throws, done_ is still false and the destructor
    // rolls back.
    connection_.exec("RELEASE " + name_);
    --connection_.savepointDepth_;
    done_ = true;
}

// --- Names -----------------------------------------------------------------

QString quoteName(const QString& name) {
    // Placeholders cannot stand for table or column names, so names go into the SQL as text and
    // have to fit this pattern. Backticks are dropped first: `maps` becomes "maps", while a name
    // with a space inside throws.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    QString bare = name;
    bare.remove('`');
    if (!plain.match(bare).hasMatch())
        throw SqliteError(QStringLiteral("Not a name of the schema: %1").arg(name).toStdString());
    return '"' + bare + '"';
}

}  // namespace vellane::sqlite

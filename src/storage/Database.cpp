/*
 * Turns table names, column lists and values into SQL, runs it on the application or the user
 * connection, and records when user tables last changed. Writers encode text, bind it and go
 * through run, which turns SQLite errors into DbError; a time stamp follows as a second statement.
 * Readers bypass run because they answer a failure with an empty result. Batch rows gather in
 * members shared by all callers until one write takes them out. Nothing here opens a transaction,
 * so a caller that needs several statements to succeed together must hold one.
 */
#include "storage/Database.h"

#include "storage/Text.h"

#include <QtCore/QFileInfo>

namespace vellane::storage {

using sqlite::quoteName;
using sqlite::SqliteError;

namespace {

// Every text written through the layer is stored in its encoded form.
Value stored(const Value& v) {
    // Numbers and nulls pass unchanged. Reads do not undo the encoding, so callers get text back
    // in its stored form.
    return v.isText() ? Value(dBizeText(v.toText())) : v;
}

std::vector<Value> storedAll(const std::vector<Value>& values) {
    std::vector<Value> out;
    out.reserve(values.size());
    for (const Value& v : values) out.push_back(stored(v));
    return out;
}

QString columnList(const QStringList& columns) {
    QStringList quoted;
    for (const QString& c : columns) quoted << quoteName(c);
    return quoted.join(", ");
}

// A count of 3 gives "?, ?, ?", one mark for each value to bind.
QString placeholders(qsizetype n) {
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i) marks << QStringLiteral("?");
    return marks.join(", ");
}

// Runs before the SQL is executed, so a mismatch surfaces as a DbError and not as a binding
// failure.
void checkArity(const QStringList& columns, const std::vector<Value>& values) {
    if (static_cast<qsizetype>(values.size()) != columns.size())
        throw DbError(
            QStringLiteral("%1 values for %2 columns").arg(values.size()).arg(columns.size()).toStdString());
}

// The order matters: SQLite fills plain "?" marks from left to right, so the column values must
// come before those of the filter that follows them in the statement.
std::vector<Value> joined(std::vector<Value> a, const std::vector<Value>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

// --- connections -------------------------------------------------------------

void Database::openApp(const QString& path) {
    try {
        app_.open(path);
        // SQLite lets auto_vacuum be switched on freely only while the file has no tables, so this
        // comes straight after opening and before any createTableDB.
        app_.exec("PRAGMA auto_vacuum = FULL");
    } catch (const SqliteError& e) {
        throw DbError(e.what());
    }
}

void Database::closeApp() {
    app_.close();
}

void Database::openUser(const QString& path) {
    try {
        // Keeps the live connection, and any transaction on it, when the same account's file is
        // asked for again.
        if (user_.isOpen() && user_.path() == path) return;
        user_.open(path);  // reopens when another file is open
        // Every press of the map tools commits; with a write-ahead log a
        // commit appends to the log and waits for no sync of the disk. What
        // was committed survives a crash of the program; a power cut may take
        // the last commits before a checkpoint, never the file's consistency.
        user_.exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL");
    } catch (const SqliteError& e) {
        throw DbError(e.what());
    }
}

void Database::closeUser() {
    user_.close();
}

Rows Database::run(Db db, const QString& sql, const std::vector<Value>& values) {
    try {
        return connection(db).run(sql, values);
    } catch (const SqliteError& e) {
        throw DbError(e.what());
    }
}

// --- reading -----------------------------------------------------------------

Rows Database::callDB(Db db, const QString& table, const QString& columns, const Filter& filter) {
    // The filter {"LIMIT 1", {}} on landscapemode gives SELECT lsOn FROM landscapemode LIMIT 1,
    // with the table name quoted. Filter values are bound as given, without the encoding the
    // writers apply, so a condition on a text column written through this layer needs the encoded
    // form. An empty result may mean a failed select as well as no rows.
    try {
        return connection(db).run(
            QStringLiteral("SELECT %1 FROM %2 %3").arg(columns, quoteName(table), filter.clause),
            filter.values);
    } catch (const SqliteError&) {
        return {};
    }
}

std::optional<Rows> Database::queryDB(Db db, const QString& text, const std::vector<Value>& values) {
    std::optional<Rows> result;
    bool failed = false;
    std::size_t next = 0;
    // The split knows no SQL, so a ";" inside a string literal would cut a statement in two; such
    // text has to be passed as a bound value.
    for (const QString& piece : text.split(';')) {
        try {
            sqlite::Statement statement(connection(db), piece);
            const auto n = static_cast<std::size_t>(statement.parameterCount());
            if (next + n > values.size()) throw SqliteError("too few values");
            // Each piece takes the next slice of values: with pieces of 2 and 1 parameters, the
            // first binds values 0 and 1, the second value 2.
            statement.bindAll({values.begin() + static_cast<std::ptrdiff_t>(next),
                               values.begin() + static_cast<std::ptrdiff_t>(next + n)});
            // Advances before the statement runs, so a piece that fails while running has still
            // used up its values, while one that fails to prepare or bind has not.
            next += n;
            Rows rows = statement.all();
            // Only the first non-empty rows are kept, and only if no earlier piece failed. A later
            // failure does not take them away again.
            if (!failed && !result && !rows.empty()) result = std::move(rows);
        } catch (const SqliteError&) {
            failed = true;  // later pieces still run, but give no result
        }
    }
    return result;
}

// --- writing -----------------------------------------------------------------

void Database::insertDB(Db db, std::int64_t now, const QString& table, const QStringList& columns,
                        const std::vector<Value>& values, Stamp stamp) {
    checkArity(columns, values);
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(quoteName(table), columnList(columns), placeholders(columns.size()));
    run(db, sql, storedAll(values));
    stampAfter(db, table, now, stamp);
}

void Database::insertOrUpdateDB(Db db, std::int64_t now, const QString& table, const QStringList& columns,
                                const std::vector<Value>& values, Stamp stamp) {
    // OR REPLACE deletes the row that conflicts on a unique key and inserts a new one, so columns
    // not named here fall back to their defaults instead of keeping their old values.
    checkArity(columns, values);
    run(db,
        QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
            .arg(quoteName(table), columnList(columns), placeholders(columns.size())),
        storedAll(values));
    stampAfter(db, table, now, stamp);
}

void Database::insertIfNotDB(Db db, std::int64_t now, const QString& table, const QStringList& columns,
                             const std::vector<Value>& values, const Filter& filter) {
    // The SELECT without a FROM yields the one new row, or none when the filter finds a match in
    // the same table. OR IGNORE also skips a row that breaks a uniqueness rule, without an error.
    checkArity(columns, values);
    run(db,
        QStringLiteral("INSERT OR IGNORE INTO %1 (%2) SELECT %3 WHERE NOT EXISTS (SELECT 1 FROM %1 %4)")
            .arg(quoteName(table), columnList(columns), placeholders(columns.size()), filter.clause),
        joined(storedAll(values), filter.values));
    stampAfter(db, table, now, Stamp::On);
}

bool Database::updateDB(Db db, std::int64_t now, const QString& table, const std::vector<Assignment>& set,
                        const Filter& filter, Stamp stamp) {
    // The stamp lies inside the try as well, so false can also mean that the update ran and only
    // its stamp failed.
    try {
        QStringList parts;
        std::vector<Value> values;
        for (const Assignment& a : set) {
            const QString column = quoteName(a.column);
            if (const auto* offset = std::get_if<Offset>(&a.value)) {
                // The database does the sum, so no earlier read is needed: a stored 5 with an
                // offset of -2 becomes 3. A NULL stays NULL.
                parts << QStringLiteral("%1 = %1 + ?").arg(column);
                values.emplace_back(static_cast<long long>(offset->by));
            } else {
                parts << column + QStringLiteral(" = ?");
                values.push_back(stored(std::get<Value>(a.value)));
            }
        }
        run(db, QStringLiteral("UPDATE %1 SET %2 %3").arg(quoteName(table), parts.join(", "), filter.clause),
            joined(values, filter.values));
        stampAfter(db, table, now, stamp);
        return true;
    } catch (const std::exception& e) {
        if (dbError_) dbError_(QString::fromUtf8(e.what()));
        return false;
    }
}

void Database::deleteFromDB(std::int64_t now, Db db, const QString& table, const Filter& filter,
                            Stamp stamp) {
    // An empty filter deletes every row of the table. Note that the time comes before the database
    // in the parameters, unlike in the other writers.
    run(db, QStringLiteral("DELETE FROM %1 %2").arg(quoteName(table), filter.clause), filter.values);
    stampAfter(db, table, now, stamp);
}

// --- shaping -----------------------------------------------------------------

void Database::createTableDB(Db db, const TableDef& table) {
    QStringList parts;
    // The type goes into the SQL as written. An existing table is left as it is, so a column added
    // to a definition later reaches old files only through alterDB.
    for (const ColumnDef& c : table.columns) parts << quoteName(c.name) + ' ' + c.type;
    if (!table.constraint.isEmpty()) parts << table.constraint;
    run(db, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(quoteName(table.name), parts.join(", ")),
        {});
}

void Database::createIndexDB(Db db, const IndexDef& index) {
    QStringList columns;
    // Trimmed before quoting, because in "a, b" the blank would otherwise become part of the
    // second name.
    for (const QString& c : index.columns.split(',')) columns << quoteName(c.trimmed());
    run(db,
        QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
            .arg(quoteName(index.name), quoteName(index.table), columns.join(", ")),
        {});
}

void Database::alterDB(Db db, const QString& table, const QString& column, const QString& type,
                       std::optional<int> defaultValue) {
    try {
        auto& c = connection(db);
        // SQLite compares column names without regard to case, so the check does too. Finding the
        // column ends the call, which makes a migration repeatable.
        for (const QString& present : c.columnsOf(table))
            if (present.compare(column, Qt::CaseInsensitive) == 0) return;
        QString sql =
            QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(quoteName(table), quoteName(column), type);
        // The default is a number of the program's own migration tables; a
        // definition takes no bound values.
        if (defaultValue) sql += QStringLiteral(" DEFAULT %1").arg(*defaultValue);
        c.run(sql);
    } catch (const SqliteError&) {
        // A missing table ends here; the migration goes on.
    }
}

// --- batches -----------------------------------------------------------------

void Database::batchDB(const QStringList& columns, std::vector<Value> values) {
    // The columns of the latest call apply to all gathered rows, so one batch must keep to one
    // column list.
    batchColumns_ = columns;
    batchValues_.push_back(std::move(values));
}

void Database::batchDBWrite(Db db, std::int64_t now, const QString& table, Stamp stamp,
                            const std::function<void(std::size_t, std::size_t)>& progress) {
    QStringList columns;
    std::vector<std::vector<Value>> rows;
    std::swap(columns, batchColumns_);
    std::swap(rows, batchValues_);  // emptied whatever happens next
    if (columns.isEmpty() || rows.empty()) return;

    const QString head = QStringLiteral("INSERT INTO %1 (%2) ").arg(quoteName(table), columnList(columns));
    const QString select = QStringLiteral("SELECT ") + placeholders(columns.size());
    // With 160 rows the runs cover 0 to 74, 75 to 149 and 150 to 159. Each is a statement of its
    // own: if the third fails, the first two stay written unless the caller's transaction is
    // rolled back. Equal rows are merged only within a run.
    for (std::size_t start = 0; start < rows.size(); start += kBatchRun) {
        const std::size_t end = std::min(rows.size(), start + kBatchRun);
        QStringList selects;
        std::vector<Value> values;
        for (std::size_t i = start; i < end; ++i) {
            checkArity(columns, rows[i]);
            selects << select;
            for (const Value& v : rows[i]) values.push_back(stored(v));
            // Called while a run is being built, before it is written, and skipped for the first
            // row of each run; a batch of one row reports nothing.
            if (progress && i > start) progress(i, rows.size());
        }
        // The rows of a run form a union, so equal rows are written once.
        run(db, head + selects.join(QStringLiteral(" UNION ")), values);
    }
    stampAfter(db, table, now, stamp);
}

// --- stamps ------------------------------------------------------------------

QString Database::stampName(const QString& table) {
    // Tables whose names start with "map" share the single entry "maps"; others keep their own
    // name, less any backticks.
    QString name = table.startsWith(QStringLiteral("map")) || table.startsWith(QStringLiteral("`map"))
                       ? QStringLiteral("maps")
                       : table;
    name.remove('`');
    return name;
}

void Database::stampAfter(Db db, const QString& table, std::int64_t now, Stamp stamp) {
    if (stamp == Stamp::On) updateLastModifieds(db, table, now);
}

void Database::updateLastModifieds(Db db, const QString& table, std::int64_t now) {
    if (db != Db::User) return;  // the application database is never stamped
    const QString name = stampName(table);
    // The table of stamps gets no stamp for itself.
    if (name == QStringLiteral("lastModifieds")) return;
    // The name is stored and looked up unencoded, since the writes below call run directly and not
    // the encoding helpers.
    const Rows existing = callDB(db, "lastModifieds", "tableName", {"WHERE tableName = ?", {name}});
    const Value when = static_cast<long long>(now);
    // With 200 stored, a time of 150 matches no row and changes nothing, while 250 replaces it.
    if (!existing.empty())
        run(db, "UPDATE lastModifieds SET lastModified = ? WHERE tableName = ? AND lastModified < ?",
            {when, name, when});
    else
        run(db, "INSERT INTO lastModifieds (tableName, lastModified) VALUES (?, ?)", {name, when});
}

}  // namespace vellane::storage

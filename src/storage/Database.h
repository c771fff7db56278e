#pragma once

// The database layer over the two connections: the application database,
// open for the whole run, and the signed-in user's database. Values are
// always bound; table and column names come from the program's own schema.
//
// Every helper finishes inside the call. Success returns; a failure throws
// DbError, except where a helper's rule says otherwise (callDB and queryDB
// give nothing, updateDB reports false, alterDB never fails).

#include "platform/io/Sqlite.h"
#include "storage/Schema.h"

#include <QtCore/QStringList>

#include <functional>
#include <optional>
#include <stdexcept>
#include <variant>

namespace vellane::storage {

using sqlite::Row;
using sqlite::Rows;
using sqlite::Value;

class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Db { App, User };

// A WHERE condition (optionally with ORDER BY and LIMIT; for callDB also a
// join in front) written in the calling code, with its placeholders' values.
struct Filter {
    QString clause;
    std::vector<Value> values;
};

// updateDB sets a column to a value, or moves it by an offset from its own
// current value.
struct Offset {
    std::int64_t by = 0;
};

struct Assignment {
    QString column;
    std::variant<Value, Offset> value;
};

enum class Stamp { On, Off };

class Database {
public:
    Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // --- connections ---------------------------------------------------
    void openApp(const QString& path);
    void closeApp();
    // Opens the user connection on the file, reopening it when another
    // account's file is open.
    void openUser(const QString& path);
    void closeUser();
    bool userOpen() const { return user_.isOpen(); }
    QString userPath() const { return user_.path(); }
    QString appPath() const { return app_.path(); }
    sqlite::Connection& connection(Db db) { return db == Db::App ? app_ : user_; }

    // One transaction for one user action; nests as a savepoint.
    sqlite::Transaction transaction(Db db) { return sqlite::Transaction(connection(db)); }

    // --- reading -------------------------------------------------------
    // `columns` is a select list of the calling code ("*", names, aggregates
    // with aliases such as "max(col) [max]"). Empty when there are no rows or
    // the select fails.
    Rows callDB(Db db, const QString& table, const QString& columns, const Filter& filter = {});
    // Runs the statements of `text` split at ";" and gives the rows of the
    // first that returns rows; nothing when none does or a statement before
    // it failed. Values bind in order across the statements.
    std::optional<Rows> queryDB(Db db, const QString& text, const std::vector<Value>& values = {});

    // --- writing -------------------------------------------------------
    void insertDB(Db db, std::int64_t now, const QString& table, const QStringList& columns,
                  const std::vector<Value>& values, Stamp stamp = Stamp::On);
    void insertOrUpdateDB(Db db, std::int64_t now, const QString& table, const QStringList& columns,
                          const std::vector<Value>& values, Stamp stamp = Stamp::On);
    // Adds the row only when no row matches `filter`; stamps either way.
    void insertIfNotDB(Db db, std::int64_t now, const QString& table, const QStringList& columns,
                       const std::vector<Value>& values, const Filter& filter);
    // A failure is handed to the layer's error handler and gives false.
    bool updateDB(Db db, std::int64_t now, const QString& table, const std::vector<Assignment>& set,
                  const Filter& filter = {}, Stamp stamp = Stamp::On);
    void deleteFromDB(std::int64_t now, Db db, const QString& table, const Filter& filter = {},
                      Stamp stamp = Stamp::On);

    // --- shaping -------------------------------------------------------
    void createTableDB(Db db, const TableDef& table);
    void createIndexDB(Db db, const IndexDef& index);
    // Adds the column when the table has none of that name. A failing ALTER
    // (a missing table) is ignored.
    void alterDB(Db db, const QString& table, const QString& column, const QString& type,
                 std::optional<int> defaultValue = std::nullopt);

    // --- batches -------------------------------------------------------
    void batchDB(const QStringList& columns, std::vector<Value> values);
    std::size_t batchSize() const { return batchValues_.size(); }
    // Writes the gathered rows, 75 a statement; `progress` hears (row, total)
    // as the runs go. The batch is empty afterwards, also after a failure.
    void batchDBWrite(Db db, std::int64_t now, const QString& table, Stamp stamp = Stamp::On,
                      const std::function<void(std::size_t, std::size_t)>& progress = {});
    static constexpr std::size_t kBatchRun = 75;

    // Moves the table's time in lastModifieds forward, never back.
    void updateLastModifieds(Db db, const QString& table, std::int64_t now);
    static QString stampName(const QString& table);

    // Where updateDB's failures go; by default they are dropped.
    void setErrorHandler(std::function<void(const QString&)> handler) { dbError_ = std::move(handler); }

private:
    Rows run(Db db, const QString& sql, const std::vector<Value>& values);
    void stampAfter(Db db, const QString& table, std::int64_t now, Stamp stamp);

    sqlite::Connection app_;
    sqlite::Connection user_;
    QStringList batchColumns_;
    std::vector<std::vector<Value>> batchValues_;
    std::function<void(const QString&)> dbError_;
};

}  // namespace vellane::storage

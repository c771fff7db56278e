#pragma once

// Both databases' tables as data. Every table or column name that reaches a
// statement comes from here or from a literal of the calling code.

#include <QtCore/QString>

#include <optional>
#include <span>
#include <vector>

namespace vellane::storage {

struct ColumnDef {
    QString name;
    QString type;  // the declared type with its default, as written in CREATE TABLE
};

struct TableDef {
    QString name;
    std::vector<ColumnDef> columns;
    QString constraint;  // table constraint, such as PRIMARY KEY (id, mapId)

    // The column's own spelling when the table has it, compared as SQLite
    // compares names (without regard to case).
    std::optional<QString> findColumn(const QString& column) const;
};

struct IndexDef {
    QString name;
    QString table;
    QString columns;  // comma-separated, from the code only
};

// A numbered column migration of the user database.
struct MigrationStep {
    QString table;
    QString column;
    QString type;
    std::optional<int> defaultValue;
};

namespace schema {

// Tables of a new user database, in the order they are made.
std::span<const TableDef> newUserTables();
// Tables that entry adds to older user databases when they are missing, in
// the forms those databases had.
std::span<const TableDef> addedUserTables();
std::span<const IndexDef> userIndexes();
std::span<const MigrationStep> userMigrations();
inline constexpr int kMigrationCount = 18;

// Every table of the user schema, whatever form made it: used to match names
// that the service sends.
const TableDef* findUserTable(const QString& name);

// Application database.
std::span<const TableDef> startUpAppTables();  // previousUser, uncaughtErrors, landscapemode, cursor
const TableDef& tileListTable();
std::span<const ColumnDef> tileListAddedColumns();
const TableDef& tokenIconListTable();

}  // namespace schema
}  // namespace vellane::storage

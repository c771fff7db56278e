/*
 * Prepares the application database at program start and gathers the facts the start depends on,
 * then offers small writers for error reports and the landscape setting. Start-up opens the file,
 * notes whether it is new, creates the tables and only then reads them. Text written through the
 * Database helpers is encoded, and the reads here hand it on still encoded.
 */
#include "storage/AppDatabase.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace vellane::storage {

AppStartFacts startUpAppDatabase(Database& db, const QString& appDbPath) {
    AppStartFacts facts;
    if (!QDir().mkpath(QFileInfo(appDbPath).absolutePath()))
        throw DbError(("Cannot make the folder of " + appDbPath).toStdString());
    db.openApp(appDbPath);
    // Must come before the loop below: once previousUser has been created, a first run can no
    // longer be recognised.
    facts.firstRun = !db.connection(Db::App).hasTable("previousUser");

    for (const TableDef& table : schema::startUpAppTables()) db.createTableDB(Db::App, table);

    if (!facts.firstRun) {
        const Rows newest = db.callDB(Db::App, "previousUser", "userName", {"ORDER BY id DESC LIMIT 1", {}});
        if (!newest.empty()) facts.pastUser = newest.front()["userName"].toText();
    }
    if (const Rows ls = db.callDB(Db::App, "landscapemode", "lsOn", {"LIMIT 1", {}}); !ls.empty())
        facts.landscape = ls.front()["lsOn"].toInt() != 0;
    if (const Rows errors =
            db.callDB(Db::App, "uncaughtErrors", "errorString, stackTrace", {"ORDER BY id", {}});
        !errors.empty())
        facts.unsentReport =
            StoredErrorReport{errors.front()["errorString"].toText(), errors.front()["stackTrace"].toText()};
    return facts;
}

void storeErrorReport(Database& db, const StoredErrorReport& report) {
    db.insertDB(Db::App, 0, "uncaughtErrors", {"errorString", "stackTrace"},
                {report.errorString, report.stackTrace});
}

void clearErrorReports(Database& db) {
    // With no filter this empties the table, including reports beyond the first one that start-up
    // hands out.
    db.deleteFromDB(0, Db::App, "uncaughtErrors");
}

void storeLandscapeMode(Database& db, bool on, std::int64_t now) {
    db.insertOrUpdateDB(Db::App, now, "landscapemode", {"id", "lsOn"}, {0, on ? 1 : 0});
}

}  // namespace vellane::storage

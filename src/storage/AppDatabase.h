#pragma once

// The application database, one per installation: what the start needs of it.

#include "storage/Database.h"

#include <optional>

namespace vellane::storage {

struct StoredErrorReport {
    QString errorString;
    QString stackTrace;
};

struct AppStartFacts {
    bool firstRun = false;                          // the file held no tables before this start
    QString pastUser;                               // as stored (encoded); empty when none
    std::optional<bool> landscape;                  // nothing when no row is stored
    std::optional<StoredErrorReport> unsentReport;  // the first stored one
};

// Opens the application database when it is closed, creates its start-up
// tables and reads what the start needs. Throws DbError when the file cannot
// be opened or its tables cannot be made.
AppStartFacts startUpAppDatabase(Database& db, const QString& appDbPath);

// The uncaught-error handler's store and the table's emptying once a report
// has reached the service.
void storeErrorReport(Database& db, const StoredErrorReport& report);
void clearErrorReports(Database& db);

void storeLandscapeMode(Database& db, bool on, std::int64_t now);

}  // namespace vellane::storage

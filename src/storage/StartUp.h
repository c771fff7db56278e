#pragma once

// The storage half of the application's start: the application database's
// tables, the two facts the start needs, a report that an earlier run could
// not send, and then the catalogue chain.

#include "storage/AppDatabase.h"

namespace vellane::storage {

struct StartUpHooks {
    // "Initial download. This may take a few moments." over the intro.
    std::function<void(const QString&)> showFirstTimeMessage = [](const QString&) {};
    // Posts a stored report without ending the application; the table is
    // emptied when the service accepts it.
    std::function<void(const StoredErrorReport&)> tryToSendUncaughtErrors = [](const StoredErrorReport&) {};
    std::function<void()> populateTileLists = [] {};
};

inline const QString kFirstTimeMessage = QStringLiteral("Initial download. This may take a few moments.");

// Runs at every start and after a reset. Throws DbError when the application
// database cannot be opened or its tables made: that ends at the uncaught-
// error handler. `landscapemodeon` keeps its value when no row is stored.
AppStartFacts startUp(Database& db, const QString& appDbPath, bool& landscapemodeon,
                      const StartUpHooks& hooks);

// The reset of the application: both connections close, and the
// application database and every file of the account and image folders go.
void deleteLocalData(Database& db, const QString& storageRoot);

}  // namespace vellane::storage

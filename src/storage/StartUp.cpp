#include "storage/StartUp.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace vellane::storage {

AppStartFacts startUp(Database& db, const QString& appDbPath, bool& landscapemodeon,
                      const StartUpHooks& hooks) {
    AppStartFacts facts = startUpAppDatabase(db, appDbPath);
    if (facts.firstRun) hooks.showFirstTimeMessage(kFirstTimeMessage);
    if (facts.landscape) landscapemodeon = *facts.landscape;
    if (facts.unsentReport) {
        try {
            hooks.tryToSendUncaughtErrors(*facts.unsentReport);
        } catch (const std::exception&) {
            hooks.tryToSendUncaughtErrors({QStringLiteral("Error sending unsentUncaughtErrors"), QString()});
        }
    }
    hooks.populateTileLists();
    return facts;
}

void deleteLocalData(Database& db, const QString& storageRoot) {
    const QString appDb = db.appPath();
    db.closeUser();
    db.closeApp();
    // The application database keeps no write-ahead log; a journal left by a
    // crash goes with its file. The user databases' logs go with their folder.
    for (const QString& file : {appDb, appDb + "-journal"})
        if (!file.isEmpty()) QFile::remove(file);
    for (const char* folder : {"db", "bbicons", "x1icons", "x2icons", "x3icons", "x4icons", "tilesets"}) {
        QDir dir(storageRoot + folder);
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) dir.remove(name);
    }
}

}  // namespace vellane::storage

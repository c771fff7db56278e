/*
 * Opens an account's database file and brings it to the current schema, whatever state it is in.
 * Entry makes the folder, opens the file, and then either creates the tables and updates or only
 * updates; both paths end in the same update, which counts its finished steps in columnsAdded.
 * Schema work goes through the user connection in transactions, while the last user's name goes to
 * the application database. Both connections must therefore be usable before an update.
 */
#include "storage/UserDatabase.h"

#include "storage/PasscodeCipher.h"
#include "storage/Text.h"

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>

namespace vellane::storage {

QString userDbFileName(const QString& accountId) {
    static const QRegularExpression other(QStringLiteral("[^a-zA-Z0-9.\\-]"));
    // "Ab_C-1" becomes "ab_c-1" and then "abc-1.db". Slashes are among the removed characters, so
    // the result is a single file name and not a path.
    QString name = accountId.toLower();
    name.remove(other);
    return name + QStringLiteral(".db");
}

bool userDbLacksSchema(Database& db) {
    return !db.connection(Db::User).hasTable(QStringLiteral("userData"));
}

void makeNewUserDB(Database& db, const PasscodeCipher& cipher, const EntryFacts& facts) {
    // updateUserDatabase begins its own transaction inside this one, so Database has to allow
    // nesting. Creation and first migration belong together: userData must not be committed
    // without the other tables, because its presence marks the file as set up.
    auto transaction = db.transaction(Db::User);
    for (const TableDef& table : schema::newUserTables()) {
        db.createTableDB(Db::User, table);
        // Seed rows give lastModified themselves, as 0, and so go in with Stamp::Off.
        if (table.name == QStringLiteral("userData"))
            db.insertDB(Db::User, facts.now, "userData", {"mapSort", "lastModified"}, {"chrono", 0},
                        Stamp::Off);
        else if (table.name == QStringLiteral("mapDataQueue"))
            for (int id : {1, 2})
                db.insertDB(Db::User, facts.now, "mapDataQueue", {"id", "lastModified"}, {id, 0}, Stamp::Off);
    }
    // This follows the loop so that the older forms in the added tables meet names that already
    // exist.
    updateUserDatabase(db, cipher, facts);
    transaction.commit();
}

int updateUserDatabase(Database& db, const PasscodeCipher& cipher, const EntryFacts& facts) {
    setPreviousUser(db, facts.userName);
    auto transaction = db.transaction(Db::User);
    for (const TableDef& table : schema::addedUserTables()) db.createTableDB(Db::User, table);

    const Rows counter = db.callDB(Db::User, "columnsAdded", "max(col) [max]");
    int applied = 0;
    // max() over an empty table still gives one row, holding null, so the null test is the one
    // that catches a table just made. The row inserted here is the one updated after the steps.
    if (counter.empty() || counter.front()["max"].isNull())
        db.insertDB(Db::User, facts.now, "columnsAdded", {"col"}, {0}, Stamp::Off);
    else
        applied = static_cast<int>(counter.front()["max"].toInt());

    int ran = 0;
    const auto steps = schema::userMigrations();
    // With 16 applied, steps 16 and 17 run and ran is 2. A negative counter starts at 0, and one
    // of 18 or more runs nothing.
    for (int step = std::max(applied, 0); step < schema::kMigrationCount; ++step, ++ran) {
        const MigrationStep& m = steps[static_cast<std::size_t>(step)];
        db.alterDB(Db::User, m.table, m.column, m.type, m.defaultValue);
    }
    if (ran > 0) {
        // This depends on alwaysLockOn alone, not on rememberPasscode. savedPC exists by now
        // because the added tables include it.
        if (!facts.alwaysLockOn) storePasscode(db, cipher, facts.passcode, facts.now);
        db.updateDB(Db::User, facts.now, "columnsAdded", {{"col", Value(schema::kMigrationCount)}}, {},
                    Stamp::Off);
    }
    // Tile rows are found by square; both tables exist by now in every file.
    for (const IndexDef& index : schema::userIndexes()) db.createIndexDB(Db::User, index);
    transaction.commit();
    return ran;
}

bool enterUserDatabase(Database& db, const PasscodeCipher& cipher, const QString& dbFolder,
                       const QString& accountId, const EntryFacts& facts) {
    if (!QDir().mkpath(dbFolder)) throw DbError(("Cannot make the folder " + dbFolder).toStdString());
    db.openUser(QDir(dbFolder).filePath(userDbFileName(accountId)));
    // The test needs the open connection and must come before either branch, since creation adds
    // the table it looks for.
    const bool isNew = userDbLacksSchema(db);
    if (isNew)
        makeNewUserDB(db, cipher, facts);
    else
        updateUserDatabase(db, cipher, facts);
    // This comes after the branches because savedPC may only just have been created by them.
    if (facts.rememberPasscode) storePasscode(db, cipher, facts.passcode, facts.now);
    return isNew;
}

void storePasscode(Database& db, const PasscodeCipher& cipher, const QString& passcode, std::int64_t now) {
    db.insertOrUpdateDB(Db::User, now, "savedPC", {"id", "PC"}, {1, cipher.encrypt(passcode)});
}

void setPreviousUser(Database& db, const QString& name) {
    const Rows newest = db.callDB(Db::App, "previousUser", "userName", {"ORDER BY id DESC LIMIT 1", {}});
    if (newest.empty()) {
        db.insertDB(Db::App, 0, "previousUser", {"userName"}, {name});
        return;
    }
    // Names are stored encoded; compare in the same form.
    if (newest.front()["userName"].toText() != dBizeText(name))
        db.updateDB(Db::App, 0, "previousUser", {{"userName", Value(name)}});
}

}  // namespace vellane::storage

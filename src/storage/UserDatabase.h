#pragma once

// The per-account database: its file, its creation, and the migrations that
// every entry applies to older files.

#include "storage/Database.h"

namespace vellane::storage {

class PasscodeCipher;

// What entry into the application knows when it opens the account's file.
struct EntryFacts {
    QString userName;  // recorded as the previous user
    QString passcode;  // remembered in savedPC row 1, enciphered
    bool alwaysLockOn = false;
    std::int64_t now = 0;
    // Off when the caller stores the passcode itself, later.
    bool rememberPasscode = true;
};

// "db/<id>.db": the id's text with every character but a-z, A-Z, 0-9, "."
// and "-" removed, lower-cased.
QString userDbFileName(const QString& accountId);

// A file is new when it lacks the schema, whether or not it exists.
bool userDbLacksSchema(Database& db);

// Creates the tables of a new database with their seed rows, then migrates.
void makeNewUserDB(Database& db, const PasscodeCipher& cipher, const EntryFacts& facts);

// Records the previous user, adds missing tables and indexes and applies the
// numbered column migrations not yet applied. Gives the number of steps run.
int updateUserDatabase(Database& db, const PasscodeCipher& cipher, const EntryFacts& facts);

// Opens (or reopens) the user connection on the account's file and brings
// it to the current schema, then stores the passcode: the storage half of
// entry into the application. Gives true when the file was new.
bool enterUserDatabase(Database& db, const PasscodeCipher& cipher, const QString& dbFolder,
                       const QString& accountId, const EntryFacts& facts);

// Writes savedPC row 1 with the enciphered passcode (stamped).
void storePasscode(Database& db, const PasscodeCipher& cipher, const QString& passcode, std::int64_t now);

// Application table previousUser: the name of the last account signed in.
void setPreviousUser(Database& db, const QString& name);

}  // namespace vellane::storage

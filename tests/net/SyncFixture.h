/*
 * Gives the sync tests real databases in a temporary folder, a recorded service in place of the
 * network and a clock that moves only when told. SetUp opens the app database before it signs in
 * account 7. A test may call signIn again to change accounts halfway.
 */
#pragma once

#include "storage/AppDatabase.h"
#include "storage/PasscodeCipher.h"
#include "storage/TempDir.h"
#include "storage/UserDatabase.h"

#include "net/FakeService.h"

// A signed-in account's database in a temporary folder, and a clock the
// test moves.
struct SyncFixture : ::testing::Test {
    // Declared first, so it is destroyed last, after the database whose files lie in it.
    TempDir tmp;
    vellane::storage::Database db;
    std::unique_ptr<vellane::storage::PasscodeCipher> cipher;
    vellane::net::testing::FakeService service;
    std::int64_t clock = 1'000'000;

    void SetUp() override {
        vellane::net::testing::ensureApp();
        cipher = std::make_unique<vellane::storage::PasscodeCipher>(tmp.file("cnfg/key"));
        vellane::storage::startUpAppDatabase(db, tmp.file("cnfg/vlne.db"));
        signIn("7");
    }
    void signIn(const QString& id) {
        vellane::storage::enterUserDatabase(db, *cipher, tmp.file("db"), id,
                                            {.userName = "u" + id, .passcode = "1234", .now = clock});
    }
    // Steps first, so two calls never return the same time.
    std::int64_t now() { return ++clock; }
    vellane::storage::Rows rows(const QString& table, const QString& filter = "ORDER BY rowid") {
        return db.callDB(vellane::storage::Db::User, table, "*", {filter, {}});
    }
};

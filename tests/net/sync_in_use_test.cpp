// The data plumbing as the whole application uses it against the real
// service: what the start asks and stores, what an unlock fetches and with
// which times, the stream's words and reopenings, the client's escaping and
// its word when the service cannot be reached, and a stored map queue that
// goes out after the next unlock. Each request is read as it went over the
// wire.

#include "support/RecordingGate.h"
#include "support/WholeApp.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

using vellane::testing::RealService;
using vellane::testing::ReceivedRequest;
using vellane::testing::RecordingGate;
using vellane::testing::WholeApp;
namespace stage = vellane::stage;

// The rows of a query, each row's columns joined by "|".
QStringList rows(const QString& file, const QString& sql) {
    QStringList out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return out;
    }
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr) == SQLITE_OK)
        while (sqlite3_step(s) == SQLITE_ROW) {
            QStringList cols;
            for (int c = 0; c < sqlite3_column_count(s); ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                cols << (text ? QString::fromUtf8(text) : QStringLiteral("NULL"));
            }
            out << cols.join('|');
        }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
}

bool exec(const QString& file, const QString& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.toUtf8().constData(), &db) != SQLITE_OK) return false;
    const bool ok = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

QString oneLine(QString text) {
    return text.replace('\r', ' ').replace('\n', ' ').simplified();
}

class SyncInUse : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.ready()) << "vellane-service did not start";
        vellane::testing::pointSettingsAt(home.path(), gate.base());
        app = std::make_unique<WholeApp>(home.path());
        ASSERT_TRUE(app->launch());
    }

    static bool firstRunMessageShows(WholeApp& a) {
        const auto& intro = a.app().intro().clip();
        if (!intro || !a.app().intro().onStage()) return false;
        auto panel = WholeApp::sub(WholeApp::sub(intro, "logoAnim"), "firstTimeMsg");
        return WholeApp::present(panel) && panel->alpha() > 0 &&
               panel->field("txt")->text() == "Initial download. This may take a few moments.";
    }
    QString storage() const { return home.path() + "/vellane"; }
    QString appDb() const { return storage() + "/cnfg/vlne.db"; }
    // The one account of these tests and its database.
    QString accountId() const {
        const QStringList files = QDir(storage() + "/db").entryList({"*.db"}, QDir::Files);
        return files.size() == 1 ? QFileInfo(files.front()).baseName() : QString();
    }
    QString userDb() const { return storage() + "/db/" + accountId() + ".db"; }
    QByteArray account() const { return "/api/accounts/" + accountId().toUtf8(); }
    std::size_t mark() const { return gate.received().size(); }
    std::vector<ReceivedRequest> since(std::size_t from) const {
        return {gate.received().begin() + static_cast<std::ptrdiff_t>(from), gate.received().end()};
    }
    static QStringList lines(const std::vector<ReceivedRequest>& requests) {
        QStringList out;
        for (const auto& r : requests) out << QString(r.method + " " + r.target);
        return out;
    }

    stage::ClipPtr bar() { return WholeApp::sub(app->app().layers().bottomBar, "bar"); }
    QString barMessage() {
        auto parch = WholeApp::sub(bar(), "parchment");
        if (!parch || parch->numChildren() == 0) return {};
        auto last = std::dynamic_pointer_cast<stage::Clip>(parch->childAt(parch->numChildren() - 1));
        auto field = last ? std::dynamic_pointer_cast<stage::TextField>(last->find("txt")) : nullptr;
        return field ? oneLine(field->text()) : QString();
    }
    bool signOut() {
        return app->take("RB_config") &&
               app->tapWhenShown([&] { return app->driver().find("signOut_btn"); }) && app->confirm() &&
               app->onPage("title page");
    }

    RealService service;
    RecordingGate gate{service};
    QTemporaryDir home;
    std::unique_ptr<WholeApp> app;
};

TEST_F(SyncInUse, TheStartChecksItsBuildThenFetchesTheCatalogueOneListAtATimeAndWritesTheShortcutFile) {
    QStringList asked;
    for (const auto& r : gate.received())
        if (r.target.startsWith("/api/")) asked << QString(r.method + " " + r.target);
    ASSERT_GE(asked.size(), 4);
    EXPECT_EQ(asked.mid(0, 4), (QStringList{"POST /api/verCheck", "GET /api/tiles/all", "GET /api/tiles/mega",
                                            "GET /api/tokens/all"}));

    const auto check = gate.sent("POST", "/api/verCheck").front();
    const QJsonObject body = QJsonDocument::fromJson(check.body).object();
    EXPECT_TRUE(body["versionNumber"].isString()) << check.body.toStdString();
    EXPECT_TRUE(body["os"].isString()) << check.body.toStdString();
    EXPECT_EQ(check.header("Content-Type"), "application/json");
    // Before a sign-in the bearer token is empty.
    for (const auto& r : gate.received())
        if (r.target.startsWith("/api/")) {
            EXPECT_EQ(r.header("Authorization").trimmed(), "Bearer") << r.target.toStdString();
        }

    // The new token's default icon came from the file server and is kept.
    EXPECT_FALSE(gate.sent("GET", "/x1icons/question-mark.png").empty())
        << lines(gate.received()).join("\n").toStdString();
    EXPECT_TRUE(QFile::exists(storage() + "/x1icons/question-mark.png"));

    // The application's own tables, and the shortcut file from the defaults.
    for (const char* table :
         {"previousUser", "uncaughtErrors", "landscapemode", "cursor", "tileList", "tokenIconList"})
        EXPECT_EQ(rows(appDb(), QString("SELECT count(*) FROM sqlite_master WHERE name = '%1'").arg(table)),
                  QStringList{"1"})
            << table;
    EXPECT_FALSE(rows(appDb(), "SELECT count(*) FROM tileList").value(0) == "0");
    QFile shortcuts(storage() + "/cnfg/shortcuts.json");
    ASSERT_TRUE(shortcuts.open(QIODevice::ReadOnly));
    const QByteArray text = shortcuts.readAll();
    EXPECT_FALSE(text.contains('\n') || text.contains("\": ") || text.contains(", \"")) << "compact JSON";
    const QJsonObject onMap = QJsonDocument::fromJson(text).object()["onMap"].toObject();
    EXPECT_EQ(onMap.size(), 10);
    const QJsonObject door = onMap["doormaker"].toObject();
    EXPECT_EQ(door["default"].toArray(), (QJsonArray{68, 68}));
    EXPECT_EQ(door["keyCode"].toArray(), (QJsonArray{68, 68}));
    EXPECT_EQ(door["reads"].toString(), "Make Door");
    EXPECT_EQ(door["btn"].toString(), "doormaker_btn");
}

TEST_F(SyncInUse, AFirstUnlockFetchesEveryTableAndALaterUnlockAsksSinceTheOldestTableTime) {
    const std::size_t before = mark();
    ASSERT_TRUE(app->createAccount("Orla", "orla@example.org", "1357"));
    ASSERT_FALSE(accountId().isEmpty());
    app->run(1000);

    const auto all = gate.sent("GET", account() + "/lastsync/all");
    ASSERT_EQ(all.size(), 1u) << lines(since(before)).join("\n").toStdString();
    EXPECT_FALSE(all.front().hasHeader("If-Modified-Since"));
    EXPECT_TRUE(all.front().header("Authorization").startsWith("Bearer ") &&
                all.front().header("Authorization").size() > 7);
    // Each table asked for carries its local time as plain digits ("0" for
    // one never stored); the games come after the tables, without a time.
    std::size_t gamesAt = 0;
    const auto first = since(before);
    for (std::size_t i = 0; i < first.size(); ++i) {
        const ReceivedRequest& r = first[i];
        if (r.method != "GET" || !r.target.startsWith(account() + "/") || r.target.contains("lastsync"))
            continue;
        const QByteArray tail = r.target.mid(account().size() + 1);
        if (tail.contains('/') || tail.contains('?')) continue;
        if (!r.hasHeader("If-Modified-Since")) {
            if (tail == "games" && gamesAt == 0) gamesAt = i;
            continue;
        }
        EXPECT_EQ(gamesAt, 0u) << tail.toStdString() << " asked after the games";
        bool digits = false;
        r.header("If-Modified-Since").toLongLong(&digits);
        EXPECT_TRUE(digits) << tail.toStdString() << ": " << r.header("If-Modified-Since").toStdString();
    }
    EXPECT_GT(gamesAt, 0u) << lines(first).join("\n").toStdString();

    EXPECT_EQ(rows(userDb(), "SELECT mapSort FROM userData"), QStringList{"chrono"});
    EXPECT_EQ(rows(appDb(), "SELECT userName FROM previousUser"), QStringList{"Orla"});
    // The remembered passcode is not kept in clear.
    const QStringList saved = rows(userDb(), "SELECT PC FROM savedPC WHERE id = 1");
    ASSERT_EQ(saved.size(), 1);
    EXPECT_NE(saved.front(), "1357");

    // Lock and unlock: only what changed since the oldest table time.
    const QString oldest = rows(userDb(), "SELECT min(lastModified) FROM lastModifieds").value(0);
    const std::size_t beforeLock = mark();
    ASSERT_TRUE(app->until([&] { return gate.streamOpen(); }, 10'000));
    ASSERT_TRUE(app->take("RB_lock"));
    ASSERT_TRUE(app->until([&] { return app->lockOpen(); }));
    // The lock closes the stream until the passcode is taken again.
    EXPECT_TRUE(app->until([&] { return !gate.streamOpen(); }, 5000));
    const std::size_t streams = gate.streamTargets().size();
    app->run(3000);
    EXPECT_EQ(gate.streamTargets().size(), streams);
    ASSERT_TRUE(app->signIn("Orla", "1357"));
    ASSERT_TRUE(app->onPage("home page"));
    EXPECT_TRUE(app->until([&] { return gate.streamOpen() && gate.streamTargets().size() > streams; }, 5000));
    std::vector<ReceivedRequest> later;
    for (const auto& r : since(beforeLock))
        if (r.target.contains("/lastsync")) later.push_back(r);
    ASSERT_EQ(later.size(), 1u) << lines(since(beforeLock)).join("\n").toStdString();
    EXPECT_EQ(later.front().target, account() + "/lastsync");
    EXPECT_EQ(later.front().header("If-Modified-Since"), oldest.toUtf8())
        << rows(userDb(), "SELECT tableName, lastModified FROM lastModifieds ORDER BY lastModified")
               .join("\n")
               .toStdString();

    // Signed out and in again, the first unlock of that sign-in asks for everything.
    ASSERT_TRUE(signOut());
    EXPECT_EQ(rows(appDb(), "SELECT userName FROM previousUser"), QStringList{""});
    const std::size_t beforeSignIn = mark();
    ASSERT_TRUE(app->signIn("Orla", "1357"));
    ASSERT_TRUE(app->onPage("home page"));
    int fullSyncs = 0;
    for (const auto& r : since(beforeSignIn)) fullSyncs += r.target == account() + "/lastsync/all";
    EXPECT_EQ(fullSyncs, 1) << lines(since(beforeSignIn)).join("\n").toStdString();
}

TEST_F(SyncInUse, TheStreamWakesByItsWordsAndReopensAfterAnEndAtOnceAndAfterAFailureIn2s) {
    ASSERT_TRUE(app->createAccount("Pell", "pell@example.org", "1357"));
    ASSERT_TRUE(app->until([&] { return gate.streamOpen(); }, 10'000));
    const QByteArray first = gate.streamTargets().back();
    EXPECT_EQ(first, "/stream/?accountName=" + accountId().toUtf8());
    // The stream is the account's own: it carries the account's token.
    for (const auto& r : gate.received())
        if (r.target.startsWith("/stream/")) {
            EXPECT_GT(r.header("Authorization").size(), 7) << r.header("Authorization").toStdString();
        }
    app->run(500);

    auto asked = [&](std::size_t from) {
        for (const auto& r : since(from))
            if (r.target.startsWith("/api/")) return true;
        return false;
    };
    std::size_t at = mark();
    gate.say("Sync");
    app->run(1000);
    EXPECT_TRUE(since(at).empty()) << lines(since(at)).join("\n").toStdString();
    at = mark();
    gate.say("invite");
    gate.say("Status");
    app->run(1000);
    EXPECT_FALSE(asked(at)) << "a word split between two chunks is not seen";
    at = mark();
    gate.say("SyncinviteStatus");
    EXPECT_TRUE(app->until([&] { return asked(at); }, 5000));

    // Fewer than five words in the first 10 s: the stream comes back with short sync.
    ASSERT_TRUE(app->until([&] { return gate.streamTargets().back().endsWith("&shortSync=true"); }, 20'000));
    EXPECT_EQ(gate.streamTargets().back(), first + "&shortSync=true");

    std::size_t opened = gate.streamTargets().size();
    app->run(200);
    gate.endStream();
    EXPECT_TRUE(app->until([&] { return gate.streamTargets().size() > opened; }, 3000));
    EXPECT_EQ(gate.streamTargets().back(), first + "&shortSync=true");

    ASSERT_TRUE(app->until([&] { return gate.streamOpen(); }, 5000));
    opened = gate.streamTargets().size();
    app->run(200);
    gate.breakStream();
    app->run(1500);
    EXPECT_EQ(gate.streamTargets().size(), opened) << "not before 2 s";
    app->run(1000);
    EXPECT_TRUE(app->until([&] { return gate.streamTargets().size() > opened; }, 3000));
}

TEST_F(SyncInUse, PathsKeepAnAddressesSignsAndADownServiceIsTriedSixTimesThenTheUserIsAsked) {
    // The look-up of a name with a blank and of an e-mail address.
    app->typeInto("userName", "Quinn Ash");
    app->driver().tap("login_btn");
    app->run(3000);
    EXPECT_FALSE(gate.sent("GET", "/api/accounts/Quinn%20Ash").empty())
        << lines(gate.received()).join("\n").toStdString();
    app->closeDialog();
    app->run(1000);
    ASSERT_EQ(app->page(), "title page");

    gate.down = true;
    const std::size_t before = mark();
    app->typeInto("userName", "q.ash@example.org");
    app->driver().tap("login_btn");
    app->run(15'000);
    int tries = 0;
    for (const auto& r : since(before)) tries += r.target.contains("/api/accounts/q.ash@example.org");
    EXPECT_EQ(tries, 6) << lines(since(before)).join("\n").toStdString();
    EXPECT_EQ(barMessage().toStdString(),
              "Your connection seems to be weak. Click here to try again or elsewhere to cancel.");

    // A tap on the message tries again with a full count.
    gate.down = false;
    app->driver().tap(WholeApp::sub(bar(), "parchment"));
    app->run(3000);
    tries = 0;
    for (const auto& r : since(before)) tries += r.target.contains("/api/accounts/q.ash@example.org");
    EXPECT_EQ(tries, 7);
}

TEST_F(SyncInUse, AMapQueueLeftStoredGoesOutAfterTheNextUnlockAndIsEmptiedOnceTaken) {
    ASSERT_TRUE(app->createAccount("Rhea", "rhea@example.org", "1357"));
    app->dismissTutor();
    ASSERT_TRUE(app->makeMap("Quay"));
    const QString mapId = rows(userDb(), "SELECT id FROM maps").value(0);
    ASSERT_FALSE(mapId.isEmpty());
    ASSERT_TRUE(signOut());

    // A row left in the stored queue by an earlier run.
    const QString row =
        QString(R"([{"id":1,"mapId":%1,"XX":100,"YY":200,"tileName":"cairn","zOrder":1,)"
                R"("blob":"","rotationInt":0,"whichTile":1,"tType":0,"mapObjectType":"",)"
                R"("tokenId":0,"tokenOwner":0,"shiftX":0,"shiftY":0,"lastModified":1700000000000}])")
            .arg(mapId);
    ASSERT_TRUE(exec(userDb(),
                     "INSERT INTO mapData (id, mapId, XX, YY, tileName, zOrder, lastModified) "
                     "VALUES (1, " +
                         mapId + ", 100, 200, 'cairn', 1, 1700000000000)"));
    ASSERT_TRUE(exec(userDb(), "UPDATE mapDataQueue SET jSON = '" + row + "' WHERE id = 1"));
    const std::size_t before = mark();
    ASSERT_TRUE(app->signIn("Rhea", "1357"));
    ASSERT_TRUE(app->onPage("home page"));
    ASSERT_TRUE(app->until(
        [&] {
            for (const auto& r : since(before))
                if (r.method == "PUT" && r.target.contains("/mapSwath/")) return true;
            return false;
        },
        10'000))
        << lines(since(before)).join("\n").toStdString();
    ReceivedRequest put;
    for (const auto& r : since(before))
        if (r.method == "PUT" && r.target.contains("/mapSwath/")) put = r;
    bool digits = false;
    put.header("timestamp").toLongLong(&digits);
    EXPECT_TRUE(digits) << put.header("timestamp").toStdString();
    const QJsonArray sent = QJsonDocument::fromJson(put.body).array();
    ASSERT_EQ(sent.size(), 1) << put.body.toStdString();
    EXPECT_EQ(sent[0].toObject()["tileName"].toString(), "cairn");
    EXPECT_EQ(sent[0].toObject()["mapId"].toVariant().toString(), mapId);
    app->run(1000);
    EXPECT_EQ(rows(userDb(), "SELECT ifnull(jSON, 'NULL') FROM mapDataQueue WHERE id = 1"), QStringList{""});
}

TEST_F(SyncInUse, AnExpiredTokenIsRenewedWithThePasscodeAndTheChangeSentAgainOnce) {
    ASSERT_TRUE(app->createAccount("Sora", "sora@example.org", "2468"));
    app->dismissTutor();
    ASSERT_TRUE(app->makeMap("Reef"));
    const QString mapId = rows(userDb(), "SELECT id FROM maps").value(0);
    int refused = 0;
    gate.answerInstead = [&](const ReceivedRequest& r) -> std::optional<QByteArray> {
        if (r.method == "PUT" && r.target == account() + "/maps/" + mapId.toUtf8() && refused++ == 0)
            return vellane::testing::httpResponse(498, "{}");
        return std::nullopt;
    };
    // The map's view goes out as it opens, and the service refuses it once as expired.
    const std::size_t before = mark();
    ASSERT_TRUE(app->openMap(0));
    app->dismissTutor();
    ASSERT_TRUE(app->openMapRoom());
    ASSERT_TRUE(app->until([&] { return gate.sent("PUT", "/maps/" + mapId.toUtf8()).size() >= 2; }, 15'000))
        << lines(since(before)).join("\n").toStdString();
    const auto puts = gate.sent("PUT", "/maps/" + mapId.toUtf8());
    EXPECT_EQ(puts.size(), 2u);
    EXPECT_EQ(puts[0].body, puts[1].body);
    std::vector<ReceivedRequest> renewals;
    for (const auto& r : since(before))
        if (r.method == "POST" && r.target == "/api/accounts/Sora") renewals.push_back(r);
    ASSERT_EQ(renewals.size(), 1u) << lines(since(before)).join("\n").toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(renewals[0].body).object(), (QJsonObject{{"password", "2468"}}));
    // The repeat carries the renewed token, and the application stays unlocked.
    EXPECT_NE(puts[1].header("Authorization"), puts[0].header("Authorization"));
    app->run(1000);
    EXPECT_FALSE(app->lockOpen());
    EXPECT_EQ(app->page(), "map room");
}

TEST_F(SyncInUse, AStoredErrorReportGoesOutAtTheNextStartAndIsForgottenOnceTaken) {
    app.reset();
    ASSERT_TRUE(exec(appDb(), "INSERT INTO uncaughtErrors (errorString, stackTrace) VALUES "
                              "('first failure', 'at one'), ('second failure', 'at two')"));
    const std::size_t before = mark();
    app = std::make_unique<WholeApp>(home.path());
    bool firstRunWords = false;  // the first run's message, not shown on a later start
    app->eachStep = [&] { firstRunWords |= firstRunMessageShows(*app); };
    ASSERT_TRUE(app->launch());
    app->eachStep = nullptr;
    EXPECT_FALSE(firstRunWords);
    ASSERT_TRUE(app->until([&] { return !gate.sent("POST", "/api/error").empty(); }, 10'000))
        << lines(since(before)).join("\n").toStdString();
    const auto reports = gate.sent("POST", "/api/error");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].body.contains("first failure")) << reports[0].body.toStdString();
    EXPECT_FALSE(reports[0].body.contains("second failure"));
    EXPECT_TRUE(app->until([&] { return rows(appDb(), "SELECT count(*) FROM uncaughtErrors") == QStringList{"0"}; },
                           5000));
    EXPECT_EQ(app->page(), "title page");
}

TEST_F(SyncInUse, TheFirstRunSaysItDownloadsAndARefusedChangeLocksTheApplication) {
    QTemporaryDir fresh;
    vellane::testing::pointSettingsAt(fresh.path(), gate.base());
    {
        app.reset();
        WholeApp first(fresh.path());
        bool said = false;
        first.eachStep = [&] { said |= firstRunMessageShows(first); };
        ASSERT_TRUE(first.launch());
        first.eachStep = nullptr;
        EXPECT_TRUE(said);
    }
    app = std::make_unique<WholeApp>(home.path());
    ASSERT_TRUE(app->launch());
    ASSERT_TRUE(app->createAccount("Uma", "uma@example.org", "1357"));
    app->dismissTutor();
    ASSERT_TRUE(app->makeMap("Fen"));
    const QString mapId = rows(userDb(), "SELECT id FROM maps").value(0);
    gate.answerInstead = [&](const ReceivedRequest& r) -> std::optional<QByteArray> {
        if (r.method == "PUT" && r.target == account() + "/maps/" + mapId.toUtf8())
            return vellane::testing::httpResponse(500, "{}");
        return std::nullopt;
    };
    ASSERT_TRUE(app->openMap(0));
    EXPECT_TRUE(app->until([&] { return app->lockOpen(); }, 10'000)) << "a refused change locks";
    EXPECT_EQ(gate.sent("PUT", "/maps/" + mapId.toUtf8()).size(), 1u) << "and is not sent again";
}

TEST_F(SyncInUse, APasscodeThatCannotReachTheServiceSaysSoInTheWordsOfTheSignIn) {
    ASSERT_TRUE(app->createAccount("Vic", "vic@example.org", "1357"));
    ASSERT_TRUE(app->take("RB_config"));
    ASSERT_TRUE(app->tapWhenShown([&] { return app->driver().find("signOut_btn"); }));
    ASSERT_TRUE(app->confirm());
    ASSERT_TRUE(app->onPage("title page"));
    app->typeInto("userName", "Vic");
    app->driver().tap("login_btn");
    ASSERT_TRUE(app->until([&] { return app->lockOpen(); }));
    app->run(1500);
    app->closeDialog();
    gate.down = true;
    const std::size_t before = mark();
    app->swipe("1357");
    app->run(15'000);
    int tries = 0;
    for (const auto& r : since(before)) tries += r.method == "POST" && r.target == "/api/accounts/Vic";
    EXPECT_EQ(tries, 6) << lines(since(before)).join("\n").toStdString();
    EXPECT_EQ(barMessage().toStdString(), "It seems as if your request has taken too long. Check your connection and try again.");
}

// Every clip of that name below `root`.
void collect(const stage::ClipPtr& root, std::string_view name, std::vector<stage::ClipPtr>& out) {
    if (!root) return;
    for (int i = 0; i < root->numChildren(); ++i) {
        auto child = std::dynamic_pointer_cast<stage::Clip>(root->childAt(i));
        if (!child) continue;
        if (child->name() == name) out.push_back(child);
        collect(child, name, out);
    }
}

TEST_F(SyncInUse, TheShortcutFileOfTheDeviceGivesTheOptionsPageItsKeysAndTools) {
    app.reset();
    // Codes kept as texts of digits are the same numbers; a tool left out has no key.
    QFile file(storage() + "/cnfg/shortcuts.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject table = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    QJsonObject onMap = table["onMap"].toObject();
    QJsonObject door = onMap["doormaker"].toObject();
    door["keyCode"] = QJsonArray{"75", "107"};
    onMap["doormaker"] = door;
    onMap.remove("eraser");
    table["onMap"] = onMap;
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(table).toJson(QJsonDocument::Compact));
    file.close();

    app = std::make_unique<WholeApp>(home.path());
    ASSERT_TRUE(app->launch());
    ASSERT_TRUE(app->createAccount("Wren", "wren@example.org", "1357"));
    app->dismissTutor();
    ASSERT_TRUE(app->take("RB_config"));
    ASSERT_TRUE(app->onPage("config"));
    // The fifth section on desktop.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(app->tapWhenShown([&] { return app->driver().find("pgFwd"); }));
    std::vector<stage::ClipPtr> buttons;
    collect(app->app().layers().pages, "scBtn", buttons);
    QStringList shown;
    for (const auto& b : buttons) shown << oneLine(b->field("toolname")->text()) + "=" + b->field("key")->text();
    EXPECT_EQ(buttons.size(), 9u) << shown.join(", ").toStdString();
    EXPECT_TRUE(shown.contains("Make Door=K")) << shown.join(", ").toStdString();
    EXPECT_TRUE(shown.contains("Make Window=W")) << shown.join(", ").toStdString();
    for (const QString& s : shown) EXPECT_FALSE(s.startsWith("Erase=")) << s.toStdString();
}

}  // namespace

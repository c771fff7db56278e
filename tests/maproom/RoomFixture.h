/*
 * Puts a real map room between a shell on the stage, a database file and a running service, and
 * signs one account up before the test body starts. Taps go through the driver to the shell, the
 * room writes to the account's database and sends to the service, and the helpers read both ends
 * back so that a test can compare them. Calls that leave the room, such as opening a link or
 * hosting a game, end in recording fields of the fixture. Replies arrive while the virtual clock
 * is driven, so a test has to settle or wait before it looks at a result.
 */
#pragma once

// The shell with the map room on it, over a real SQLite file and the real
// service, driven through the stage on a virtual clock. The map page is a
// stand-in that records what it was asked to show.

#include "../shell/ShellFixture.h"

#include "core/play/PlayState.h"
#include "maps/options/MapOptionsPage.h"
#include "maps/room/MapRoom.h"
#include "net/OutgoingQueue.h"
#include "net/RestClient.h"
#include "platform/io/Http.h"
#include "storage/Database.h"
#include "storage/Schema.h"
#include "support/RealService.h"
#include "support/WaitedCall.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

using vellane::core::PageKey;
using vellane::core::PageSetUp;

namespace roomtest {

using namespace vellane;
using storage::Db;

// The service is the one built beside this test (build/tests/test_maproom).
inline const bool kServiceFound = [] {
    // A value set from outside wins. Otherwise it is derived from the running binary:
    // build/tests/test_maproom gives build/tests/.., which is build. This runs during static
    // initialisation, before a fixture starts its service.
    if (!qEnvironmentVariableIsSet("VELLANE_BUILD_DIR"))
        qputenv("VELLANE_BUILD_DIR",
                QFileInfo(QFileInfo("/proc/self/exe").symLinkTarget()).dir().absolutePath().toUtf8() + "/..");
    return true;
}();

// One account at the service with its own database file.
struct Account {
    // The file is opened before the tables are made in it. The id stays 0 and the token empty
    // until signUp fills them.
    explicit Account(const QString& dbPath) {
        db.openUser(dbPath);
        makeTables();
    }
    void makeTables() {
        // The result of the schema lookup is dereferenced unchecked, so each name listed here must
        // exist in the schema. The indexes follow in a second loop because an index needs its
        // table.
        for (const char* table :
             {"maps", "mapData", "games", "gameData", "lastModifieds", "userData", "Tokens", "mapRowMarks"})
            db.createTableDB(Db::User, *storage::schema::findUserTable(table));
        for (const auto& index : storage::schema::userIndexes()) db.createIndexDB(Db::User, index);
    }
    storage::Database db;
    std::int64_t id = 0;
    QString token;
};

class RoomFixture : public shelltest::ShellFixture {
protected:
    RoomFixture() {
        // Throws because a fatal test assertion cannot be used in a constructor. The order below
        // matters too: signing up yields the token, the token goes to the client, and the room is
        // built on both.
        if (!service.ready()) throw std::runtime_error("the service did not start");
        signUp(mine, "mapper");
        rest.setAuthToken(mine.token);
        makeRoom(mine);
        // Notes which map was current when the page was asked for. It also ends the loading state
        // and drops the previous page, without which the shell would stay in the middle of a page
        // change.
        shell.pages().registerSetUp(PageSetUp::setUpMapActual, [this] {
            shownMap = play.open.mapId();
            ++mapPageShown;
            // As the map page does once built.
            shell.loading().loadingOff();
            shell.pages().killPrevPage();
        });
        shell.pages().registerSetUp(PageSetUp::setUpHomePg, [] {});
        shell.pages().registerSetUp(PageSetUp::setUpGameOptions, [] {});
    }

    // May be called again to put another account's room in place of the first. The account is
    // captured by reference, so it must outlive every use of the room.
    void makeRoom(Account& account) {
        room = std::make_unique<maps::MapRoom>(
            shell, play,
            maps::MapRoomServices{.db = &account.db,
                                  .rest = &rest,
                                  .currentUser = [&account] { return account.id; },
                                  .currentUserName = [] { return QString("Bram & Co"); },
                                  .now = [this] { return ++clock; },
                                  .mapZoomedInOn = [this] { return zoomedIn; },
                                  .openLink =
                                      [this](const QString& link) {
                                          links << link;
                                          return true;
                                      },
                                  .battleMapArchiveUrl = "https://archive.example.org/",
                                  .downloadPageUrl = "https://get.example.org/",
                                  .submissionMail = "maps@example.org",
                                  .hostGame = [this](std::int64_t id) { hosted.push_back(id); },
                                  .tooManyGames = [this] { hosted.push_back(-1); }},
            maps::MapOpeningServices{.rest = &rest,
                                     .db = &account.db,
                                     .currentUser = [&account] { return account.id; },
                                     .now = [this] { return ++clock; },
                                     .queue = [this] { return queue; }});
        room->opening().readyToExport.connect([this] { ++exports; });
        // The lambdas look the room up when they run and keep no pointer to it, so a page change
        // reaches the room that is current then.
        for (auto [name, fn] : std::initializer_list<std::pair<PageSetUp, void (maps::MapRoom::*)()>>{
                 {PageSetUp::setUpMapRoom, &maps::MapRoom::setUpMapRoom},
                 {PageSetUp::setUpMapRoom2, &maps::MapRoom::setUpMapRoom2},
                 {PageSetUp::setUpGetSharedMap, &maps::MapRoom::setUpGetSharedMap}})
            shell.pages().registerSetUp(name, [this, fn] { (room.get()->*fn)(); });
    }

    // The response is forced on because the caller reads the reply. Waiting goes through until,
    // which keeps the stage and the virtual clock running meanwhile.
    net::RestReply call(net::RestCall request) {
        request.withResponse = true;
        return vellane::testing::waitedCall(rest, std::move(request),
                                            [this](const std::function<bool()>& c) { return until(c); });
    }
    void signUp(Account& account, const QString& name) {
        const auto created =
            call({.method = net::Post,
                  .page = net::RestPath("accounts") / name / "create",
                  .body = QJsonObject{{"password", "1234"}, {"email", name + "@example.net"}}});
        const QJsonObject record = net::parseJSON(created).front().toObject();
        // A reply without an ID reads as 0, which the check below turns into an exception carrying
        // the service's own words.
        account.id = record.value("ID").toInteger();
        account.token = record.value("auth_token").toString();
        if (account.id <= 0) throw std::runtime_error("no account: " + created.body.toStdString());
    }
    // The service's records of the account's maps.
    QJsonArray serviceMaps() {
        const auto reply = call({.page = "accounts/" + QString::number(mine.id) + "/maps",
                                 .conditional = {{"If-Modified-Since", std::int64_t{0}}}});
        return net::parseJSON(reply).front().toObject().value("results").toArray();
    }
    // Maps stored here, by id.
    storage::Rows localMaps(storage::Database& db) {
        // Ordered by id, so that tests can address a map by its position.
        return db.callDB(Db::User, "maps", "*", {"ORDER BY id", {}});
    }
    // Stores the map on both sides with the same id and the same time of 5, so neither side looks
    // newer. A test can later take a time still at 5 as proof that nothing was sent.
    void addMap(std::int64_t id, const QString& name, int category, int background = 1) {
        mine.db.insertDB(
            Db::User, 1, "maps",
            {"id", "mapName", "tableName", "category", "backgroundColor", "lastZoom", "lastModified"},
            {id, name, "mapData", category, background, 2, 5});
        call({.method = net::Post,
              .page = "accounts/" + QString::number(mine.id) + "/maps",
              .body = QJsonObject{{"mapId", QString::number(id)},
                                  {"mapName", name},
                                  {"category", category},
                                  {"backgroundColor", background},
                                  {"lastZoom", 2},
                                  {"lastModified", 5}}});
    }

    void open(PageKey key) {
        shell.setUpPage(key);
        settle();
    }
    void tapAndSettle(std::string_view name) {
        world.driver.tap(name);
        settle(600);
    }
    void tapAndSettle(const stage::DisplayObjectPtr& object) {
        world.driver.tap(object);
        settle(600);
    }
    stage::ClipPtr content() { return shell.pages().getTheContent(); }
    // Looked up afresh on every call, as a page change replaces the content.
    stage::ClipPtr holder(int n) { return content()->child("mapFiles")->child("msh_" + std::to_string(n)); }
    QString headerText() { return content()->child("pgID")->child("idLine")->field("txt")->text(); }
    // The sheaves' names on the board, in board order.
    QStringList sheafNames() {
        QStringList names;
        // The last child of a holder lies on top and is the sheaf in view. A blank one has no
        // optionsMap button and is left out, so the list can be shorter than the page.
        for (int n = 0; n < room->mfpp; ++n)
            if (auto sheaf =
                    std::dynamic_pointer_cast<stage::Clip>(holder(n)->childAt(holder(n)->numChildren() - 1));
                sheaf && sheaf->find("optionsMap"))
                names << sheaf->field("txt")->text();
        return names;
    }
    void waitForService() {
        // Both counts must be zero: a call that still waits for its turn is not in flight yet.
        ASSERT_TRUE(until([&] { return rest.inFlight() == 0 && rest.waiting() == 0; }));
    }

    // Members are built in this order and destroyed in reverse. The directory precedes the
    // database file in it, the service and the HTTP client precede the REST client, and the room
    // follows everything it refers to.
    QTemporaryDir dir;
    vellane::testing::RealService service;
    io::HttpClient http;
    net::RestClient rest{{.apiBase = service.apiBase(), .http = &http}};
    Account mine{dir.filePath("mine.db")};
    core::PlayState play;
    std::unique_ptr<maps::MapRoom> room;
    std::int64_t clock = 1'000'000;
    bool zoomedIn = false;
    QStringList links;
    std::vector<std::int64_t> hosted;
    int exports = 0;
    net::OutgoingQueue* queue = nullptr;  // the upload queue the opening consults
    // -1 means that no map page has been asked for, which 0 could not say, since 0 stands for no
    // current map.
    std::int64_t shownMap = -1;
    int mapPageShown = 0;
};

}  // namespace roomtest

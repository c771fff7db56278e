// The sync against the real service: what the two must agree on.

#include "net/CacheNames.h"
#include "net/CatalogueSync.h"
#include "net/DownloadSync.h"
#include "net/ImageLoader.h"
#include "net/OutgoingQueue.h"
#include "net/rest_support.h"
#include "storage/AppDatabase.h"
#include "storage/PasscodeCipher.h"
#include "storage/TempDir.h"
#include "storage/Text.h"
#include "storage/UserDatabase.h"
#include "support/RealService.h"

#include <QtCore/QJsonArray>

namespace vellane::net::testing {
namespace {

using namespace std::chrono_literals;
using namespace vellane::storage;
using vellane::testing::RealService;

// One device: its storage folder, databases and sync objects.
struct Device {
    // Members are built in this order and destroyed in reverse. The folder must exist before
    // cipher asks it for a path, and it goes last, after the cipher and the database that keep
    // files in it.
    TempDir tmp;
    Database db;
    PasscodeCipher cipher{tmp.file("cnfg/key")};
    Device() { startUpAppDatabase(db, tmp.file("cnfg/vlne.db")); }
    QString root() const { return tmp.file("") + "/"; }
};

// Gives each test its own service, a new account and a client that holds that account's token. The
// two SetUp requests go through call(), while the sync objects under test get their requests out
// through sender(), so both share one RestClient and one sign-in.
class SyncWithService : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(RealService::program()) << "vellane-service is not beside the test programs";
        ASSERT_TRUE(service.ready()) << "the service did not start";
        const RestReply created = call({.method = Post,
                                        .page = RestPath("accounts") / "mapmaker" / "create",
                                        .body = QJsonObject{{"password", "1234"}, {"email", "m@example.net"}},
                                        .withResponse = true});
        ASSERT_EQ(created.status, 200) << created.body.toStdString();
        // The reply is an array whose first object carries the new account's ID. The status check
        // comes first because front() needs an array that is not empty.
        user = parseJSON(created).front().toObject().value("ID").toInteger();
        const RestReply signedIn = call({.method = Post,
                                         .page = RestPath("accounts") / "mapmaker",
                                         .body = QJsonObject{{"password", "1234"}},
                                         .withResponse = true});
        ASSERT_EQ(signedIn.status, 200);
        // From here on the client holds the token, so sync objects built in a test body need no
        // sign-in of their own.
        rest.setAuthToken(parseJSON(signedIn).front().toObject().value("auth_token").toString());
    }

    // Turns the asynchronous request into a blocking one: it overwrites the request's success and
    // fail handlers, then waits until one of them has filled its optional. A failure comes back as
    // an ordinary reply with its status and body, so callers must check status. If neither handler
    // runs in time, the test is marked failed but goes on with a default RestReply.
    RestReply call(RestCall request) {
        std::optional<RestReply> reply;
        std::optional<RestFailure> failure;
        request.success = [&](const RestReply& r) { reply = r; };
        request.fail = [&](const RestFailure& f) { failure = f; };
        rest.restAPI(request);
        EXPECT_TRUE(waitUntil([&] { return reply || failure; }));
        if (failure) return {.status = failure->status, .body = failure->body};
        return reply.value_or(RestReply{});
    }
    // The returned function captures the fixture, so whatever holds it must be gone before the
    // fixture is. The tests keep to this by making their sync objects locals of the test body.
    ServiceSend sender() {
        return [this](RestCall c) { rest.restAPI(std::move(c)); };
    }
    // Devices entered here share the user ID, name and passcode but have separate folders and key
    // files, so they have the account in common and nothing on disk.
    void enter(Device& d) {
        enterUserDatabase(
            d.db, d.cipher, d.tmp.file("db"), QString::number(user),
            {.userName = "mapmaker", .passcode = "1234", .now = QDateTime::currentMSecsSinceEpoch()});
    }

    RealService service;
    io::HttpClient http;
    Ui ui;
    // Must stay below service, http and ui, because its initializer reads the service's address
    // and takes a pointer to http and the hooks of ui.
    RestClient rest{{.apiBase = service.base() + "api/", .http = &http, .hooks = ui.hooks()}};
    std::int64_t user = 0;
};

TEST_F(SyncWithService, QueuedEditsReachTheServiceAndASecondDeviceDownloadsTheMap) {
    Device first;
    enter(first);
    const auto now = [] { return QDateTime::currentMSecsSinceEpoch(); };
    first.db.insertDB(Db::User, now(), "maps", {"id", "mapName", "lastModified"}, {1, "Crypt's end", now()});
    // The map itself is posted directly, since the queue below is given only mapData items. Its
    // name holds an apostrophe and is sent through dBizeText, which the last check on the second
    // device reverses. Dividing the status by 100 accepts any 2xx answer: 201 / 100 is 2.
    ASSERT_EQ(
        call({.method = Post,
              .page = RestPath(QStringLiteral("accounts/%1/maps").arg(user)),
              .body =
                  QJsonObject{{"mapId", 1}, {"mapName", dBizeText("Crypt's end")}, {"lastModified", now()}}})
                .status /
            100,
        2);

    OutgoingQueue queue(first.db, {.now = now,
                                   .send = sender(),
                                   .currentUser = [this] { return user; },
                                   .usingMapFor = [] { return MapUse::Map; },
                                   .currentMapId = [] { return std::int64_t{1}; },
                                   .currentGameId = [] { return std::int64_t{0}; }});
    for (int id = 1; id <= 10; ++id) {
        // The row is stored before the push, which names the item and its map but carries none of
        // the row's values. Item 3, for example, lies at XX 300, YY 0.
        first.db.insertDB(Db::User, now(), "mapData", {"id", "mapId", "XX", "YY", "tileName", "lastModified"},
                          {id, 1, id * 100, 0, "cairn", now()});
        queue.pushQueue({.itemId = id, .scope = {.mapId = 1}});
    }
    // Item 10 has already been pushed once, so the queue is handed an edit and then a deletion of
    // the same item.
    first.db.deleteFromDB(now(), Db::User, "mapData", {"WHERE id = 10", {}});
    queue.pushQueue({.itemId = 10, .scope = {.mapId = 1}, .verb = Verb::Delete});
    ASSERT_TRUE(waitUntil([&] {
        // An absent row does not count as sent: the row must be there with its jSON emptied, and
        // no request may still be under way. The empty() test also keeps front() off an empty
        // result.
        const Rows stored = first.db.callDB(Db::User, "mapDataQueue", "jSON", {"WHERE id = 1", {}});
        return !stored.empty() && stored.front()["jSON"].toText().isEmpty() && rest.inFlight() == 0;
    }));
    const RestReply rows = call({.page = RestPath(QStringLiteral("accounts/%1/mapData/1").arg(user)),
                                 .conditional = {{"If-Modified-Since", std::int64_t{0}}}});
    ASSERT_EQ(rows.status, 200) << rows.body.toStdString();
    EXPECT_TRUE(rows.body.contains("cairn"));

    // The test inserts nothing into this device, so the map found here has to come through the
    // download.
    Device second;
    enter(second);
    bool done = false;
    DownloadSync sync(second.db, {.now = now, .send = sender(), .currentUser = [this] { return user; }});
    sync.syncServer({.firstTimeUnlock = true, .complete = [&] { done = true; }});
    ASSERT_TRUE(waitUntil([&] { return done; }));
    const Rows maps = second.db.callDB(Db::User, "maps", "id, mapName");
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(unDBizeText(maps.front()["mapName"].toText()), "Crypt's end");
    EXPECT_GT(second.db.callDB(Db::User, "lastModifieds", "lastModified", {"WHERE tableName = 'maps'", {}})
                  .front()["lastModified"]
                  .toInt(),
              0);
}

TEST_F(SyncWithService, CatalogueComesDownAndItsIconsLoadFromTheFileServer) {
    Device device;
    // The loader and the catalogue sync are given the same storage root, which is also where the
    // last check looks for the icon.
    ImageLoader loader(
        {.storageRoot = device.root(), .filesPath = service.base() + "files/vellane-tst", .http = &http});
    for (const QString& f : cacheFolders()) QDir().mkpath(device.root() + f);
    bool handedOver = false;
    QStringList asked;
    CatalogueSync catalogue(device.db, {.send = sender(),
                                        .versionNumber = "0.1.0",
                                        .deviceOS = "Linux",
                                        .storageRoot = device.root(),
                                        .iconPageSize = [] { return 12; },
                                        .preload =
                                            [&](const QStringList& names, std::function<void()> done) {
                                                // Notes the names on their way to the loader, then
                                                // passes done along, so the sync still learns when
                                                // the preload has ended.
                                                asked = names;
                                                loader.preload(names, std::move(done));
                                            },
                                        .handOver = [&] { handedOver = true; }});
    catalogue.populateTileLists();
    ASSERT_TRUE(waitUntil([&] { return handedOver; }, 20s))
        << catalogue.catalogue().tiles.size() << " tiles, " << catalogue.catalogue().ovmTileDict.size()
        << " marks, " << catalogue.catalogue().tilMax << " icons, " << asked.size() << " asked, "
        << rest.inFlight() << " in flight";
    EXPECT_FALSE(catalogue.catalogue().outdatedBuild);
    EXPECT_FALSE(catalogue.catalogue().tiles.empty());
    EXPECT_FALSE(catalogue.catalogue().ovmTileDict.empty());
    EXPECT_GT(catalogue.catalogue().tilMax, 0);
    // Stops the test before asked.front() is read from an empty list.
    ASSERT_FALSE(asked.isEmpty());
    // The first icon of the picker arrived and was kept on the device.
    EXPECT_TRUE(QFile::exists(device.root() + asked.front().toLower())) << asked.front().toStdString();
}

}  // namespace
}  // namespace vellane::net::testing

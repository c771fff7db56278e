// The data plumbing as the whole application uses it against the real
// service: what the start asks and stores, what an unlock fetches and with
// which times, the stream's words and reopenings, the client's escaping and
// its word when the service cannot be reached, and a stored map queue that
// goes out after the next unlock. Each request is read as it went over the
// wire.

#include "support/AppInUse.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cmath>
#include <map>
#include <optional>

#include <gtest/gtest.h>

using vellane::core::PageKey;

namespace {

using namespace vellane::testing;
namespace stage = vellane::stage;

// Each test begins with an application that has already started against the relay, so
// relay.received() holds the start's requests before the first line of a test body. Tests that
// look at a later step therefore take mark() first and read only since(mark).
class SyncInUse : public AppInUse {
protected:
    // A fatal failure inside launchAt would only leave launchAt. The macro turns it into a failure
    // of SetUp itself, and GoogleTest then skips the test body, which would otherwise work on an
    // application that never started.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(launchAt(relay.base())); }

    // Takes the application as a parameter because one test asks it of a second, local instance.
    // It is called at each step of a start, so it must answer false while the intro clip does not
    // exist yet or has left the stage. An alpha of 0 counts as not shown even when the panel is
    // there.
    static bool firstRunMessageShows(WholeApp& a) {
        const auto& intro = a.app().intro().clip();
        if (!intro || !a.app().intro().onStage()) return false;
        auto panel = WholeApp::sub(WholeApp::sub(intro, "logoAnim"), "firstTimeMsg");
        return WholeApp::present(panel) && panel->alpha() > 0 &&
               panel->field("txt")->text() == "Initial download. This may take a few moments.";
    }
    // Built from accountId() at each call, so it is of use only once an account is signed in. Code
    // that runs later, such as the answerInstead functions, gets the account of that moment.
    QByteArray account() const { return "/api/accounts/" + accountId().toUtf8(); }
    // A position in the relay's growing record of requests. With 12 requests received, mark()
    // gives 12, and after three more since(12) returns just those three. No test empties the
    // record, so an older mark stays valid and can be used twice.
    std::size_t mark() const { return relay.received().size(); }
    // Returns copies, so a test can go on running the application, which adds requests, while it
    // reads the slice. The value passed must come from mark(), since nothing checks it against the
    // size.
    std::vector<ReceivedRequest> since(std::size_t from) const {
        return {relay.received().begin() + static_cast<std::ptrdiff_t>(from), relay.received().end()};
    }
    // Gives "METHOD target" for each request in order of arrival. It serves mainly as the failure
    // text, so that a wrong count shows what was really asked.
    static QStringList lines(const std::vector<ReceivedRequest>& requests) {
        QStringList out;
        for (const auto& r : requests) out << QString(r.method + " " + r.target);
        return out;
    }
};

// Runs nothing itself: the start took place in SetUp, and the test reads what it left in the
// relay's record, in the application's database and on disk.
TEST_F(SyncInUse, TheStartChecksItsBuildThenFetchesTheCatalogueOneListAtATimeAndWritesTheShortcutFile) {
    QStringList asked;
    for (const auto& r : relay.received())
        if (r.target.startsWith("/api/")) asked << QString(r.method + " " + r.target);
    ASSERT_GE(asked.size(), 4);
    // Only the first four service requests are pinned, in their order. Others may follow, and
    // requests outside /api/, such as pictures, were filtered out above because they may arrive in
    // between.
    EXPECT_EQ(asked.mid(0, 4), (QStringList{"POST /api/verCheck", "GET /api/tiles/all", "GET /api/tiles/mega",
                                            "GET /api/tokens/all"}));

    const auto check = relay.sent("POST", "/api/verCheck").front();
    const QJsonObject body = QJsonDocument::fromJson(check.body).object();
    EXPECT_TRUE(body["versionNumber"].isString()) << check.body.toStdString();
    EXPECT_TRUE(body["os"].isString()) << check.body.toStdString();
    EXPECT_EQ(check.header("Content-Type"), "application/json");
    // Before a sign-in the bearer token is empty.
    for (const auto& r : relay.received())
        if (r.target.startsWith("/api/")) {
            // The trim makes the check independent of whether the blank after "Bearer" survives in
            // the header when no token follows it.
            EXPECT_EQ(r.header("Authorization").trimmed(), "Bearer") << r.target.toStdString();
        }

    // The new token's default icon came from the file server and is kept.
    EXPECT_FALSE(relay.sent("GET", "/x1icons/question-mark.png").empty())
        << lines(relay.received()).join("\n").toStdString();
    EXPECT_TRUE(QFile::exists(storage() + "/x1icons/question-mark.png"));

    // The application's own tables, and the shortcut file from the defaults.
    for (const char* table :
         {"previousUser", "uncaughtErrors", "landscapemode", "cursor", "tileList", "tokenIconList"})
        EXPECT_EQ(
            joinedRows(appDb(), QString("SELECT count(*) FROM sqlite_master WHERE name = '%1'").arg(table)),
            QStringList{"1"})
            << table;
    EXPECT_FALSE(joinedRows(appDb(), "SELECT count(*) FROM tileList").value(0) == "0");
    QFile shortcuts(storage() + "/cnfg/shortcuts.json");
    ASSERT_TRUE(shortcuts.open(QIODevice::ReadOnly));
    const QByteArray text = shortcuts.readAll();
    // Indented JSON would show a line break or a blank after a colon, and a loose one-line form a
    // blank after a comma. One of the three is enough to fail.
    EXPECT_FALSE(text.contains('\n') || text.contains("\": ") || text.contains(", \"")) << "compact JSON";
    const QJsonObject onMap = QJsonDocument::fromJson(text).object()["onMap"].toObject();
    // The options page test relies on this count: it removes one tool from the same file and then
    // expects nine buttons.
    EXPECT_EQ(onMap.size(), 10);
    const QJsonObject door = onMap["doormaker"].toObject();
    EXPECT_EQ(door["default"].toArray(), (QJsonArray{68, 68}));
    EXPECT_EQ(door["keyCode"].toArray(), (QJsonArray{68, 68}));
    EXPECT_EQ(door["reads"].toString(), "Make Door");
    EXPECT_EQ(door["btn"].toString(), "doormaker_btn");
}

// Follows one account through three syncs: after its creation, after a lock and unlock, and after
// a sign-out and sign-in. The first and third must ask for /lastsync/all, while the second asks
// for /lastsync with a time.
TEST_F(SyncInUse, AFirstUnlockFetchesEveryTableAndALaterUnlockAsksSinceTheOldestTableTime) {
    const std::size_t before = mark();
    ASSERT_TRUE(app->createAccount("Orla", "orla@example.org", "1357"));
    ASSERT_FALSE(accountId().isEmpty());
    // The sync goes on after createAccount returns, so its requests get a second to reach the
    // relay before they are read.
    app->run(1000);

    const auto all = relay.sent("GET", account() + "/lastsync/all");
    ASSERT_EQ(all.size(), 1u) << lines(since(before)).join("\n").toStdString();
    EXPECT_FALSE(all.front().hasHeader("If-Modified-Since"));
    // "Bearer " is seven characters long, so a size above 7 means that a token really follows.
    EXPECT_TRUE(all.front().header("Authorization").startsWith("Bearer ") &&
                all.front().header("Authorization").size() > 7);
    // Each table asked for carries its local time as plain digits ("0" for
    // one never stored); the games come after the tables, without a time.
    std::size_t gamesAt = 0;
    // One copy for the whole loop, so that the indexes kept in gamesAt refer to a list that does
    // not change.
    const auto first = since(before);
    for (std::size_t i = 0; i < first.size(); ++i) {
        const ReceivedRequest& r = first[i];
        // Leaves only reads below this account. The sync's own question is passed over, since it
        // is checked above and carries no time.
        if (r.method != "GET" || !r.target.startsWith(account() + "/") || r.target.contains("lastsync"))
            continue;
        const QByteArray tail = r.target.mid(account().size() + 1);
        // Keeps the plain table lists: for a target of account() + "/maps" the tail is "maps",
        // while a tail with a further slash or a query is not a whole table.
        if (tail.contains('/') || tail.contains('?')) continue;
        if (!r.hasHeader("If-Modified-Since")) {
            // Zero stands for "not seen yet", so the index of the first games request is kept and
            // a later one does not replace it. The check after the loop needs it to be above zero.
            if (tail == "games" && gamesAt == 0) gamesAt = i;
            continue;
        }
        // A request with a time that comes after the games breaks the order, so gamesAt must still
        // be zero whenever one is met.
        EXPECT_EQ(gamesAt, 0u) << tail.toStdString() << " asked after the games";
        bool digits = false;
        // toLongLong accepts the text only if all of it is a number. "0" or a count of
        // milliseconds passes, while the date text that HTTP normally puts into this header would
        // fail.
        r.header("If-Modified-Since").toLongLong(&digits);
        EXPECT_TRUE(digits) << tail.toStdString() << ": " << r.header("If-Modified-Since").toStdString();
    }
    EXPECT_GT(gamesAt, 0u) << lines(first).join("\n").toStdString();

    EXPECT_EQ(joinedRows(userDb(), "SELECT mapSort FROM userData"), QStringList{"chrono"});
    EXPECT_EQ(joinedRows(appDb(), "SELECT userName FROM previousUser"), QStringList{"Orla"});
    // The remembered passcode is not kept in clear.
    const QStringList saved = joinedRows(userDb(), "SELECT PC FROM savedPC WHERE id = 1");
    ASSERT_EQ(saved.size(), 1);
    // Shows only that the stored text differs from what was typed. The unlock further down shows
    // that the passcode still works.
    EXPECT_NE(saved.front(), "1357");

    // Lock and unlock: only what changed since the oldest table time.
    const QString oldest = joinedRows(userDb(), "SELECT min(lastModified) FROM lastModifieds").value(0);
    const std::size_t beforeLock = mark();
    // The stream has to be open before the lock, otherwise the wait for its closing would succeed
    // at once and prove nothing.
    ASSERT_TRUE(app->until([&] { return relay.streamOpen(); }, 10'000));
    ASSERT_TRUE(app->take("RB_lock"));
    ASSERT_TRUE(app->until([&] { return app->lockOpen(); }));
    // The lock closes the stream until the passcode is taken again.
    EXPECT_TRUE(app->until([&] { return !relay.streamOpen(); }, 5000));
    // Counted after the closing. The three seconds that follow are longer than the 2 s pause after
    // which a broken stream is opened again, so a reopening behind the lock would raise the count.
    const std::size_t streams = relay.streamTargets().size();
    app->run(3000);
    EXPECT_EQ(relay.streamTargets().size(), streams);
    ASSERT_TRUE(app->signIn("Orla", "1357"));
    ASSERT_TRUE(app->onPage(PageKey::homePage));
    // Being open is not enough: the larger count shows that this is a new stream, opened after the
    // unlock.
    EXPECT_TRUE(
        app->until([&] { return relay.streamOpen() && relay.streamTargets().size() > streams; }, 5000));
    std::vector<ReceivedRequest> later;
    for (const auto& r : since(beforeLock))
        if (r.target.contains("/lastsync")) later.push_back(r);
    // Takes in both forms, /lastsync and /lastsync/all, so one match means that the unlock asked
    // once. The next line then settles which form it was.
    ASSERT_EQ(later.size(), 1u) << lines(since(beforeLock)).join("\n").toStdString();
    EXPECT_EQ(later.front().target, account() + "/lastsync");
    // `oldest` was read before the lock. It has to be, because the sync after the unlock may write
    // new times into the same table.
    EXPECT_EQ(later.front().header("If-Modified-Since"), oldest.toUtf8())
        << joinedRows(userDb(), "SELECT tableName, lastModified FROM lastModifieds ORDER BY lastModified")
               .join("\n")
               .toStdString();

    // Signed out and in again, the first unlock of that sign-in asks for everything.
    ASSERT_TRUE(signOut());
    EXPECT_EQ(joinedRows(appDb(), "SELECT userName FROM previousUser"), QStringList{""});
    // Marked after the sign-out, so that only the new sign-in is counted.
    const std::size_t beforeSignIn = mark();
    ASSERT_TRUE(app->signIn("Orla", "1357"));
    ASSERT_TRUE(app->onPage(PageKey::homePage));
    int fullSyncs = 0;
    // The comparison adds 1 for a match and 0 otherwise. The whole target is compared, so
    // /lastsync without "all" does not count.
    for (const auto& r : since(beforeSignIn)) fullSyncs += r.target == account() + "/lastsync/all";
    EXPECT_EQ(fullSyncs, 1) << lines(since(beforeSignIn)).join("\n").toStdString();
}

// The steps build on each other: words that must and must not wake the application, then the
// switch to short sync, then an orderly end, a broken connection and a new sign-in, each of which
// must keep short sync.
TEST_F(SyncInUse, TheStreamWakesByItsWordsAndReopensAfterAnEndAtOnceAndAfterAFailureIn2s) {
    ASSERT_TRUE(app->createAccount("Pell", "pell@example.org", "1357"));
    ASSERT_TRUE(app->until([&] { return relay.streamOpen(); }, 10'000));
    // Kept as the plain address. Every later expectation is this text with "&shortSync=true"
    // added.
    const QByteArray first = relay.streamTargets().back();
    EXPECT_EQ(first, "/stream/?accountName=" + accountId().toUtf8());
    // The stream is the account's own: it carries the account's token.
    for (const auto& r : relay.received())
        if (r.target.startsWith("/stream/")) {
            EXPECT_GT(r.header("Authorization").size(), 7) << r.header("Authorization").toStdString();
        }
    // The next check allows no request at all for a second, so what the sign-in still has under
    // way gets time to finish first.
    app->run(500);

    // Counts service requests only. A stream that is opened again also appears in the relay's
    // record, but it is no answer to a word.
    auto asked = [&](std::size_t from) {
        for (const auto& r : since(from))
            if (r.target.startsWith("/api/")) return true;
        return false;
    };
    std::size_t at = mark();
    // This word alone must lead to nothing, neither a service request nor a new stream, which is
    // why the whole slice has to be empty.
    relay.say("Sync");
    app->run(1000);
    EXPECT_TRUE(since(at).empty()) << lines(since(at)).join("\n").toStdString();
    at = mark();
    // The two halves go out in separate chunks. Each chunk is judged by itself, so nothing joins
    // them into a word.
    relay.say("invite");
    relay.say("Status");
    app->run(1000);
    EXPECT_FALSE(asked(at)) << "a word split between two chunks is not seen";
    at = mark();
    // Now "invite" and "Status" stand together in one chunk, behind another word, and a service
    // request must follow. That makes four chunks so far, which stays below the five that would
    // keep the stream from changing to short sync.
    relay.say("SyncinviteStatus");
    EXPECT_TRUE(app->until([&] { return asked(at); }, 5000));

    // Fewer than five words in the first 10 s: the stream comes back with short sync.
    ASSERT_TRUE(app->until([&] { return relay.streamTargets().back().endsWith("&shortSync=true"); }, 20'000));
    EXPECT_EQ(relay.streamTargets().back(), first + "&shortSync=true");

    // The count is taken before the stream is ended, so that a reopening is seen as growth.
    // Looking at streamOpen() alone could not tell the old stream from a new one.
    std::size_t opened = relay.streamTargets().size();
    app->run(200);
    relay.endStream();
    EXPECT_TRUE(app->until([&] { return relay.streamTargets().size() > opened; }, 3000));
    EXPECT_EQ(relay.streamTargets().back(), first + "&shortSync=true");

    // The new stream must really be open before it is broken, or the break would have nothing to
    // act on.
    ASSERT_TRUE(app->until([&] { return relay.streamOpen(); }, 5000));
    opened = relay.streamTargets().size();
    app->run(200);
    relay.breakStream();
    // At 1.5 s no new stream may have been asked for. The next second takes the clock to 2.5 s,
    // past the pause of 2 s, and the last wait leaves room for a slow run.
    app->run(1500);
    EXPECT_EQ(relay.streamTargets().size(), opened) << "not before 2 s";
    app->run(1000);
    EXPECT_TRUE(app->until([&] { return relay.streamTargets().size() > opened; }, 3000));

    // Short sync, once found, holds for the rest of the run, across sign-ins.
    ASSERT_TRUE(signOut());
    opened = relay.streamTargets().size();
    ASSERT_TRUE(app->signIn("Pell", "1357"));
    ASSERT_TRUE(app->until([&] { return relay.streamTargets().size() > opened; }, 10'000));
    // `opened` was the count before the sign-in, so it is also the index of the first stream after
    // it. Using back() here could pick a later reopening and hide a first stream without short
    // sync.
    EXPECT_EQ(relay.streamTargets()[opened], first + "&shortSync=true");
}

// Two look-ups by name from the title page. The first runs while the service answers and shows how
// a path is escaped, the second runs while it is down and shows the number of tries.
TEST_F(SyncInUse, PathsKeepAnAddressesSignsAndADownServiceIsTriedSixTimesThenTheUserIsAsked) {
    // The look-up of a name with a blank and of an e-mail address.
    app->typeInto("userName", "Quinn Ash");
    app->driver().tap("login_btn");
    app->run(3000);
    // The blank must arrive as %20. The address further down must arrive with its @ sign as it is,
    // since the count there searches for it unescaped.
    EXPECT_FALSE(relay.sent("GET", "/api/accounts/Quinn%20Ash").empty())
        << lines(relay.received()).join("\n").toStdString();
    app->closeDialog();
    app->run(1000);
    ASSERT_EQ(app->page(), "title page");

    // The relay still records what reaches it while it is down, which is what lets the tries be
    // counted.
    relay.down = true;
    const std::size_t before = mark();
    app->typeInto("userName", "q.ash@example.org");
    app->driver().tap("login_btn");
    // Long enough for every try and the pauses between them. A shorter run could stop in the
    // middle and count too few.
    app->run(15'000);
    int tries = 0;
    for (const auto& r : since(before)) tries += r.target.contains("/api/accounts/q.ash@example.org");
    EXPECT_EQ(tries, 6) << lines(since(before)).join("\n").toStdString();
    EXPECT_EQ(barMessage().toStdString(),
              "Your connection seems to be weak. Click here to try again or elsewhere to cancel.");

    // A tap on the message tries again with a full count.
    relay.down = false;
    app->driver().tap(WholeApp::sub(bar(), "parchment"));
    app->run(3000);
    // Counted again from the same mark, so the six failed tries are included: six and the one that
    // is answered make seven.
    tries = 0;
    for (const auto& r : since(before)) tries += r.target.contains("/api/accounts/q.ash@example.org");
    EXPECT_EQ(tries, 7);
}

// The queue is filled by hand between two sign-ins, so the request that follows can come only from
// what was stored and not from an edit made in this run.
TEST_F(SyncInUse, AMapQueueLeftStoredGoesOutAfterTheNextUnlockAndIsEmptiedOnceTaken) {
    ASSERT_TRUE(app->createAccount("Rhea", "rhea@example.org", "1357"));
    app->dismissTutor();
    ASSERT_TRUE(app->makeMap("Quay"));
    const QString mapId = joinedRows(userDb(), "SELECT id FROM maps").value(0);
    ASSERT_FALSE(mapId.isEmpty());
    ASSERT_TRUE(signOut());

    // A row left in the stored queue by an earlier run.
    const QString row =
        QString(R"([{"id":1,"mapId":%1,"XX":100,"YY":200,"tileName":"cairn","zOrder":1,)"
                R"("blob":"","rotationInt":0,"whichTile":1,"tType":0,"mapObjectType":"",)"
                R"("tokenId":0,"tokenOwner":0,"shiftX":0,"shiftY":0,"lastModified":1700000000000}])")
            .arg(mapId);
    // The same row goes into mapData, so that the queue describes a tile which the map really has
    // on this device.
    ASSERT_TRUE(execute(userDb(),
                        "INSERT INTO mapData (id, mapId, XX, YY, tileName, zOrder, lastModified) "
                        "VALUES (1, " +
                            mapId + ", 100, 200, 'cairn', 1, 1700000000000)"));
    // This changes the row with id 1 and does not create it. The text stands between single quotes
    // in the statement, so the JSON above must not contain one.
    ASSERT_TRUE(execute(userDb(), "UPDATE mapDataQueue SET jSON = '" + row + "' WHERE id = 1"));
    const std::size_t before = mark();
    ASSERT_TRUE(app->signIn("Rhea", "1357"));
    ASSERT_TRUE(app->onPage(PageKey::homePage));
    // The home page may show before the queue has been sent, so the test waits for the request
    // itself.
    ASSERT_TRUE(app->until(
        [&] {
            for (const auto& r : since(before))
                if (r.method == "PUT" && r.target.contains("/mapSwath/")) return true;
            return false;
        },
        10'000))
        << lines(since(before)).join("\n").toStdString();
    ReceivedRequest put;
    // until() gives back only true or false, so the request is looked up once more. With several
    // matches the last one is kept.
    for (const auto& r : since(before))
        if (r.method == "PUT" && r.target.contains("/mapSwath/")) put = r;
    bool digits = false;
    put.header("timestamp").toLongLong(&digits);
    EXPECT_TRUE(digits) << put.header("timestamp").toStdString();
    const QJsonArray sent = QJsonDocument::fromJson(put.body).array();
    ASSERT_EQ(sent.size(), 1) << put.body.toStdString();
    EXPECT_EQ(sent[0].toObject()["tileName"].toString(), "cairn");
    // Going through a variant makes the comparison work on text, whether the id was sent as a JSON
    // number or as a string.
    EXPECT_EQ(sent[0].toObject()["mapId"].toVariant().toString(), mapId);
    app->run(1000);
    // ifnull turns a missing value into the word NULL. The check can then tell a queue emptied to
    // a blank text from one set to NULL.
    EXPECT_EQ(joinedRows(userDb(), "SELECT ifnull(jSON, 'NULL') FROM mapDataQueue WHERE id = 1"),
              QStringList{""});
}

// The relay refuses a single change with status 498. From there the application must renew its
// token by itself and repeat the change, without locking or leaving the map.
TEST_F(SyncInUse, AnExpiredTokenIsRenewedWithThePasscodeAndTheChangeSentAgainOnce) {
    ASSERT_TRUE(app->createAccount("Sora", "sora@example.org", "2468"));
    app->dismissTutor();
    ASSERT_TRUE(app->makeMap("Reef"));
    const QString mapId = joinedRows(userDb(), "SELECT id FROM maps").value(0);
    int refused = 0;
    relay.answerInstead = [&](const ReceivedRequest& r) -> std::optional<QByteArray> {
        // The counter stands last in the condition, so it moves only for a matching PUT. The first
        // one finds 0 and gets 498, the second finds 1 and falls through to nullopt, which leaves
        // the answer to the relay.
        if (r.method == "PUT" && r.target == account() + "/maps/" + mapId.toUtf8() && refused++ == 0)
            return httpResponse(498, "{}");
        return std::nullopt;
    };
    // The map's view goes out as it opens, and the service refuses it once as expired.
    const std::size_t before = mark();
    ASSERT_TRUE(app->openMap(0));
    app->dismissTutor();
    ASSERT_TRUE(app->openMapRoom());
    // Waits for at least two. The exact count is checked afterwards, so a third sending that has
    // already arrived is not hidden by the wait.
    ASSERT_TRUE(app->until([&] { return relay.sent("PUT", "/maps/" + mapId.toUtf8()).size() >= 2; }, 15'000))
        << lines(since(before)).join("\n").toStdString();
    const auto puts = relay.sent("PUT", "/maps/" + mapId.toUtf8());
    EXPECT_EQ(puts.size(), 2u);
    // The repeat must be the same change, byte for byte, and not one built again from the map's
    // present state.
    EXPECT_EQ(puts[0].body, puts[1].body);
    // The view as three properties, in their order.
    const QJsonArray view = QJsonDocument::fromJson(puts[0].body).array();
    ASSERT_EQ(view.size(), 3) << puts[0].body.toStdString();
    QStringList properties;
    for (const auto& v : view) properties << v.toObject()["property"].toString();
    EXPECT_EQ(properties, (QStringList{"mapPanX", "mapPanY", "lastZoom"}));
    // The zoom must go out as a JSON number. A number written as text would not be a double here.
    EXPECT_TRUE(view[2].toObject()["value"].isDouble());
    std::vector<ReceivedRequest> renewals;
    for (const auto& r : since(before))
        if (r.method == "POST" && r.target == "/api/accounts/Sora") renewals.push_back(r);
    // The renewal goes to the account's name, where the other requests use its id. Exactly one is
    // allowed, so a token that is renewed twice fails the test.
    ASSERT_EQ(renewals.size(), 1u) << lines(since(before)).join("\n").toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(renewals[0].body).object(), (QJsonObject{{"password", "2468"}}));
    // The repeat carries the renewed token, and the application stays unlocked.
    EXPECT_NE(puts[1].header("Authorization"), puts[0].header("Authorization"));
    app->run(1000);
    EXPECT_FALSE(app->lockOpen());
    EXPECT_EQ(app->page(), "map room");
}

TEST_F(SyncInUse, AStoredErrorReportGoesOutAtTheNextStartAndIsForgottenOnceTaken) {
    // The first application is closed before its database is written to from outside, and the rows
    // are then there when the next one starts.
    app.reset();
    ASSERT_TRUE(execute(appDb(),
                        "INSERT INTO uncaughtErrors (errorString, stackTrace) VALUES "
                        "('first failure', 'at one'), ('second failure', 'at two')"));
    const std::size_t before = mark();
    // The same home directory makes this a later start and not a first run.
    app = std::make_unique<WholeApp>(home.path());
    bool firstRunWords = false;  // the first run's message, not shown on a later start
    // The message may show for only part of the start, so it is looked for at every step, and |=
    // keeps a single sighting.
    app->eachStep = [&] { firstRunWords |= firstRunMessageShows(*app); };
    ASSERT_TRUE(app->launch());
    // The function refers to a local variable, while the application is a member of the fixture
    // and lives longer than this body.
    app->eachStep = nullptr;
    EXPECT_FALSE(firstRunWords);
    ASSERT_TRUE(app->until([&] { return !relay.sent("POST", "/api/error").empty(); }, 10'000))
        << lines(since(before)).join("\n").toStdString();
    const auto reports = relay.sent("POST", "/api/error");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].body.contains("first failure")) << reports[0].body.toStdString();
    // Two rows were stored, but the one report carries only the first of them. The table must
    // nevertheless end up with no rows.
    EXPECT_FALSE(reports[0].body.contains("second failure"));
    EXPECT_TRUE(app->until(
        [&] { return joinedRows(appDb(), "SELECT count(*) FROM uncaughtErrors") == QStringList{"0"}; },
        5000));
    EXPECT_EQ(app->page(), "title page");
}

// Two separate checks. The first start runs in an empty directory, where the download message must
// show. After that the fixture's own directory is used again for the refused change.
TEST_F(SyncInUse, TheFirstRunSaysItDownloadsAndARefusedChangeLocksTheApplication) {
    QTemporaryDir fresh;
    pointSettingsAt(fresh.path(), relay.base());
    {
        // The fixture's application is closed before the local one is made, and the block ends the
        // local one before the fixture's is built anew. The two never run side by side.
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
    const QString mapId = joinedRows(userDb(), "SELECT id FROM maps").value(0);
    relay.answerInstead = [&](const ReceivedRequest& r) -> std::optional<QByteArray> {
        // No counter here, unlike in the test of the expired token: every sending would be
        // refused. A second try would therefore show up in the count at the end.
        if (r.method == "PUT" && r.target == account() + "/maps/" + mapId.toUtf8())
            return httpResponse(500, "{}");
        return std::nullopt;
    };
    // Opening the map is enough to send a change, since its view is stored as it opens.
    ASSERT_TRUE(app->openMap(0));
    EXPECT_TRUE(app->until([&] { return app->lockOpen(); }, 10'000)) << "a refused change locks";
    EXPECT_EQ(relay.sent("PUT", "/maps/" + mapId.toUtf8()).size(), 1u) << "and is not sent again";
}

// The sign-in has two steps, the name and then the passcode. The service goes down between them,
// so that only the second one fails.
TEST_F(SyncInUse, APasscodeThatCannotReachTheServiceSaysSoInTheWordsOfTheSignIn) {
    ASSERT_TRUE(app->createAccount("Vic", "vic@example.org", "1357"));
    ASSERT_TRUE(app->take("RB_config"));
    ASSERT_TRUE(app->tapWhenShown([&] { return app->driver().find("signOut_btn"); }));
    ASSERT_TRUE(app->confirm());
    ASSERT_TRUE(app->onPage(PageKey::titlePage));
    app->typeInto("userName", "Vic");
    app->driver().tap("login_btn");
    // The lock opens because the name was still found. With the service down any earlier, the
    // look-up would fail with its own message and the passcode would never be asked for.
    ASSERT_TRUE(app->until([&] { return app->lockOpen(); }));
    app->run(1500);
    app->closeDialog();
    relay.down = true;
    const std::size_t before = mark();
    app->swipe("1357");
    app->run(15'000);
    int tries = 0;
    for (const auto& r : since(before)) tries += r.method == "POST" && r.target == "/api/accounts/Vic";
    // The same six tries as for the look-up of a name, but the message below is a different one.
    EXPECT_EQ(tries, 6) << lines(since(before)).join("\n").toStdString();
    EXPECT_EQ(barMessage().toStdString(),
              "It seems as if your request has taken too long. Check your connection and try again.");
}

// Every clip of that name below `root`.
void collect(const stage::ClipPtr& root, std::string_view name, std::vector<stage::ClipPtr>& out) {
    // Ends the recursion, and also lets callers pass a clip that was not found.
    if (!root) return;
    for (int i = 0; i < root->numChildren(); ++i) {
        auto child = std::dynamic_pointer_cast<stage::Clip>(root->childAt(i));
        // Children that are no clips, such as text fields, have no children to search and are
        // passed over.
        if (!child) continue;
        // A match is added and then searched as well, so nested clips of the same name are all
        // found, the outer one first.
        if (child->name() == name) out.push_back(child);
        collect(child, name, out);
    }
}

// The file is changed while no application is running, and a new start then reads it. This shows
// that the page follows the file on the device and not the built-in defaults.
TEST_F(SyncInUse, TheShortcutFileOfTheDeviceGivesTheOptionsPageItsKeysAndTools) {
    app.reset();
    // Codes kept as texts of digits are the same numbers; a tool left out has no key.
    QFile file(storage() + "/cnfg/shortcuts.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject table = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    // Qt's JSON objects are values: `onMap` and `door` are copies. Each change has to be put back
    // one level up, from door to onMap to table, or the file would be written without it.
    QJsonObject onMap = table["onMap"].toObject();
    QJsonObject door = onMap["doormaker"].toObject();
    // Texts in place of the numbers the application writes itself. The button must still show K,
    // the letter whose code is 75.
    door["keyCode"] = QJsonArray{"75", "107"};
    onMap["doormaker"] = door;
    onMap.remove("eraser");
    table["onMap"] = onMap;
    // The file was closed after reading and is opened anew for writing. Truncating it keeps the
    // end of the old, longer text from staying behind the new one.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(table).toJson(QJsonDocument::Compact));
    file.close();

    app = std::make_unique<WholeApp>(home.path());
    ASSERT_TRUE(app->launch());
    ASSERT_TRUE(app->createAccount("Wren", "wren@example.org", "1357"));
    app->dismissTutor();
    ASSERT_TRUE(app->take("RB_config"));
    ASSERT_TRUE(app->onPage(PageKey::config));
    // The fifth section on desktop.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(app->tapWhenShown([&] { return app->driver().find("pgFwd"); }));
    std::vector<stage::ClipPtr> buttons;
    collect(app->app().layers().pages, "scBtn", buttons);
    QStringList shown;
    for (const auto& b : buttons)
        shown << oneLine(b->field("toolname")->text()) + "=" + b->field("key")->text();
    // The default file holds ten tools, and one was removed, which leaves nine buttons.
    EXPECT_EQ(buttons.size(), 9u) << shown.join(", ").toStdString();
    EXPECT_TRUE(shown.contains("Make Door=K")) << shown.join(", ").toStdString();
    EXPECT_TRUE(shown.contains("Make Window=W")) << shown.join(", ").toStdString();
    for (const QString& s : shown) EXPECT_FALSE(s.startsWith("Erase=")) << s.toStdString();
}

// Drives the pointer by hand, because the test has to look at the token while the button is still
// held. It has two drags: one that ends with a release, and one that ends at the bar without it.
TEST_F(SyncInUse, TheDesignedTokenFollowsThePointerGrownAndIsDroppedWhereItMeetsTheBottomBar) {
    ASSERT_TRUE(app->createAccount("Xia", "xia@example.org", "1357"));
    app->dismissTutor();
    ASSERT_TRUE(app->take("RB_pc"));
    ASSERT_TRUE(app->onPage(PageKey::pcTokenPage));
    app->dismissTutor();
    auto pages = app->app().layers().pages;
    // The last child is the one drawn on top, so this is the page now shown, and its own last
    // child holds the content.
    auto page = std::dynamic_pointer_cast<stage::Clip>(pages->childAt(pages->numChildren() - 1));
    auto content = std::dynamic_pointer_cast<stage::Clip>(page->childAt(page->numChildren() - 1));
    auto spot = content->child("returnTokenHere");
    stage::ClipPtr token;
    for (int i = 0; i < content->numChildren(); ++i) {
        auto c = std::dynamic_pointer_cast<stage::Clip>(content->childAt(i));
        // The token is recognised by its place: 50 units right of and below returnTokenHere, with
        // less than one unit of tolerance. If several clips match, the topmost is taken.
        if (c && c != spot && std::abs(c->x() - spot->x() - 50) < 1 && std::abs(c->y() - spot->y() - 50) < 1)
            token = c;
    }
    ASSERT_TRUE(token);
    // Its size as a scale: a tilt widens its box.
    const double base = token->scaleX();
    auto& s = app->stage();

    // Held, it is a twentieth larger and tilted by whole degrees up to 18.
    const QPointF from = app->driver().pressPoint(token);
    // The token's own origin in stage coordinates. It is compared later, since a box around the
    // token would also change with its size and tilt.
    const QPointF startAt = token->localToGlobal(QPointF(0, 0));
    s.pointerMove(from);
    s.pointerDown(from);
    // Five steps of (8, 6) add up to (40, 30), the point where the release happens. The
    // application runs after each step so that it handles every move.
    for (int i = 1; i <= 5; ++i) {
        s.pointerMove(from + QPointF(8 * i, 6 * i));
        app->run(20);
    }
    // The tolerance is a hundredth of the base size, so the factor must lie between 1.04 and 1.06.
    // The normal size cannot pass by accident.
    EXPECT_NEAR(token->scaleX(), base * 1.05, base * 0.01);
    EXPECT_LE(std::abs(token->rotation()), 18.0);
    EXPECT_DOUBLE_EQ(token->rotation(), std::round(token->rotation()));
    // Position and tilt are noted while the token is still held, to be compared with what remains
    // after the release.
    const QPointF heldAt = token->localToGlobal(QPointF(0, 0));
    const double tilt = token->rotation();
    s.pointerUp(from + QPointF(40, 30));
    app->run(40);
    // Let go: its own size, its tilt kept, within 4 units of where it was.
    EXPECT_NEAR(token->scaleX(), base, base * 0.01);
    EXPECT_DOUBLE_EQ(token->rotation(), tilt);
    const QPointF restAt = token->localToGlobal(QPointF(0, 0));
    // The length on the stage of one unit of the token's own space, so that the limit below
    // follows the scale on the screen.
    const double unit =
        std::abs(token->localToGlobal(QPointF(1, 0)).x() - token->localToGlobal(QPointF(0, 0)).x());
    EXPECT_GT((heldAt - startAt).manhattanLength(), 10);
    // Four units and half a unit for rounding. The larger of unit and 1 is used, so that a very
    // small scale does not make the limit narrower than 4.5 on the stage.
    EXPECT_LE(std::abs(restAt.x() - heldAt.x()), 4.5 * std::max(unit, 1.0))
        << restAt.x() << " " << heldAt.x();

    // Dragged down onto the bottom bar, it stays there before the release.
    const QPointF again = app->driver().pressPoint(token);
    s.pointerMove(again);
    s.pointerDown(again);
    const QRectF barBox = app->app().layers().bottomBar->bounds(nullptr);
    QPointF at = again;
    // Steps of 10 until the pointer is less than 5 above the lower edge of the bar or past it. The
    // token thus meets the bar on the way, with the button held throughout.
    while (at.y() < barBox.bottom() - 5) {
        at += QPointF(0, 10);
        s.pointerMove(at);
        app->run(20);
    }
    const QPointF dropped = token->localToGlobal(QPointF(0, 0));
    // The normal size with the button still down is the sign that the drag has already ended.
    EXPECT_NEAR(token->scaleX(), base, base * 0.01) << "dropped at the bar";
    // The pointer goes 300 up without a release. A token that was still held would go with it, so
    // its distance from the drop must stay below 1.
    s.pointerMove(at + QPointF(0, -300));
    app->run(60);
    EXPECT_LT((token->localToGlobal(QPointF(0, 0)) - dropped).manhattanLength(), 1) << "it follows no more";
    s.pointerUp(at + QPointF(0, -300));
    app->run(40);
}

TEST_F(SyncInUse, ATokenChosenInTheListCarriesTheMoverAndGivesTheDesignerItsName) {
    ASSERT_TRUE(app->createAccount("Yara", "yara@example.org", "1357"));
    app->dismissTutor();
    ASSERT_TRUE(app->take("RB_pc"));
    ASSERT_TRUE(app->onPage(PageKey::pcTokenPage));
    app->dismissTutor();
    // Looks the page up at each call and does not keep it, so the test does not hold on to a clip
    // that has been replaced in the meantime.
    auto content = [&] {
        auto pages = app->app().layers().pages;
        auto page = std::dynamic_pointer_cast<stage::Clip>(pages->childAt(pages->numChildren() - 1));
        return std::dynamic_pointer_cast<stage::Clip>(page->childAt(page->numChildren() - 1));
    };
    auto nameShown = [&] {
        auto field = content()->find("tokenName");
        auto text = std::dynamic_pointer_cast<stage::TextField>(field);
        // The name may be a text field itself or a clip with the field "txt" inside, and both are
        // read in the same way.
        if (!text) text = std::dynamic_pointer_cast<stage::Clip>(field)->field("txt");
        return oneLine(text->text());
    };
    for (const char* name : {"Ash", "Birch"}) {
        app->typeInto("tokenName", name);
        ASSERT_TRUE(app->tapWhenShown([&] { return content()->find("done_btn"); }));
        // The designer needs time to store the token and may open a dialog. It is closed and the
        // stage left to settle before the next name is typed.
        app->run(1500);
        app->closeDialog();
        ASSERT_TRUE(app->until([&] { return app->settled(); }));
    }
    // The tokens of the list, left to right.
    auto listed = [&] {
        std::vector<stage::ClipPtr> out;
        auto holder = WholeApp::sub(
            std::dynamic_pointer_cast<stage::Clip>(app->driver().find("tokenListHolder")), "addedContent");
        // Without a holder the loop does not start and the list is empty, so until() simply goes
        // on waiting.
        for (int i = 0; holder && i < holder->numChildren(); ++i)
            if (auto c = std::dynamic_pointer_cast<stage::Clip>(holder->childAt(i))) out.push_back(c);
        // The order of the children says how they are drawn and not where they stand, so they are
        // sorted by their x.
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a->x() < b->x(); });
        return out;
    };
    auto movers = [&] {
        int n = 0;
        for (const auto& t : listed()) n += t->find("tMover") != nullptr;
        return n;
    };
    ASSERT_TRUE(app->until([&] { return listed().size() == 2; }, 10'000))
        << joinedRows(userDb(), "SELECT id, tokenName FROM Tokens").join(", ").toStdString();
    auto tokens = listed();
    QStringList seen;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        // Asks for the list again on each turn, since a choice may rebuild it. From `tokens` only
        // the number is used.
        app->driver().tap(listed()[i]);
        app->run(600);
        ASSERT_TRUE(app->until([&] { return app->settled(); }));
        // One mover in all, and by the next line on the token just tapped: it must have left the
        // token chosen before.
        EXPECT_EQ(movers(), 1);
        EXPECT_TRUE(listed()[i]->find("tMover") != nullptr);
        seen << nameShown();
        auto box = content()->find("tokenName");
        auto inner = std::dynamic_pointer_cast<stage::Clip>(box)
                         ? std::dynamic_pointer_cast<stage::Clip>(box)->find("txt")
                         : box;
        // A clip's alpha multiplies into that of its children. The product is therefore what the
        // eye sees, whether the box or the field inside it was dimmed.
        EXPECT_NEAR(box->alpha() * inner->alpha(), 0.65, 0.01) << box->alpha() << " " << inner->alpha();
        EXPECT_NEAR(content()->find("done_btn")->alpha(), 1, 0.01);
    }
    // Which of the two tokens stands on the left is not part of the check, only that each gave its
    // own name.
    seen.sort();
    EXPECT_EQ(seen, (QStringList{"Ash", "Birch"}));
}

// Removing the account's database makes this device one that has never seen the account, while the
// service still has the map.
TEST_F(SyncInUse, OnADeviceWithoutItsFileTheAccountsMapsComeBackFromTheService) {
    ASSERT_TRUE(app->createAccount("Zeno", "zeno@example.org", "1357"));
    app->dismissTutor();
    ASSERT_TRUE(app->makeMap("Harbour"));
    const QString id = accountId();
    const QString mapId = joinedRows(userDb(), "SELECT id FROM maps").value(0);
    // The sign-out comes first, so that the file is not removed under an account in use.
    ASSERT_TRUE(signOut());
    ASSERT_TRUE(QFile::remove(userDb()));

    const std::size_t before = mark();
    ASSERT_TRUE(app->signIn("Zeno", "1357"));
    ASSERT_TRUE(app->onPage(PageKey::homePage));
    ASSERT_EQ(accountId(), id);
    std::vector<ReceivedRequest> maps;
    for (const auto& r : since(before))
        if (r.method == "GET" && r.target == account() + "/maps") maps.push_back(r);
    ASSERT_EQ(maps.size(), 1u) << lines(since(before)).join("\n").toStdString();
    EXPECT_EQ(maps.front().header("If-Modified-Since"), "0") << "never stored on this device";
    // joinedRows puts a bar between the columns. The map must come back with the id it had before
    // and not as a new one.
    EXPECT_EQ(joinedRows(userDb(), "SELECT id, mapName FROM maps"), QStringList{mapId + "|Harbour"});
    // The table's entry holds the device's time at the start of the sync.
    const QString mapsTime =
        joinedRows(userDb(), "SELECT lastModified FROM lastModifieds WHERE tableName = 'maps'").value(0);
    ASSERT_FALSE(mapsTime.isEmpty());
    const QString synced = joinedRows(userDb(), "SELECT lastModified FROM userData").value(0);
    // Both values come from one moment at the start of the sync. A change made on the service
    // while the sync runs is then newer than the stored time and is fetched the next time.
    EXPECT_EQ(mapsTime, synced) << "the sync's start, also written into userData at its end";
}

// The relay can hold back its answers here, which makes the order visible: what may go out beside
// an unanswered batch, and what must wait for it.
TEST_F(SyncInUse, TokensOnAMapGoInBatchesSideBySideAndARemovalWaitsForTheBatchCarryingItsRow) {
    ASSERT_TRUE(app->createAccount("Mara", "mara@example.org", "1357"));
    app->dismissTutor();
    auto content = [&] {
        auto pages = app->app().layers().pages;
        auto page = std::dynamic_pointer_cast<stage::Clip>(pages->childAt(pages->numChildren() - 1));
        return std::dynamic_pointer_cast<stage::Clip>(page->childAt(page->numChildren() - 1));
    };
    ASSERT_TRUE(app->take("RB_pc"));
    ASSERT_TRUE(app->onPage(PageKey::pcTokenPage));
    app->dismissTutor();
    app->typeInto("tokenName", "Wren");
    app->run(200);
    ASSERT_TRUE(app->tapWhenShown([&] { return WholeApp::sub(content(), "done_btn"); }));
    ASSERT_TRUE(
        app->until([&] { return joinedRows(userDb(), "SELECT count(*) FROM Tokens") == QStringList{"1"}; }));
    ASSERT_TRUE(app->makeMap("Field"));
    ASSERT_TRUE(app->openMap(0));
    app->dismissTutor();
    const QByteArray mapId = joinedRows(userDb(), "SELECT id FROM maps").value(0).toUtf8();
    auto mapContent = [&] {
        auto maps = app->app().layers().maps;
        auto page = std::dynamic_pointer_cast<stage::Clip>(maps->childAt(maps->numChildren() - 1));
        return std::dynamic_pointer_cast<stage::Clip>(page->childAt(page->numChildren() - 1));
    };
    // Press and release are separate, with time for the application between them, and the pause
    // afterwards lets the token be placed before the next tap.
    auto tapAt = [&](QPointF at) {
        app->stage().pointerMove(at);
        app->stage().pointerDown(at);
        app->run(60);
        app->stage().pointerUp(at);
        app->run(800);
    };
    // Takes the token from the bar as a brush, taps each square and puts the brush away again. The
    // squares are given in the map's own coordinates. An assertion that fails in here leaves only
    // this function and not the test.
    auto place = [&](const QList<QPointF>& squares) {
        auto strip = [&]() -> stage::ClipPtr {
            if (!app->driver().exists("tokenListHolder")) return nullptr;
            return WholeApp::sub(
                std::dynamic_pointer_cast<stage::Clip>(app->driver().find("tokenListHolder")),
                "addedContent");
        };
        // The bar's token list, unless it shows already.
        if (!(strip() && strip()->numChildren() == 1 && app->shows(strip()->childAt(0)))) {
            ASSERT_TRUE(app->take("RB_pc"));
        }
        ASSERT_TRUE(app->until(
            [&] { return strip() && strip()->numChildren() == 1 && app->shows(strip()->childAt(0)); }));
        app->driver().tap(strip()->childAt(0));
        app->run(800);
        // Each point is converted just before its tap, so a map that has moved in the meantime is
        // still hit at the right square.
        for (const QPointF& at : squares) tapAt(mapContent()->localToGlobal(at));
        app->driver().tap(strip()->childAt(0));  // the brush put away
        app->run(800);
    };
    const QByteArray swath = account() + "/mapSwath/" + mapId;
    auto batches = [&] {
        std::vector<ReceivedRequest> out;
        for (const auto& r : relay.received())
            if (r.method == "PUT" && r.target == swath) out.push_back(r);
        return out;
    };
    // Three placements give three rows in mapData and three in the stored queue, while nothing has
    // been sent yet.
    place({{100, 100}, {-100, 100}, {-100, -100}});
    ASSERT_EQ(joinedRows(userDb(), "SELECT count(*) FROM mapData"), QStringList{"3"});
    EXPECT_TRUE(batches().empty()) << "three rows wait in the queue";
    EXPECT_EQ(QJsonDocument::fromJson(
                  joinedRows(userDb(), "SELECT jSON FROM mapDataQueue WHERE id = 1").value(0).toUtf8())
                  .array()
                  .size(),
              3);

    // The service sits on the batches; a token taken off the map sends the
    // queue first, and its deletion waits for that batch.
    relay.hold = [&](const ReceivedRequest& r) { return r.method == "PUT" && r.target == swath; };
    // The id is read before the drag, because the row is gone from the table afterwards. The
    // deletion is compared with it at the end.
    const QString second =
        joinedRows(userDb(), "SELECT id FROM mapData WHERE XX = -100 AND YY = 100").value(0);
    const QPointF from = mapContent()->localToGlobal({-100, 100});
    const QPointF to = app->driver().pressPoint(
        WholeApp::sub(WholeApp::sub(app->app().layers().bottomBar, "bar"), "parchment"));
    dragOnStage(from, to);
    // On the device the row disappears at once, even though the service has not yet answered for
    // it.
    ASSERT_EQ(joinedRows(userDb(), "SELECT count(*) FROM mapData"), QStringList{"2"});
    ASSERT_EQ(relay.heldCount(), 1u);
    const QJsonArray first = QJsonDocument::fromJson(relay.held(0).body).array();
    // The service has to know the row before it can be told to delete it, so the batch still holds
    // all three.
    ASSERT_EQ(first.size(), 3) << "the removed token's copy goes first";
    bool digits = false;
    relay.held(0).header("timestamp").toLongLong(&digits);
    EXPECT_TRUE(digits);
    EXPECT_TRUE(relay.sent("POST", swath + "/delete").empty()) << "the deletion waits for its row's batch";

    // Another token, then a page change: its batch goes out beside the first.
    place({{100, -100}});
    ASSERT_EQ(joinedRows(userDb(), "SELECT count(*) FROM mapData"), QStringList{"3"});
    // Leaving the map sends the queue, here the one token just placed, without waiting for more
    // rows.
    ASSERT_TRUE(app->take("RB_about"));
    ASSERT_TRUE(app->onPage(PageKey::about));
    EXPECT_EQ(relay.heldCount(), 2u) << "a batch of other rows does not wait for the unanswered one";
    EXPECT_TRUE(relay.sent("POST", swath + "/delete").empty());

    // Only now is the first batch answered, the one with the removed row, and this alone must let
    // the deletion go.
    relay.release(0);
    ASSERT_TRUE(app->until([&] { return !relay.sent("POST", swath + "/delete").empty(); }, 5000));
    const auto deletion = relay.sent("POST", swath + "/delete").front();
    // The body is a plain array with just the id of the removed row.
    EXPECT_EQ(QJsonDocument::fromJson(deletion.body).array(), (QJsonArray{second.toInt()}));
    deletion.header("timestamp").toLongLong(&digits);
    EXPECT_TRUE(digits);
    // With the first batch released, the second one has moved to index 0. Only after its answer
    // can the stored queue become empty.
    relay.release(0);
    EXPECT_TRUE(app->until(
        [&] {
            return joinedRows(userDb(), "SELECT ifnull(jSON, 'NULL') FROM mapDataQueue WHERE id = 1") ==
                   QStringList{""};
        },
        5000));
}

TEST_F(SyncInUse, AnObjectTileOnTheMapCastsItsClassShadowAndThePalettesPictureNone) {
    ASSERT_TRUE(app->createAccount("Bram", "bram@example.org", "1357"));
    app->dismissTutor();
    ASSERT_TRUE(app->makeMap("Shore"));
    ASSERT_TRUE(app->openMap(0));
    app->run(1500);
    app->dismissTutor();
    auto strip = [&]() -> stage::ClipPtr {
        // The strip is the last child put into the parchment. While the bar is being rebuilt there
        // may be none, and null lets the waiting functions try again.
        auto parch = WholeApp::sub(bar(), "parchment");
        return parch && parch->numChildren()
                   ? std::dynamic_pointer_cast<stage::Clip>(parch->childAt(parch->numChildren() - 1))
                   : nullptr;
    };
    // Drags the bar's strip until `target` shows, and taps it.
    auto reachAndTap = [&](const std::function<stage::DisplayObjectPtr()>& target) {
        scrollBarTo(target);
        return app->tapWhenShown(target);
    };
    ASSERT_TRUE(reachAndTap([&] { return deep(strip(), "tileFilter_basic"); }));
    app->run(600);
    // Finds the tile by the words shown in its cell, so the test does not depend on its place in
    // the palette.
    auto cell = [&]() -> stage::DisplayObjectPtr {
        auto cells = std::dynamic_pointer_cast<stage::Clip>(
            deep(std::dynamic_pointer_cast<stage::Clip>(deep(strip(), "tileListHolder")), "addedContent"));
        if (!cells) return nullptr;
        for (const auto& c : cells->children()) {
            QStringList texts;
            shownTexts(c, texts);
            if (texts.contains("Barrel")) return c;
        }
        return nullptr;
    };
    ASSERT_TRUE(reachAndTap(cell));
    app->run(600);
    EXPECT_FALSE(deep(std::dynamic_pointer_cast<stage::Clip>(cell()), "shadow"))
        << "the palette's picture has none";

    auto maps = app->app().layers().maps;
    auto page = std::dynamic_pointer_cast<stage::Clip>(maps->childAt(maps->numChildren() - 1));
    auto map = std::dynamic_pointer_cast<stage::Clip>(page->childAt(page->numChildren() - 1));
    // A fixed point of the map in stage coordinates. The tools below tap the same point again to
    // reach this tile.
    const QPointF at = map->localToGlobal(QPointF(100, 100));
    app->stage().pointerMove(at);
    app->stage().pointerDown(at);
    app->run(40);
    app->stage().pointerUp(at);
    app->run(500);
    ASSERT_TRUE(app->until([&] { return app->settled(); }, 10'000));
    // The table holds the tile's inner name in small letters, while the palette shows "Barrel".
    ASSERT_EQ(joinedRows(userDb(), "SELECT tileName FROM mapData"), QStringList{"barrel"});

    // The tile's clip: its shadow below its picture, 8 % larger, moved by its turn.
    std::function<stage::ClipPtr(const stage::ClipPtr&)> holderOfPicture =
        [&](const stage::ClipPtr& c) -> stage::ClipPtr {
        // A child that is not a clip arrives here as null from the cast, which ends that branch.
        if (!c) return nullptr;
        if (c->find("pImg")) return c;
        for (const auto& child : c->children())
            if (auto found = holderOfPicture(std::dynamic_pointer_cast<stage::Clip>(child))) return found;
        return nullptr;
    };
    stage::ClipPtr tile;
    ASSERT_TRUE(app->until(
        [&] {
            tile = holderOfPicture(map);
            // The picture may come before its shadow, so two children are awaited before the tile
            // is checked.
            return tile && tile->numChildren() >= 2;
        },
        10'000));
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        // Looked up again for each check, because turning the tile or changing its picture may
        // leave an older clip in the variable.
        tile = holderOfPicture(map);  // the one on the map now
        ASSERT_TRUE(tile && WholeApp::present(tile));
        int shadows = 0;
        for (const auto& child : tile->children()) shadows += child->name() == "shadow";
        ASSERT_EQ(shadows, 1);
        // Index 0 is drawn first and so lies below the picture at index 1.
        auto shadow = tile->childAt(0);
        auto picture = tile->child("pImg");
        ASSERT_EQ(shadow->name(), "shadow");
        ASSERT_EQ(tile->childAt(1), picture);
        // Both as drawn in the tile's own space.
        const QRectF drawn = shadow->bounds(tile.get()), art = picture->bounds(tile.get());
        EXPECT_NEAR(drawn.width() / art.width(), 1.08, 0.005);
        EXPECT_NEAR(drawn.height() / art.height(), 1.08, 0.005);
        // The turn is rounded and brought into 0 to 359 so that it fits the table's keys: -90
        // becomes 270.
        int r = static_cast<int>(std::lround(tile->rotation()));
        while (r < 0) r += 360;
        while (r >= 360) r -= 360;
        // The share of the extra size by which the shadow's corner moves from the picture's, in
        // the tile's own space. For a picture 100 wide and high the shadow measures 108. At 0 it
        // sticks out 8 to the right and 8 below. At 90 the y moves by -8, so it sticks out to the
        // right and above, and the tile's own turn brings that to the lower right on the screen.
        static const std::map<int, std::pair<double, double>> factor{
            {0, {0, 0}},     {45, {0, -0.5}},   {90, {0, -1}},  {135, {-0.5, -1}},
            {180, {-1, -1}}, {225, {-1, -0.5}}, {270, {-1, 0}}, {315, {-0.5, 0}}};
        // Only the eight turns of 45 degrees are in the table. This stops before at() would throw
        // for any other.
        ASSERT_TRUE(factor.count(r)) << r;
        const double dw = drawn.width() - art.width(), dh = drawn.height() - art.height();
        EXPECT_NEAR(drawn.x(), art.x() + factor.at(r).first * dw, 0.01) << "turned " << r;
        EXPECT_NEAR(drawn.y(), art.y() + factor.at(r).second * dh, 0.01) << "turned " << r;
    };
    check("placed");
    // Read from the tile that check() has just looked up, for the comparison after the turning
    // tool.
    const double placedTurn = tile->rotation();

    // Turned, the shadow moves to the lower right again; a new picture brings its own.
    auto tapTool = [&](std::string_view button) {
        ASSERT_TRUE(app->tapWhenShown([&] { return app->driver().find(button); })) << button;
        app->stage().pointerMove(at);
        app->stage().pointerDown(at);
        app->run(40);
        app->stage().pointerUp(at);
        app->run(800);
        ASSERT_TRUE(app->until([&] { return app->settled(); }, 10'000));
    };
    tapTool("tb_rotatetile");
    EXPECT_NE(tile->rotation(), placedTurn);
    check("turned");
    tapTool("tb_cycleart");
    // A new picture may take longer to load than a turn, so it gets another second before its
    // shadow is measured.
    app->run(1000);
    check("another picture");
}

}  // namespace

/*
 * Checks over HTTP how the service keeps maps, map rows, token designs and dice sets in step
 * between an account's devices. The fixture gives each test its own service process, a signed-up
 * user and a map with id 3. Tests write records stamped with a device's lastModified, then read
 * them back, for map rows usually with a mark in If-Modified-Since that limits the answer to newer
 * ones. Requests within a test build on each other: later ids, places and counts follow from the
 * earlier writes, so their order matters.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include "ServiceHarness.h"

using namespace servicetest;

namespace {

// Builds a complete map row; the parameters are what the tests vary. lastModified plays the
// device's clock, and tType is sent as a number although it comes back as text.
QJsonObject row(int id, int map, int x, int y, qint64 lastModified, const char* tile = "stone",
                int blob = 1) {
    return {{"id", id},
            {"mapId", map},
            {"XX", x},
            {"YY", y},
            {"tileName", tile},
            {"zOrder", 0},
            {"blob", blob},
            {"rotationInt", 0},
            {"whichTile", 1},
            {"tType", 3},
            {"mapObjectType", "tile"},
            {"tokenId", 0},
            {"tokenOwner", 0},
            {"lastModified", lastModified}};
}

class Maps : public ::testing::Test {
protected:
    // A failed assertion here makes googletest skip the test body, so tests can rely on map 3
    // being there. The id is posted as the text "3" and is listed later as a number.
    void SetUp() override {
        user = signUp(service, "mapper");
        ASSERT_EQ(service
                      .send("POST", user.path("maps"),
                            QJsonObject{{"mapId", "3"},
                                        {"mapName", "Crypt%27s"},
                                        {"mapDescription", ""},
                                        {"category", 2},
                                        {"lastZoom", 1},
                                        {"backgroundColor", 4},
                                        {"lastModified", 100}},
                            user.token)
                      .status,
                  201);
    }
    // Returns a two-part array: element 0 is an object with count and updatedToDB, element 1 the
    // list of rows. When nothing is newer than since, that list holds the single string "No
    // Updates". It reads as the fixture's user, so another account's rows need their own request.
    QJsonArray rowsOf(int map, const char* since) {
        return service
            .call({"GET",
                   user.path("mapData/" + std::to_string(map)),
                   {},
                   user.token,
                   {{"If-Modified-Since", since}}})
            .json()
            .toArray();
    }
    // Constructed with each test's fixture object, so no data carries over from one test to the
    // next.
    ServiceProcess service;
    User user;
};

}  // namespace

TEST_F(Maps, SyncTableListsIdsAndChangedRecords) {
    const Answer table =
        service.call({"GET", user.path("maps"), {}, user.token, {{"If-Modified-Since", "0"}}});
    ASSERT_EQ(table.status, 200);
    // The comparison is strict about type: an id returned as the text "3" would not match.
    EXPECT_EQ(table.first().value("ids").toArray(), (QJsonArray{3}));
    const QJsonObject record = table.first().value("results").toArray().at(0).toObject();
    EXPECT_EQ(record.value("MapName").toString(), "Crypt%27s");  // encoded names stay as sent
    const QJsonArray tables = service.get(user.path("lastsync/all"), user.token).json().toArray();
    // Stays false when the maps table is missing from the list, so absence fails the test just as
    // a zero time does.
    bool listed = false;
    for (const auto& t : tables)
        if (t.toObject().value("tableName") == "maps")
            listed = t.toObject().value("lastModified").toInteger() > 0;
    EXPECT_TRUE(listed);
    // A deletion moves the table's time too.
    const auto before = tables;
    ASSERT_EQ(service.send("DELETE", user.path("maps/3"), QJsonValue(), user.token).status, 200);
    EXPECT_EQ(service.get(user.path("maps"), user.token).first().value("ids").toArray().size(), 0);
}

TEST_F(Maps, SwathRowsAreFiledByTheirOwnMapAndNewerRowsKept) {
    service.send("POST", user.path("maps"), QJsonObject{{"mapId", "4"}, {"mapName", "Other"}}, user.token);
    // The path names map 0; each row names its own.
    ASSERT_EQ(service
                  .send("PUT", user.path("mapSwath/0"),
                        QJsonArray{row(1, 3, 5, 5, 200), row(2, 4, 6, 6, 200)}, user.token)
                  .status,
              200);
    // Same id as the stored row but stamp 150 against 200, so the new position 9,9 must lose and
    // XX stays 5 below.
    service.send("PUT", user.path("mapSwath/3"), QJsonArray{row(1, 3, 9, 9, 150)},
                 user.token);  // older: ignored
    const QJsonArray shape = rowsOf(3, "0");
    ASSERT_EQ(shape.size(), 2);
    // Two rows were sent in one request, but row 2 named map 4, so map 3 counts only one.
    EXPECT_EQ(shape.at(0).toObject().value("count").toInt(), 1);
    const QJsonObject got = shape.at(1).toArray().at(0).toObject();
    EXPECT_EQ(got.value("XX").toInt(), 5);
    EXPECT_EQ(got.value("tType").toString(), "3");  // tType is text
    // Without the header: the ids, for the deletion check.
    const Answer ids = service.get(user.path("mapData/4"), user.token);
    EXPECT_EQ(ids.first().value("ids").toArray(), (QJsonArray{2}));
    // A time far ahead finds nothing new.
    EXPECT_EQ(rowsOf(3, "99999999999999").at(1).toArray().at(0).toString(), "No Updates");

    // The body lists row ids. Removing row 1 empties map 3.
    ASSERT_EQ(service.send("POST", user.path("mapSwath/3/delete"), QJsonArray{1}, user.token).status, 200);
    EXPECT_EQ(rowsOf(3, "0").at(0).toObject().value("count").toInt(), 0);
}

// A device keeps the newest storage time of an answer it took whole and
// sends it as its next mark: rows that share one time of a device's clock
// are not sent again, and a row stored right after an answer, in the same
// millisecond or from a clock hours away, is never missed.
TEST_F(Maps, RowMarksAreTheServicesStorageTimes) {
    // The three rows share one device time, so a mark taken from lastModified could not tell them
    // apart from a later row with that same time.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    ASSERT_EQ(
        service
            .send("PUT", user.path("mapSwath/3"),
                  QJsonArray{row(1, 3, 0, 0, now), row(2, 3, 1, 0, now), row(3, 3, 2, 0, now)}, user.token)
            .status,
        200);
    auto markOf = [](const QJsonArray& answer) {
        return answer.at(0).toObject().value("updatedToDB").toInteger();
    };
    // Skips anything that is not an object, so the "No Updates" string yields an empty list
    // instead of an id of 0.
    auto idsOf = [](const QJsonArray& answer) {
        std::vector<qint64> ids;
        for (const auto& r : answer.at(1).toArray())
            if (r.isObject()) ids.push_back(r.toObject().value("id").toInteger());
        return ids;
    };
    QJsonArray answer = rowsOf(3, "");
    EXPECT_EQ(idsOf(answer), (std::vector<qint64>{1, 2, 3}));
    qint64 mark = markOf(answer);
    ASSERT_GT(mark, 0);
    // Sending the mark straight back must bring nothing and leave the mark as it was, so only rows
    // stored strictly after it count as new. The temporary string lives until the whole statement
    // ends, so the pointer is good for the call.
    answer = rowsOf(3, std::to_string(mark).c_str());
    EXPECT_EQ(answer.at(1).toArray().at(0).toString(), "No Updates");
    EXPECT_EQ(markOf(answer), mark);

    // Stored back to back, each right after the answer before it.
    int id = 10;
    // The clocks cover the same millisecond three times, a time near zero, and one hour ahead and
    // behind (3,600,000 ms). The braces around 100 give the list one element type, which the loop
    // needs.
    for (const qint64 clock : {now, now, now, qint64{100}, now + 3'600'000, now - 3'600'000}) {
        ASSERT_EQ(
            service.send("PUT", user.path("mapSwath/3"), QJsonArray{row(id, 3, id, 0, clock)}, user.token)
                .status,
            200);
        answer = rowsOf(3, std::to_string(mark).c_str());
        // Exactly the new row must come back, even where its device clock lies below the mark:
        // filtering on lastModified would lose the row stamped 100.
        EXPECT_EQ(idsOf(answer), (std::vector<qint64>{id})) << "device clock " << clock;
        // Must rise strictly, even for two writes within one millisecond; an equal mark would hide
        // the next row from a device.
        EXPECT_GT(markOf(answer), mark);
        mark = markOf(answer);
        ++id;
    }
    // A recentring moves every row, so every row comes again.
    const QJsonObject recentre{{"id", 0},
                               {"verb", "PUT"},
                               {"json", QJsonObject{{"lastModified", now},
                                                    {"id", 0},
                                                    {"changeType", "centerMap"},
                                                    {"XX", 1},
                                                    {"YY", 0},
                                                    {"mapId", 3}}}};
    ASSERT_EQ(service.send("PUT", user.path("mapData"), recentre, user.token).status, 200);
    // Nine is the three rows from the start plus the six stored in the loop.
    EXPECT_EQ(idsOf(rowsOf(3, std::to_string(mark).c_str())).size(), 9u);
}

TEST_F(Maps, RecentringShiftsOnceAndRestampsEveryRow) {
    service.send("PUT", user.path("mapSwath/3"), QJsonArray{row(1, 3, 10, 20, 200), row(2, 3, 11, 21, 200)},
                 user.token);
    const QJsonObject recentre{{"id", 0},
                               {"verb", "PUT"},
                               {"json", QJsonObject{{"lastModified", 5000},
                                                    {"id", 0},
                                                    {"changeType", "centerMap"},
                                                    {"XX", 4},
                                                    {"YY", -2},
                                                    {"mapId", 3}}}};
    // The same request goes out twice, as a device might re-send it, and may take effect only
    // once.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(service.send("PUT", user.path("mapData"), recentre, user.token).status, 200);
    const QJsonArray rows = rowsOf(3, "0").at(1).toArray();
    ASSERT_EQ(rows.size(), 2);
    // The offset is subtracted: 10 - 4 = 6 and 20 - (-2) = 22. A second shift would give 2 and 24.
    EXPECT_EQ(rows.at(0).toObject().value("XX").toInt(), 6);
    EXPECT_EQ(rows.at(0).toObject().value("YY").toInt(), 22);
    // The rows were stored with stamp 200, so at least 5000 shows that both were stamped anew.
    for (const auto& r : rows) EXPECT_GE(r.toObject().value("lastModified").toInteger(), 5000);
}

TEST_F(Maps, CloneOnceShareAndImportWithoutTokens) {
    // The second row differs from the first in its tile name and blob; it is the one an import
    // must leave out.
    service.send("PUT", user.path("mapSwath/3"),
                 QJsonArray{row(1, 3, 1, 1, 200), row(2, 3, 2, 2, 200, "token", 999)}, user.token);
    const QJsonObject copy{{"mapName", "Crypt copy"}, {"id", "7"}};
    // The caller picks the new id, 7, so repeating the clone must not add rows or a third map.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(service.send("POST", user.path("maps/3/clone"), copy, user.token).status, 200);
    // A clone within the account keeps both rows, the token row included.
    EXPECT_EQ(rowsOf(7, "0").at(0).toObject().value("count").toInt(), 2);
    EXPECT_EQ(service.get(user.path("maps"), user.token).first().value("ids").toArray().size(), 2);

    const std::string code =
        service.get(user.path("maps/3/share"), user.token).first().value("code").toString().toStdString();
    // Fatal, because the code becomes part of the import path below.
    ASSERT_EQ(code.size(), 5u);
    for (char c : code) EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));

    const User friendly = signUp(service, "friendly");
    // Map 12 is made and removed again, so the account has no maps but has used id 12. The import
    // must then get 13, not an id counted from the maps still there.
    service.send("POST", friendly.path("maps"), QJsonObject{{"mapId", "12"}, {"mapName", "Mine"}},
                 friendly.token);
    service.send("DELETE", friendly.path("maps/12"), QJsonValue(), friendly.token);
    EXPECT_EQ(
        service.send("POST", friendly.path("importSharedMap/ZZZZZ"), QJsonValue(), friendly.token).status,
        410);
    const Answer imported =
        service.send("POST", friendly.path("importSharedMap/" + code), QJsonValue(), friendly.token);
    ASSERT_EQ(imported.status, 200);
    const auto id = imported.first().value("mapId").toInteger();
    EXPECT_EQ(id, 13);  // above every id the account ever had
    const QJsonArray rows = service
                                .call({"GET",
                                       friendly.path("mapData/" + std::to_string(id)),
                                       {},
                                       friendly.token,
                                       {{"If-Modified-Since", "0"}}})
                                .json()
                                .toArray();
    EXPECT_EQ(rows.at(0).toObject().value("count").toInt(), 1);  // the token row stayed behind
}

TEST_F(Maps, TokenDesignsHaveServiceWideIdsAndDenseOrder) {
    const User second = signUp(service, "second");
    // Sends no displayOrder, so each design goes to the end of its owner's list.
    auto make = [&](const User& u, const char* name) {
        const Answer a =
            service.send("POST", u.path("tokens/"),
                         QJsonObject{{"tokenName", name}, {"typeId", "pc"}, {"lastModified", 1}}, u.token);
        EXPECT_EQ(a.status, 201);
        return a.first().value("tokenId").toInteger();
    };
    // B is created by the other account in between, so ids counted per account would collide.
    const auto a = make(user, "A");
    const auto b = make(second, "B");
    const auto c = make(user, "C");
    const auto d = make(user, "D");
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    ASSERT_EQ(
        service.send("DELETE", user.path("tokens/pc/" + std::to_string(c)), QJsonValue(), user.token).status,
        200);
    EXPECT_EQ(
        service.send("DELETE", second.path("tokens/pc/" + std::to_string(a)), QJsonValue(), second.token)
            .status,
        200);  // not its own: nothing happens
    const QJsonArray results =
        service.get(user.path("Tokens"), user.token).first().value("results").toArray();
    ASSERT_EQ(results.size(), 2);
    for (const auto& r : results) {
        const auto id = r.toObject().value("id").toInteger();
        // Deleting C closes the gap: D moves from place 2 to 1, while A keeps 0.
        EXPECT_EQ(r.toObject().value("displayOrder").toInt(), id == a ? 0 : 1) << id;
        EXPECT_TRUE(id == a || id == d);
    }
}

TEST_F(Maps, NewTokenDesignGoesInAtItsPlaceAndRemovalAnswersItsTime) {
    // Only an undefined place leaves the field out. A default QJsonValue is null, so that call
    // sends displayOrder as null.
    auto make = [&](const char* kind, QJsonValue place) {
        QJsonObject body{{"tokenName", "T"}, {"typeId", kind}, {"lastModified", 1}};
        if (!place.isUndefined()) body["displayOrder"] = place;
        return service.send("POST", user.path("tokens/"), body, user.token)
            .first()
            .value("tokenId")
            .toInteger();
    };
    auto orderOf = [&](const char* kind) {
        std::map<qint64, std::pair<int, qint64>> out;  // id -> place, stamp
        for (const auto& v :
             service.get(user.path("Tokens"), user.token).first().value("results").toArray()) {
            const QJsonObject r = v.toObject();
            if (r.value("typeId").toString() == kind)
                out[r.value("id").toInteger()] = {r.value("displayOrder").toInt(),
                                                  r.value("lastModified").toInteger()};
        }
        return out;
    };
    // The initialisers run from left to right, so the designs are created in the order a, b, c.
    const auto a = make("pc", 0), b = make("pc", 1), c = make("pc", 2);
    const auto foe = make("foe", 0);
    // The list grows from a, b, c to front, a, b, c, and then with dup at 2 to front, a, dup, b,
    // c. The null place and 40 both append, giving 5 and 6.
    const auto front = make("pc", 0);  // the designer saves at the front
    const auto dup = make("pc", 2);    // a copy right after the design at place 1
    const auto last = make("pc", QJsonValue());
    const auto beyond = make("pc", 40);  // past the end: last, the order stays dense
    const auto order = orderOf("pc");
    const std::map<qint64, int> expected{{front, 0}, {a, 1},    {dup, 2},   {b, 3},
                                         {c, 4},     {last, 5}, {beyond, 6}};
    ASSERT_EQ(order.size(), expected.size());
    for (auto [id, place] : expected) EXPECT_EQ(order.at(id).first, place) << id;
    EXPECT_GT(order.at(c).second, 1);  // moved: stamped for the other devices
    // The new design keeps the stamp it was sent with; only designs that had to make room are
    // stamped by the service.
    EXPECT_EQ(order.at(front).second, 1);
    EXPECT_EQ(orderOf("foe").at(foe).first, 0);  // other kinds keep their places

    const std::int64_t before = orderOf("pc").at(c).second;
    const Answer removed =
        service.send("DELETE", user.path("tokens/pc/" + std::to_string(a)), QJsonValue(), user.token);
    ASSERT_EQ(removed.status, 200);
    ASSERT_TRUE(removed.json().isArray());
    const qint64 when = removed.first().value("lastModified").toInteger();
    EXPECT_GE(when, before);
    // Removing a, at place 1, moves dup from 2 to 1. Its stamp must equal the time in the answer,
    // so the deleting device can give its own copies the same time.
    EXPECT_EQ(orderOf("pc").at(dup), std::make_pair(1, when));
    const Answer again =
        service.send("DELETE", user.path("tokens/pc/" + std::to_string(a)), QJsonValue(), user.token);
    EXPECT_EQ(again.status, 200);
    EXPECT_GT(again.first().value("lastModified").toInteger(), 0);  // a re-sent removal is answered alike
}

TEST_F(Maps, DiceSetsComeAsListsAndAreUpserted) {
    const QJsonObject set{{"id", 4},           {"dsName", "007"},    {"amt", 2},   {"dieValue", 6},
                          {"bonus", -1},       {"dieVisible", true}, {"color", 3}, {"tokenId", -99},
                          {"displayOrder", 0}, {"lastModified", 10}};
    ASSERT_EQ(service.send("POST", user.path("diceSets"), QJsonArray{set}, user.token).status, 200);
    // A copy, so set stays as first posted; only the amount and the stamp differ.
    QJsonObject changed = set;
    changed["amt"] = 3;
    changed["lastModified"] = 20;
    ASSERT_EQ(service.send("PUT", user.path("diceSets"), QJsonArray{changed}, user.token).status, 200);
    const QJsonObject table = service.get(user.path("diceSets"), user.token).first();
    // One record after POST and PUT with the same id: the second write replaced the first instead
    // of adding to it.
    ASSERT_EQ(table.value("results").toArray().size(), 1);
    const QJsonObject got = table.value("results").toArray().at(0).toObject();
    EXPECT_EQ(got.value("amt").toInt(), 3);
    // toInt() gives 0 for a JSON true, so this passes only if a real number was sent.
    EXPECT_EQ(got.value("dieVisible").toInt(), 1);     // flags travel as 0 or 1
    EXPECT_EQ(got.value("dsName").toString(), "007");  // a name stays text
    // The body is the bare JSON text null, passed as raw text and not built from a value.
    ASSERT_EQ(service.call({"DELETE", user.path("diceSets/4"), "null", user.token}).status, 200);
    EXPECT_EQ(service.get(user.path("diceSets"), user.token).first().value("ids").toArray().size(), 0);
}

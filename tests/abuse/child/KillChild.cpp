// The application that the kill test kills: it signs in, opens the map and,
// as the environment says, paints and erases until it is killed, only
// looks, or waits until everything has reached the service and names what
// the device and the service hold. It tells the test on its standard output
// what it begins and what the map then shows.

#include "../KillRows.h"

#include "core/play/PlayParts.h"
#include "core/services/Services.h"
#include "maps/page/MapPage.h"
#include "maps/view/MapView.h"
#include "net/OutgoingQueue.h"
#include "net/RestClient.h"
#include "storage/Database.h"
#include "support/WholeApp.h"
#include "tiles/edit/TileEditing.h"
#include "tiles/rules/MapGeometry.h"
#include "tiles/rules/TileCodes.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

#include <iostream>
#include <random>

namespace {

using namespace vellane;
using killtest::Change;
using killtest::RowSet;
using killtest::rowsLine;
using vellane::testing::WholeApp;

const QString kName = "Keeper";
const QString kCode = "1584";

// A square as the pointer finds it on the stage, and as the map names it.
struct Square {
    QPointF stage;
    tiles::MapPoint map;
};

class Child {
public:
    explicit Child(const QString& home) : home_(home), app_(home) {}

    void say(const QString& line) { std::cout << line.toStdString() << std::endl; }

    bool enter(bool first) {
        if (!app_.launch()) return false;
        if (first) return app_.createAccount(kName, "keeper@example.org", kCode) && app_.makeMap("Vault");
        return app_.signIn(kName, kCode);
    }
    bool open() {
        if (!app_.openMap(0)) return false;
        app_.run(1000);
        while (app_.dismissTutor()) {
        }
        return true;
    }

    // Paints, erases and lays swaths until it is killed; each change is
    // announced before it starts, and again with the rows it left.
    void edit(std::uint32_t seed, bool lookOnly) {
        std::mt19937 random(seed);
        auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
        auto& tiles = *app_.app().play().tiles;
        const auto at = squares();
        if (at.size() < 4) return say("FAILED no squares");
        say("READY " + rowsLine(localRows()));
        while (lookOnly) app_.run(100);
        for (int step = 0;; ++step) {
            const int roll = pick(10);
            const Square& square = at[pick(int(at.size()))];
            Change change{.x = square.map.x, .y = square.map.y};
            if (roll < 5) {
                change.kind = Change::Kind::Put;
                tiles.setBrush("barrel", tiles::TileKind::Object, 3);
            } else if (roll < 8) {
                change.kind = Change::Kind::Erase;
                tiles.setBrush("eraser", tiles::TileKind::Object);
            } else {
                change.kind = roll == 8 ? Change::Kind::Swath : Change::Kind::SwathErase;
                tiles.setBrush(roll == 8 ? "cracked-square" : "eraser", tiles::TileKind::Area, 3);
            }
            if (roll < 8) {
                say(QString("BEGIN %1 %2").arg(step).arg(change.line()));
                tap(square.stage);
            } else {
                const Square& to = at[pick(int(at.size()))];
                change.x2 = to.map.x;
                change.y2 = to.map.y;
                say(QString("BEGIN %1 %2").arg(step).arg(change.line()));
                swath(square.stage, to.stage);
            }
            say(QString("SHOWN %1 %2").arg(step).arg(rowsLine(localRows())));
        }
    }

    // Waits until nothing of the map waits to go out, and names what the
    // device and the service then hold.
    void settleAndReport() {
        auto& queue = *app_.app().play().queue;
        auto& db = app_.app().services().database;
        auto stored = [&] {
            const auto rows = db.callDB(storage::Db::User, "mapDataQueue", "jSON", {"WHERE id = ?", {1}});
            return !rows.empty() && !rows.front()["jSON"].toText().isEmpty();
        };
        auto drained = [&] { return queue.queued() + queue.inFlight() == 0 && !stored(); };
        if (!app_.until(drained, 60'000)) {
            queue.checkDataQueues();
            if (!app_.until(drained, 60'000)) return say("FAILED the queue never drained");
        }
        say("LOCAL " + rowsLine(localRows()));
        bool answered = false;
        auto& rest = *app_.app().services().rest;
        rest.restAPI({.page = net::RestPath("accounts") / userId() / "mapData" / QString::number(mapId()),
                      .success =
                          [&](const net::RestReply& reply) {
                              if (reply.status >= 400)
                                  std::cerr << "the service answered " << reply.status << std::endl;
                              say("SERVICE " + rowsLine(serviceRows(reply)));
                              answered = true;
                          },
                      .conditional = {{"If-Modified-Since", std::int64_t{0}}},
                      .tag = "killTest"});
        if (!app_.until([&] { return answered; })) say("FAILED the service never answered");
    }

private:
    // The one account of the folder, by the name of its database.
    QString userId() const {
        const QStringList files = QDir(home_ + "/vellane/db").entryList({"*.db"}, QDir::Files);
        for (const QString& file : files)
            if (file != "0.db") return file.section('.', 0, 0);
        return {};
    }
    qint64 mapId() { return app_.app().playState().open.mapId(); }

    RowSet localRows() {
        RowSet rows;
        for (const auto& r : app_.app().services().database.callDB(
                 storage::Db::User, "mapData", "id, tileName, XX, YY",
                 {"WHERE mapId = ? AND tileName IN ('barrel', 'cracked-square')",
                  {static_cast<long long>(mapId())}}))
            rows[r["id"].toInt()] =
                killtest::rowAt(r["tileName"].toText(), int(r["XX"].toInt()), int(r["YY"].toInt()));
        return rows;
    }
    static RowSet serviceRows(const net::RestReply& reply) {
        RowSet rows;
        const auto answer = net::parseJSON(reply);
        if (answer.size() < 2) return rows;
        for (const auto& v : answer[1].toArray()) {
            const QJsonObject o = v.toObject();
            const QString name = o.value("tileName").toString();
            if (name == "barrel" || name == "cracked-square")
                rows[o.value("id").toInteger()] =
                    killtest::rowAt(name, int(o.value("XX").toInteger()), int(o.value("YY").toInteger()));
        }
        return rows;
    }

    // The squares of the built view that lie well inside the window.
    std::vector<Square> squares() {
        std::vector<Square> out;
        auto* view = app_.app().play().mapPage->view();
        const QSizeF size = app_.stage().size();
        for (int x = -600; x <= 600; x += 50)
            for (int y = -600; y <= 600; y += 50)
                if (auto square = view->parchmentAt({x, y})) {
                    const QPointF at = square->bounds(nullptr).center();
                    if (at.x() > 80 && at.x() < size.width() - 160 && at.y() > 200 &&
                        at.y() < size.height() - 300) {
                        // Where a press there lands, as the map's own editing finds it.
                        const QPointF local = view->content()->globalToLocal(at);
                        out.push_back({at, tiles::nearestSquareCentre(local.x(), local.y())});
                    }
                }
        return out;
    }

    void tap(QPointF at) {
        app_.stage().pointerMove(at);
        app_.stage().pointerDown(at);
        app_.run(30);
        app_.stage().pointerUp(at);
        app_.run(60);
    }
    // A press held still until a swath starts, dragged over a few squares.
    void swath(QPointF from, QPointF to) {
        app_.stage().pointerMove(from);
        app_.stage().pointerDown(from);
        app_.run(1500);
        for (int i = 1; i <= 10; ++i) {
            app_.stage().pointerMove(from + (to - from) * (i / 10.0));
            app_.run(40);
        }
        app_.stage().pointerUp(to);
        app_.run(200);
        app_.until([&] { return app_.settled(); });
    }

    QString home_;
    WholeApp app_;
};

}  // namespace

// VELLANE_KILL_HOME names the storage folder, VELLANE_KILL_MODE what to do
// ("first", "edit", "look" or "verify"), VELLANE_KILL_SEED the edits.
int main() {
    const QString home = qEnvironmentVariable("VELLANE_KILL_HOME");
    if (home.isEmpty()) {
        std::cerr << "vellane-kill-child is run by the kill test, which names its storage folder\n";
        return 2;
    }
    const QString mode = qEnvironmentVariable("VELLANE_KILL_MODE");
    Child child(home);
    if (!child.enter(mode == "first")) {
        child.say("FAILED no way in");
        return 1;
    }
    if (!child.open()) {
        child.say("FAILED the map did not open");
        return 1;
    }
    if (mode == "verify")
        child.settleAndReport();
    else
        child.edit(static_cast<std::uint32_t>(qEnvironmentVariableIntValue("VELLANE_KILL_SEED")),
                   mode == "look");
    return 0;
}

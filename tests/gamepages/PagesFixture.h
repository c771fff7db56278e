/*
 * Puts the game pages on the test shell and joins them to one seat's database, service calls,
 * clock and identity. A test signs up seats, gives them maps and games at the service, then calls
 * sitAt, after which pages is set and the room or the options page can be opened. What the pages
 * signal is kept in plain members for the test to read, and small helpers find slides, sheets and
 * headers among the clips on show.
 */
#pragma once

// The shell on a stage with the game pages on it, for accounts of the real
// service, each with a user database of its own as a device would have.

#include "games/GameTable.h"
#include "shell/ShellFixture.h"

#include "core/play/PlayState.h"
#include "games/room/GamePages.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Tween.h"

using vellane::core::PageKey;
using vellane::core::PageSetUp;

namespace gamepagestest {

using namespace vellane;
using games::testing::Seat;
using storage::Db;

class PagesFixture : public shelltest::ShellFixture {
protected:
    // Home page and map room get an empty set-up, so tests can open them without the code that
    // would fill them.
    PagesFixture() {
        for (const auto page : {PageSetUp::setUpHomePg, PageSetUp::setUpMapRoom})
            shell.pages().registerSetUp(page, [] {});
    }
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running. A derived fixture with a
        // SetUp of its own has to call this one.
        ASSERT_TRUE(vellane::testing::RealService::program())
            << "vellane-service is not beside the test programs";
        ASSERT_TRUE(service.ready()) << "the service did not start";
    }

    Seat& seat(const QString& name) {
        // Seats are held by pointer, so a reference returned here stays good when the vector grows
        // for the next seat.
        seats.push_back(std::make_unique<Seat>(service, http, name, 0));
        seats.back()->signUp();
        return *seats.back();
    }

    // The pages on this seat's device.
    void sitAt(Seat& s) {
        // The old pages go before the new ones are built, so two sets never exist together. The
        // lambdas hold the seat by reference, and masking is read at each call, so a test may flip
        // it later. Signals recorded earlier are not cleared.
        pages.reset();
        pages = std::make_unique<games::GamePages>(
            shell, play, random,
            games::GamePagesServices{.db = s.db,
                                     .send = [&s](net::RestCall c) { s.rest.restAPI(std::move(c)); },
                                     .now = [&s] { return s.now(); },
                                     .currentUser = [&s] { return s.id; },
                                     .currentUserName = [&s] { return s.name; },
                                     .useMaskingOn = [this] { return masking; }});
        pages->gamesListed.connect([this](const std::vector<std::int64_t>& ids) { chatKept = ids; });
        pages->leaveAsked.connect([this](std::int64_t id) { chatForgotten.push_back(id); });
        pages->gameReady.connect([this](const games::EnteredGame& g) { entered = g; });
        pages->gameChosen.connect([this](const games::GameRecord& r, std::size_t, bool invitation) {
            joined = r.id;
            joinedInvitation = invitation;
        });
    }

    // A map of the seat, at the service and in its maps table.
    void makeMap(Seat& s, std::int64_t id, const QString& name, std::int64_t colour = 2,
                 std::int64_t category = 1) {
        // An ASSERT in a helper leaves just the helper: after a failed call the local row is not
        // written, but the test goes on.
        const auto r = s.call({.method = net::Post,
                               .page = s.path("maps"),
                               .body = QJsonObject{{"mapId", static_cast<qint64>(id)},
                                                   {"mapName", name},
                                                   {"category", static_cast<qint64>(category)},
                                                   {"mapDescription", name + " lies in ruin."},
                                                   {"backgroundColor", static_cast<qint64>(colour)}}});
        ASSERT_LT(r.status, 300) << r.body.toStdString();
        s.db.insertDB(Db::User, s.now(), "maps",
                      {"id", "mapName", "category", "mapDescription", "backgroundColor"},
                      {id, name, category, name + " lies in ruin.", colour});
    }

    // A game of the host with these invitees, made at the service.
    std::int64_t hostAt(Seat& host, const QString& name, const QStringList& invited, std::int64_t mapId = 1) {
        const auto made =
            host.call({.method = net::Post,
                       .page = host.path("games"),
                       .body = QJsonObject{{"gameName", name},
                                           {"mapId", static_cast<qint64>(mapId)},
                                           {"gameDesc", ""},
                                           {"invitedPlayers", QJsonArray::fromStringList(invited)},
                                           {"currentBackgroundColor", 1},
                                           {"fowType", 0},
                                           {"fowRadius", 6},
                                           {"allyView", 1}}});
        // EXPECT, because ASSERT cannot stand in a function that returns a value. The host's own
        // database gets no row here.
        EXPECT_LT(made.status, 300) << made.body.toStdString();
        return host.first(made).toObject().value("gameId").toInteger();
    }

    // Opens the room and waits until its slides came in and it went quiet.
    void openRoom() {
        shell.setUpPage(PageKey::gameRoom);
        ASSERT_TRUE(
            until([&] { return !slides().empty() && !stage::isTweening(*slides().back()->parentPtr()); }));
        settle(1500);
    }
    std::vector<stage::ClipPtr> slides() {
        std::vector<stage::ClipPtr> out;
        auto page = shell.pages().getTheContent();
        // No page, or one without sliders, gives an empty list, so callers can poll this while the
        // room opens. Slots with no slide are left out, so an index here counts slides, not slots.
        if (!page || !page->find("grSlider1")) return out;
        for (int k = 1; k <= 4; ++k)
            if (auto slide = page->child("grSlider" + std::to_string(k))->find("slide"))
                out.push_back(std::dynamic_pointer_cast<stage::Clip>(slide));
        return out;
    }
    QString kindOf(const stage::ClipPtr& slide) {
        if (slide->find("inviter")) return "join";
        if (slide->find("hostedBy")) return "open";
        return "create";
    }
    stage::ClipPtr sheet() {
        // The holder's last child is taken, so fetch this again after a move: a pointer kept from
        // before may be the sheet that was left.
        auto holder = shell.pages().getTheContent()->child("subPage");
        return std::dynamic_pointer_cast<stage::Clip>(holder->childAt(holder->numChildren() - 1));
    }
    QString header(const stage::ClipPtr& clip) {
        return clip->child("pgID")->child("idLine")->field("txt")->text();
    }
    void tapAndSettle(const stage::DisplayObjectPtr& object, double ms = 600) {
        world.driver.tap(object);
        settle(ms);
    }

    vellane::testing::RealService service;
    io::HttpClient http;
    std::vector<std::unique_ptr<Seat>> seats;
    core::PlayState play;
    bool masking = true;
    // Members are destroyed in reverse order, so pages goes before the play state and the seats it
    // refers to, and the seats before their http client and service.
    std::unique_ptr<games::GamePages> pages;
    std::vector<std::int64_t> chatKept;
    std::vector<std::int64_t> chatForgotten;
    std::optional<games::EnteredGame> entered;
    std::optional<std::int64_t> joined;
    bool joinedInvitation = false;
};

}  // namespace gamepagestest

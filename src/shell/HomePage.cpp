/*
 * Runs the home page: its set-up fills in the version text, the announcement panel and the crest,
 * and asks the server for the account's prebuilt maps. The panel waits beyond the left edge while
 * setUpAnnc fills it; rateUsThenOpen may first ask the server for a review link, and openAnnc then
 * slides it in. Going to the next announcement closes the panel, loads the answer and comes back
 * through setAnnc to setUpAnnc. Replies can come after the page has been left or this object
 * destroyed, which is what alive_ and content() are checked for.
 */
#include "shell/HomePage.h"

#include "core/Layers.h"
#include "core/events/ListenerRegistry.h"
#include "core/play/OpenPlay.h"
#include "net/RestClient.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Tween.h"
#include "shell/Shell.h"
#include "shell/tutorials/Tutorials.h"
#include "storage/Database.h"

#include <QJsonObject>

namespace vellane::shell {

using stage::EventType;
using stage::Handler;
using stage::TweenProperty;

namespace {
constexpr double r = core::Layout::appResizer;
// Accepts a flag sent as a boolean, a number or a string. Any string with characters in it counts
// as true, even "0"; null and missing values count as false.
bool truth(const QJsonValue& v) {
    return v.isBool()     ? v.toBool()
           : v.isDouble() ? v.toDouble() != 0
                          : v.isString() && !v.toString().isEmpty();
}
}  // namespace

// Leaves the target untouched when it returns false, which it does for an empty list, a first
// entry that is no object, or an object without keys. Missing keys in a usable object give empty
// text and false flags.
bool Announcement::read(const std::vector<QJsonValue>& answer, Announcement& into) {
    if (answer.empty() || !answer.front().isObject()) return false;
    const auto o = answer.front().toObject();
    if (o.isEmpty()) return false;
    into.head = o.value("headline").toString();
    into.subTitle = o.value("title").toString();
    into.bodyCopy = o.value("bodyCopy").toString().replace("<return>", "\r");
    into.moreURL = o.value("moreURL").toString();
    into.lockApp = truth(o.value("lockApp"));
    into.older = truth(o.value("more"));
    into.sticky = truth(o.value("sticky"));
    into.urgent = truth(o.value("urgent"));
    into.seen = truth(o.value("seen"));
    // JSON numbers are read as doubles, so ids are exact up to 2 to the power of 53.
    into.id = static_cast<std::int64_t>(o.value("id").toDouble());
    return true;
}

// Without a stored row, a user who already has two maps or one game starts at 6, others at 1.
// Starting at 6 passes over the early rule in rateUsDue, so such a user is first asked at visit
// 10.
LoginCount countVisit(std::optional<std::pair<int, int>> stored, int maps, int games) {
    if (stored) return {.loginCnt = stored->first + 1, .hasntRated = stored->second != 1};
    return {.loginCnt = (maps > 1 || games > 0) ? 6 : 1, .hasntRated = true};
}

// Due on each fifth visit, and before the fifth as soon as there are four maps or three games:
// visit 3 with four maps is due, visit 6 with the same maps is not.
bool rateUsDue(int loginCnt, int maps, int games) {
    return loginCnt % 5 == 0 || (loginCnt < 5 && (maps > 3 || games > 2));
}

HomePage::HomePage(Shell& shell, HomeServices services) : shell_(shell), services_(std::move(services)) {
    shell_.pages().registerSetUp(PageSetUp::setUpHomePg, [this] { setUpHomePg(); });
}

// Null unless the home page is the current one and has its panel. Callers that run late use this
// to find out that the user has gone elsewhere.
stage::ClipPtr HomePage::content() const {
    if (shell_.pages().currentPg() != PageKey::homePage) return nullptr;
    auto page = shell_.pages().getTheContent("home page");
    return page && page->find("annc") ? page : nullptr;
}

void HomePage::setAnnc(const std::vector<QJsonValue>& answer, bool loadAnnc) {
    // Works on a copy, so an unusable answer keeps the announcement already held.
    Announcement next = annc_;
    if (!Announcement::read(answer, next)) return;
    next.bodyCopy = core::changeTapToClick(next.bodyCopy, {.desktop = shell_.context().isDesktop()}, false);
    annc_ = next;
    // Opens the panel without counting another visit, since only the announcement has changed.
    if (loadAnnc) setUpAnnc(true, false);
}

void HomePage::setUpHomePg() {
    auto& ctx = shell_.context();
    if (auto* open = services_.open) {
        open->forget();
        shell_.rightBar().leadIconsToRooms();
    }
    auto page = shell_.pages().getTheContent("home page");
    auto rip = page->child("pageRip");
    const QString version = services_.versionT + services_.versionN;
    ctx.formatTxt(rip->field("versionNumber"), &version);
    // Positions on the page are those of the area divided by r; the inverse scale keeps this clip
    // at its own size.
    rip->setScale(1 / r);
    rip->setPosition(ctx.layout.rightAlign() / r, ctx.layout.bottomAlign() / r);
    // Comes before setUpAnnc and placeCrest, as both ask homeTutorOn whether to hold back.
    if (auto* tutorials = services_.tutorials) tutorials->showFirstTime("home page");
    // Comes before placeCrest, which reads from the panel's visibility how much room is left.
    setUpAnnc();
    placeCrest(page);
    const auto account = services_.currentUser();
    if (account == 0) return;
    std::weak_ptr<bool> alive = alive_;
    services_.rest.restAPI(
        {.method = net::Get,
         .page = net::RestPath("accounts") / QString::number(account) / "maps" / "prebuilt",
         .success =
             [this, alive](const net::RestReply& reply) {
                 if (alive.expired()) return;
                 // The list is replaced only on success, and the blank map is put in first, so it
                 // stays at index 0 even when the server sends no maps.
                 prebuilt_ = {PrebuiltMap{.mapName = "Blank Map"}};
                 for (const QJsonValue& v : net::parseJSON(reply)) {
                     if (!v.isObject()) continue;
                     const auto o = v.toObject();
                     prebuilt_.push_back({.mapName = o.value("MapName").toString(),
                                          .mapDescription = o.value("mapDescription").toString(),
                                          .backgroundColor = o.value("backgroundColor").toInt(),
                                          .image = o.value("image").toString(),
                                          .mapID = static_cast<std::int64_t>(o.value("id").toDouble())});
                 }
             },
         .loadingOverlay = false,
         .tag = "prebuilt"});
}

void HomePage::placeCrest(const stage::ClipPtr& page) {
    // A wide area leaves its middle free beside the panel: the mark goes
    // there, or to the middle of the whole free width on a visit that keeps
    // the panel away.
    auto crest = page->child("crest");
    const auto& l = shell_.context().layout;
    crest->setVisible(l.widescreenAspect);
    if (!l.widescreenAspect) return;
    const bool panelShown = page->child("annc")->visible();
    const double panelRight = l.leftAlign() / r + (panelShown ? kPanelWidth : 0);
    const double barLeft = (l.rightAlign() - kRightBarWidth) / r;
    // With the left edge at 0, the panel's right side at 300 and the right bar at 900, the mark is
    // centred on 600; without the panel it moves to 450.
    crest->setPosition((panelRight + barLeft) / 2, l.centerAlignV() / r - 200);
    // Under the first visit's tutorial the mark would show through its dim
    // round the notes' plate: it comes once the tutorial has gone.
    auto& reg = shell_.context().registry;
    const Handler waits(this, &HomePage::markWaits);
    // Takes off a wait left from an earlier visit, which would otherwise go on running when the
    // tutorial is no longer showing.
    reg.removeEL(crest, EventType::EnterFrame, waits);
    crest->setAlpha(core::callHook(homeTutorOn) ? 0 : 1);
    if (crest->alpha() == 0) reg.addEL(crest, EventType::EnterFrame, waits, "markWaits");
}

// Runs on each frame until the home page is showing and the tutorial has gone, then takes itself
// off before the fade, so that the fade starts just once.
void HomePage::markWaits() {
    auto page = content();
    if (!page || core::callHook(homeTutorOn)) return;
    auto crest = page->child("crest");
    shell_.context().registry.removeEL(crest, EventType::EnterFrame, Handler(this, &HomePage::markWaits));
    stage::tween(crest, {{TweenProperty::Alpha, 1}}, {.seconds = 8.0 / 24, .ease = stage::Ease::SineOut});
}

// Gives 0 when no user database is open as well as for an empty table, so callers can't tell the
// two apart.
int HomePage::countRows(const char* table) const {
    if (!services_.database || !services_.database->userOpen()) return 0;
    const auto rows = services_.database->callDB(storage::Db::User, table, "count(*) [n]");
    return rows.empty() ? 0 : static_cast<int>(rows.front()["n"].toInt());
}

void HomePage::countLogin(int maps, int games) {
    auto* db = services_.database;
    std::optional<std::pair<int, int>> stored;
    if (db && db->userOpen())
        if (const auto rows = db->callDB(storage::Db::User, "logins", "cnt, clicked"); !rows.empty())
            stored = std::pair{static_cast<int>(rows.front()["cnt"].toInt()),
                               static_cast<int>(rows.front()["clicked"].toInt())};
    // Worked out before the check for an open database, so rateUsDue has a count for this visit
    // even when nothing can be stored.
    visits_ = countVisit(stored, maps, games);
    if (!db || !db->userOpen()) return;
    const auto now = services_.now ? services_.now() : 0;
    try {
        // The update writes the count alone and so keeps the stored "clicked"; only a new row sets
        // that to 0.
        if (stored)
            db->updateDB(storage::Db::User, now, "logins", {{"cnt", visits_.loginCnt}});
        else
            db->insertDB(storage::Db::User, now, "logins", {"cnt", "clicked"}, {visits_.loginCnt, 0});
    } catch (const storage::DbError&) {
        // The count starts again next time; the page shows all the same.
    }
}

// Fills the panel and decides whether it opens. loginUp says that this is a visit to be counted; a
// reload of the announcement passes false. Nothing is counted or changed when the home page is not
// showing.
void HomePage::setUpAnnc(bool oAnnc, bool loginUp) {
    auto& ctx = shell_.context();
    auto page = content();
    if (!page) return;
    auto panel = page->child("annc");
    auto rate = page->child("rateUs");
    rate->setVisible(false);
    const int maps = countRows("maps"), games = countRows("games");
    if (loginUp) countLogin(maps, games);
    styleAnnc(panel);
    anncOpen_ = oAnnc;
    auto& reg = ctx.registry;
    reg.addEL(rate, EventType::Click, Handler(this, &HomePage::clickRateUs), "clickRateUs");
    ctx.formatTxt(panel->field("anncTitle"), &annc_.head);
    ctx.formatTxt(panel->field("anncSubhead"), &annc_.subTitle);
    const QString label = annc_.label();
    ctx.formatTxt(panel->field("anncLabel"), &label);
    auto body = panel->child("anncMainText");
    body->field("txt")->setText(annc_.bodyCopy);
    // The text takes no pointer events, so it can't catch a tap meant for something behind it.
    body->setMouseChildren(false);
    body->setMouseEnabled(false);
    panel->setVisible(anncOpen_ && !core::callHook(homeTutorOn));
    if (anncOpen_) {
        // Starting places for the slide in openAnnc: the panel 300 left of the area's edge, the
        // rating clip its own height above its resting place.
        panel->setX(ctx.layout.leftAlign() / r - 300);
        rate->setY(kRateRestY - rate->height());
    }
    if (annc_.lockApp) lockWithAnnouncement();
    // While the first-visit tutorial shows, the panel waits for the next visit.
    if (!core::callHook(homeTutorOn)) rateUsThenOpen(maps, games);
}

// Picks the one background that carries the buttons: the alert when urgent, nextPG when there are
// older announcements, otherwise lastPG. It runs again for each announcement, so it first undoes
// what the last one left behind.
void HomePage::styleAnnc(const stage::ClipPtr& panel) {
    auto& reg = shell_.context().registry;
    if (auto old = panel->find("urgent")) reg.killChild(old);
    auto nextPG = panel->child("nextPG");
    auto lastPG = panel->child("lastPG");
    stage::ClipPtr carrier = nextPG;
    if (annc_.urgent) {
        auto urgent = stage::ClipLibrary::make("AnncBG_alert");
        urgent->setName("urgent");
        urgent->setPosition(nextPG->x(), nextPG->y());
        // Goes directly above nextPG in the drawing order, so whatever was drawn over that
        // background also stays in front of the alert.
        panel->addChildAt(urgent, panel->childIndex(*nextPG) + 1);
        carrier = urgent;
    }
    nextPG->setVisible(annc_.older && !annc_.urgent);
    lastPG->setVisible(!annc_.older && !annc_.urgent);
    if (!annc_.older && !annc_.urgent) carrier = lastPG;
    if (auto next = carrier->find("next_btn")) {
        next->setVisible(annc_.older);
        const Handler goNext(this, &HomePage::goNextAnnc);
        // Removed before it is added, because the same button can come through here for several
        // announcements and one tap should ask for one.
        reg.removeEL(next, EventType::Click, goNext);
        if (annc_.older) reg.addEL(next, EventType::Click, goNext, "goNextAnnc");
    }
    // Both are hidden first, as the one not chosen may still show its button from the announcement
    // before.
    for (const auto& bg : {nextPG, lastPG})
        if (auto more = bg->find("more_btn")) more->setVisible(false);
    if (auto more = carrier->find("more_btn")) {
        more->setVisible(!annc_.moreURL.isEmpty());
        const Handler clickMore(this, &HomePage::clickAnncMore);
        reg.removeEL(more, EventType::Click, clickMore);
        reg.addEL(more, EventType::Click, clickMore, "clickAnncMore");
        if (auto txt = std::static_pointer_cast<stage::Clip>(more)->find("txt")) {
            auto field = std::static_pointer_cast<stage::TextField>(txt);
            auto format = field->format();
            // Only the alert's button turns white, and that clip is made anew each time, so the
            // colour never has to be set back on the other two.
            format.colour = annc_.urgent ? QColor(0xFF, 0xFF, 0xFF) : format.colour;
            field->setFormat(format);
        }
    }
    const QColor ink = annc_.urgent ? QColor(0xFF, 0xFF, 0xFF) : QColor(0x63, 0x36, 0x09);
    for (const char* name : {"anncTitle", "anncSubhead", "anncLabel"}) {
        auto format = panel->field(name)->format();
        format.colour = ink;
        panel->field(name)->setFormat(format);
    }
    auto bodyField = panel->child("anncMainText")->field("txt");
    auto format = bodyField->format();
    format.colour = ink;
    bodyField->setFormat(format);
}

// The panel opens at once when no rating is due, otherwise only after the server has answered. At
// visit 10 an unrated user causes a request; at visit 7 with one map the panel opens directly.
void HomePage::rateUsThenOpen(int maps, int games) {
    if (!rateUsDue(visits_.loginCnt, maps, games) || !visits_.hasntRated) {
        if (anncOpen_) openAnnc();
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    const auto answer = [this, alive](const std::optional<QString>& url) {
        // The order matters: content() reads members, so alive has to be tested first.
        if (alive.expired() || !content()) return;
        feedbackURL_ = url.value_or(QString());
        content()->child("rateUs")->setVisible(!feedbackURL_.isEmpty());
        // Reached after a failure or an empty link too, so a missing link costs the rating button
        // but not the announcement.
        if (anncOpen_) openAnnc();
    };
    services_.rest.restAPI({.method = net::Get,
                            .page = "rateUs",
                            .success =
                                [answer](const net::RestReply& reply) {
                                    const auto list = net::parseJSON(reply);
                                    QString url;
                                    if (!list.empty() && list.front().isObject())
                                        url = list.front().toObject().value("url").toString();
                                    answer(url.isEmpty() ? std::nullopt : std::optional(url));
                                },
                            .fail = [answer](const net::RestFailure&) { answer(std::nullopt); },
                            .loadingOverlay = false,
                            .tag = "rateUs",
                            .query = "os=" + services_.deviceOS});
}

// Lays a transparent clip over the whole area, so that a tap anywhere leads to clickAnncMore.
// Later calls keep the first clip.
void HomePage::lockWithAnnouncement() {
    if (invisibleLock_) return;  // it stays until the application ends
    const auto& l = shell_.context().layout;
    invisibleLock_ = stage::ClipLibrary::make("Invisilock");
    invisibleLock_->setName("invisibleLock");
    invisibleLock_->setPosition(l.leftAlign(), l.topAlign());
    invisibleLock_->setWidth(l.appWidth);
    invisibleLock_->setHeight(l.appHeight);
    invisibleLock_->setAlpha(0);
    shell_.context().layers.app->addChild(invisibleLock_);
    shell_.context().registry.addEL(invisibleLock_, EventType::Click, Handler(this, &HomePage::clickAnncMore),
                                    "clickAnncMore");
}

void HomePage::clickAnncMore() {
    // Read at the time of the tap, so the lock and the button both follow the announcement held
    // now. Without a link the tap does nothing.
    if (services_.openUrl && !annc_.moreURL.isEmpty()) services_.openUrl(annc_.moreURL);
}

void HomePage::goNextAnnc() {
    closeAnnc(true);
}

void HomePage::clickRateUs() {
    shell_.dialog(
        "Rate Us?",
        "Why not toss us a review? If you have any suggestions or issues, you can also email us directly "
        "at " +
            services_.contactMail + ".",
        {.btnTxt = "Rate The App"}, [this] {
            // Without a link nothing is recorded, so the user can still be asked on a later visit.
            if (feedbackURL_.isEmpty()) return;
            if (services_.database && services_.database->userOpen())
                services_.database->updateDB(storage::Db::User, services_.now ? services_.now() : 0, "logins",
                                             {{"clicked", 1}});
            // The stored "clicked" makes countVisit report the user as rated on later visits; this
            // does the same for the visit under way.
            visits_.hasntRated = false;
            if (services_.openUrl) services_.openUrl(feedbackURL_);
        });
}

// Slides the panel in while the gears turn and the rating clip drops to its place. All of them
// take the same time, so the end of the panel's slide can lower the blockers for the lot.
void HomePage::openAnnc() {
    auto page = content();
    if (!page) return;
    anncOpen_ = true;
    // Taken only once the page is known to be there: an early return after this would leave input
    // blocked.
    auto hold = shell_.blockers().hold("openAnnc");
    auto panel = page->child("annc");
    auto gears = panel->child("anncGears");
    auto rate = page->child("rateUs");
    const double seconds = anncTweenTime * 2 / 3;
    const stage::TweenOptions ease{.seconds = seconds, .ease = stage::Ease::SineOut};
    stage::tween(gears->child("gear1"), {{TweenProperty::Rotation, gears->child("gear1")->rotation() - 180}},
                 ease);
    stage::tween(gears->child("gear2"), {{TweenProperty::Rotation, gears->child("gear2")->rotation() + 180}},
                 ease);
    stage::tween(rate, {{TweenProperty::Y, kRateRestY}}, ease);
    std::weak_ptr<bool> alive = alive_;
    panel->setVisible(true);
    stage::tween(panel, {{TweenProperty::X, shell_.context().layout.leftAlign() / r}},
                 {.seconds = seconds, .ease = stage::Ease::SineOut, .onComplete = [this, alive, hold] {
                      if (!alive.expired()) shell_.blockers().release(hold);
                  }});
}

// The reverse of openAnnc, with the gears turning back. With reload set, the next announcement is
// requested once the panel is out of sight.
void HomePage::closeAnnc(bool reload) {
    auto page = content();
    if (!page) return;
    auto panel = page->child("annc");
    const double closed = shell_.context().layout.leftAlign() / r - 300;
    // A review link that arrives during the slide finds this false and does not open the panel
    // again.
    anncOpen_ = false;
    // An exact comparison works here because setUpAnnc places the panel with the same expression.
    // A panel already there has no slide, and so no request at its end either.
    if (panel->x() == closed) return;
    auto hold = shell_.blockers().hold("closeAnnc");
    auto gears = panel->child("anncGears");
    auto rate = page->child("rateUs");
    const stage::TweenOptions ease{.seconds = anncTweenTime * 2 / 3, .ease = stage::Ease::SineOut};
    stage::tween(gears->child("gear1"), {{TweenProperty::Rotation, gears->child("gear1")->rotation() + 180}},
                 ease);
    stage::tween(gears->child("gear2"), {{TweenProperty::Rotation, gears->child("gear2")->rotation() - 180}},
                 ease);
    stage::tween(rate, {{TweenProperty::Y, kRateRestY - rate->height()}}, ease);
    std::weak_ptr<bool> alive = alive_;
    stage::tween(
        panel, {{TweenProperty::X, closed}},
        {.seconds = anncTweenTime * 2 / 3,
         .ease = stage::Ease::SineOut,
         .onComplete = [this, alive, hold, reload] {
             if (alive.expired()) return;
             anncOpen_ = true;
             shell_.blockers().release(hold);
             if (auto p = content()) p->child("annc")->setVisible(false);  // all of it off the page
             if (!reload) return;
             // Input waits for the next announcement; a request given up
             // lowers the hold, so that its offer to try again can be tapped.
             auto waiting = shell_.blockers().hold("goNextAnnc");
             services_.rest.restAPI({.method = net::Get,
                                     .page = net::RestPath("accounts") /
                                             QString::number(services_.currentUser()) / "announcements",
                                     .success =
                                         [this, alive, waiting](const net::RestReply& reply) {
                                             if (alive.expired()) return;
                                             // Released before the answer is read, so an answer
                                             // that setAnnc turns down does not leave input
                                             // blocked.
                                             shell_.blockers().release(waiting);
                                             setAnnc(net::parseJSON(reply), true);
                                         },
                                     .fail =
                                         [this, alive, waiting](const net::RestFailure&) {
                                             if (!alive.expired()) shell_.blockers().release(waiting);
                                         },
                                     .loadingOverlay = false,
                                     .tag = "goNextAnnc",
                                     .query = "version=" + services_.versionN});
         }});
}

}  // namespace vellane::shell

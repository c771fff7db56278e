#include "shell/HomePage.h"

#include "core/Layers.h"
#include "core/events/ListenerRegistry.h"
#include "net/RestClient.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Tween.h"
#include "shell/Shell.h"

#include <QJsonObject>

namespace vellane::shell {

using stage::EventType;
using stage::Handler;
using stage::TweenProperty;

namespace {
constexpr double r = core::Layout::appResizer;
bool truth(const QJsonValue& v) {
    return v.isBool()     ? v.toBool()
           : v.isDouble() ? v.toDouble() != 0
                          : v.isString() && !v.toString().isEmpty();
}
}  // namespace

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
    into.id = static_cast<std::int64_t>(o.value("id").toDouble());
    return true;
}

HomePage::HomePage(Shell& shell, HomeServices services) : shell_(shell), services_(std::move(services)) {
    shell_.pages().registerSetUp("setUpHomePg", [this] { setUpHomePg(); });
}

void HomePage::setAnnc(const std::vector<QJsonValue>& answer, bool loadAnnc) {
    Announcement next = annc_;
    if (!Announcement::read(answer, next)) return;
    next.bodyCopy = core::changeTapToClick(next.bodyCopy, {.desktop = shell_.context().isDesktop()}, false);
    annc_ = next;
    if (loadAnnc) setUpAnnc(true);
}

void HomePage::setUpHomePg() {
    auto& ctx = shell_.context();
    auto page = shell_.pages().getTheContent("home page");
    auto rip = page->child("pageRip");
    rip->field("versionNumber")->setText(services_.versionT + services_.versionN);
    rip->setScale(1 / r);
    rip->setPosition(ctx.layout.rightAlign() / r, ctx.layout.bottomAlign() / r);
    firstVisitTutor();
    setUpAnnc(true);
}

void HomePage::setUpAnnc(bool oAnnc) {
    auto& ctx = shell_.context();
    auto page = shell_.pages().getTheContent("home page");
    if (!page || !page->find("annc")) return;
    auto panel = page->child("annc");
    const double closed = ctx.layout.leftAlign() / r - 300;
    const QColor ink = annc_.urgent ? QColor(0xFF, 0xFF, 0xFF) : QColor(0x63, 0x36, 0x09);
    for (const char* name : {"anncTitle", "anncSubhead", "anncLabel"}) {
        auto format = panel->field(name)->format();
        format.colour = ink;
        panel->field(name)->setFormat(format);
    }
    auto nextPG = panel->child("nextPG");
    auto lastPG = panel->child("lastPG");
    nextPG->setVisible(annc_.older);
    lastPG->setVisible(!annc_.older);
    auto more = nextPG->child("more_btn");
    more->setVisible(!annc_.moreURL.isEmpty() && annc_.older);
    auto& reg = ctx.registry;
    reg.addEL(nextPG->child("next_btn"), EventType::Click, Handler([this] { closeAnnc(true); }),
              "goNextAnnc");
    reg.addEL(more, EventType::Click, Handler([this] {
                  if (services_.openUrl && !annc_.moreURL.isEmpty()) services_.openUrl(annc_.moreURL);
              }),
              "clickAnncMore");
    panel->field("anncTitle")->setText(annc_.head);
    panel->field("anncSubhead")->setText(annc_.subTitle);
    panel->field("anncLabel")->setText(annc_.label());
    auto body = panel->child("anncMainText");
    body->field("txt")->setText(annc_.bodyCopy);
    body->setMouseChildren(false);
    anncOpen_ = oAnnc;
    if (anncOpen_) {
        panel->setX(closed);
        openAnnc();
    }
}

void HomePage::openAnnc() {
    auto page = shell_.pages().getTheContent("home page");
    if (!page) return;
    anncOpen_ = true;
    auto hold = shell_.blockers().hold("openAnnc");
    auto panel = page->child("annc");
    auto gears = panel->child("anncGears");
    const double seconds = anncTweenTime * 2 / 3;
    stage::tween(gears->child("gear1"), {{TweenProperty::Rotation, gears->child("gear1")->rotation() - 180}},
                 {.seconds = seconds, .ease = stage::Ease::SineOut});
    stage::tween(gears->child("gear2"), {{TweenProperty::Rotation, gears->child("gear2")->rotation() + 180}},
                 {.seconds = seconds, .ease = stage::Ease::SineOut});
    stage::tween(panel, {{TweenProperty::X, shell_.context().layout.leftAlign() / r}},
                 {.seconds = seconds, .ease = stage::Ease::SineOut, .onComplete = [this, hold] {
                      shell_.blockers().release(hold);
                  }});
}

void HomePage::closeAnnc(bool reload) {
    auto page = shell_.pages().getTheContent("home page");
    if (!page) return;
    auto panel = page->child("annc");
    const double closed = shell_.context().layout.leftAlign() / r - 300;
    anncOpen_ = false;
    if (panel->x() == closed) return;
    auto hold = shell_.blockers().hold("closeAnnc");
    stage::tween(
        panel, {{TweenProperty::X, closed}},
        {.seconds = anncTweenTime * 2 / 3, .ease = stage::Ease::SineOut, .onComplete = [this, hold, reload] {
             anncOpen_ = true;
             shell_.blockers().release(hold);
             if (!reload) return;
             auto& lock = shell_.context().layers.invisilock;
             lock->setVisible(true);
             services_.rest.restAPI({.method = net::Get,
                                     .page = net::RestPath("accounts") /
                                             QString::number(services_.currentUser()) / "announcements",
                                     .success =
                                         [this](const net::RestReply& reply) {
                                             shell_.context().layers.invisilock->setVisible(false);
                                             setAnnc(net::parseJSON(reply), true);
                                         },
                                     .loadingOverlay = false,
                                     .tag = "goNextAnnc",
                                     .query = "version=" + services_.versionN});
         }});
}

}  // namespace vellane::shell

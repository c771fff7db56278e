/*
 * Fills the About page and the patch-notes page and answers their clicks. The constructor
 * registers both set-ups with the shell's pages; setUpAbout writes the texts, attaches the
 * listeners and measures how far the credits may travel. A press on the credits puts two listeners
 * on the stage and raises a blocker set: each frame then moves the list, and the release undoes
 * both and springs the list back if it was pulled past an end.
 */
#include "shell/AboutPage.h"

#include "core/events/ListenerRegistry.h"
#include "platform/stage/Stage.h"
#include "platform/stage/Tween.h"
#include "shell/Shell.h"

#include <QUrl>

namespace vellane::shell {

using stage::EventType;
using stage::Handler;
using stage::TweenProperty;

namespace {
// How far the list may be pulled beyond either end before it stops following the pointer.
constexpr double kPastEnd = 25;
}

// A text without "2020" comes back unchanged; with the year 2031, "2020-2020" becomes "2031-2020".
QString rightsLine(QString text, int year) {
    const int at = text.indexOf("2020");
    if (at >= 0) text.replace(at, 4, QString::number(year));
    return text;
}

// Both set-ups capture this object, so it must still exist whenever the pages run them.
AboutPage::AboutPage(Shell& shell, AboutServices services) : shell_(shell), services_(std::move(services)) {
    shell_.pages().registerSetUp(PageSetUp::setUpAbout, [this] { setUpAbout(); });
    shell_.pages().registerSetUp(PageSetUp::setUpPatchNotesPage, [this] { setUpPatchNotesPage(); });
}

// These two listeners sit on the stage and not on the page, so a drag cut short would leave them
// calling a destroyed object.
AboutPage::~AboutPage() {
    auto& reg = shell_.context().registry;
    reg.removeEL(shell_.context().stage, EventType::EnterFrame, Handler(this, &AboutPage::dragBeta));
    reg.removeEL(shell_.context().stage, EventType::MouseUp,
                 Handler(this, &AboutPage::dragBetaTesterListOff));
}

void AboutPage::setUpAbout() {
    auto& ctx = shell_.context();
    auto page = shell_.pages().getTheContent("about");
    const QString version = services_.versionT + services_.versionN;
    ctx.formatTxt(page->field("versionNumber"), &version);
    auto rights = page->field("copyright");
    // Kept from the first set-up only: once the year has been written in, the field may no longer
    // contain the "2020" to be replaced.
    if (rightsText_.isEmpty()) rightsText_ = rights->text();
    // Without a year hook, 2020 replaces itself and the line stays as written.
    const QString line = rightsLine(rightsText_, services_.year ? services_.year() : 2020);
    ctx.formatTxt(rights, &line);
    auto& reg = ctx.registry;
    auto social = page->child("socialLinks");
    for (const char* name : {"fb_Link", "insta_Link", "reddit_Link", "discord_Link"}) {
        // Each handler captures its own copy of the name, as it runs long after the loop has
        // ended.
        const QString button = name;
        reg.addEL(social->child(name), EventType::Click, Handler([this, button] { clickSocial(button); }),
                  "clickSocial");
    }
    reg.addEL(page->child("tosBtn"), EventType::Click, Handler([this] {
                  if (services_.openUrl && !services_.termsUrl.isEmpty())
                      services_.openUrl(services_.termsUrl);
              }),
              "clickTOS");
    reg.addEL(page->child("mailusBtn"), EventType::Click, Handler([this] {
                  if (services_.openUrl && !services_.contactMail.isEmpty())
                      services_.openUrl("mailto:" + services_.contactMail);
              }),
              "clickMailUs");
    auto list = page->child("betaTesterList");
    reg.addEL(list, EventType::MouseDown, Handler(this, &AboutPage::dragBetaTesterListOn),
              "dragBetaTesterListOn");
    betaListTop = list->y();
    // The y at which the list's end shows, with 15 to spare. A top of 100, a list 600 high and a
    // mask 300 high give 100 - 600 + 300 + 15 = -185.
    betaListBottom = betaListTop - list->height() + page->child("masque")->height() + 15;
}

void AboutPage::clickSocial(const QString& buttonName) {
    QString field = buttonName;
    // "fb_Link" looks up "fb_URL". A missing or empty address makes the click do nothing.
    field.replace("Link", "URL");
    const auto found = services_.links.find(field);
    if (found != services_.links.end() && !found->second.isEmpty() && services_.openUrl)
        services_.openUrl(found->second);
}

void AboutPage::dragBetaTesterListOn() {
    auto page = shell_.pages().getTheContent("about");
    auto list = page->child("betaTesterList");
    // Keeps the grabbed spot under the pointer: a list at 40 pressed at 100 gives -60, so a
    // pointer at 130 puts it at 70.
    dOffsetBetaTesters_ = list->y() - list->parentPtr()->mousePosition().y();
    auto& reg = shell_.context().registry;
    reg.addEL(shell_.context().stage, EventType::EnterFrame, Handler(this, &AboutPage::dragBeta), "dragBeta");
    reg.addEL(shell_.context().stage, EventType::MouseUp, Handler(this, &AboutPage::dragBetaTesterListOff),
              "dragBetaTesterListOff");
    shell_.blockers().hitBlockersOn("dragBetaTesterListOn");
    // A press released before the next frame must not spring by the flags of an earlier drag.
    betaListPastTop_ = betaListPastBottom_ = false;
}

void AboutPage::dragBeta() {
    auto page = shell_.pages().getTheContent("about");
    // The listener hangs on the stage, so it can still run when the page or its list has gone.
    if (!page || !page->find("betaTesterList")) return;
    auto list = page->child("betaTesterList");
    double y = page->mousePosition().y() + dOffsetBetaTesters_;
    // The flags compare with the true ends, while the clamp leaves 25 more. With a top of 100, a y
    // of 140 marks the list as past it and places it at 125.
    betaListPastTop_ = y > betaListTop;
    betaListPastBottom_ = y < betaListBottom;
    y = std::clamp(y, betaListBottom - kPastEnd, betaListTop + kPastEnd);
    list->setY(y);
}

void AboutPage::dragBetaTesterListOff() {
    // Listeners and blockers are dealt with before the page is looked up, so that the early return
    // below leaves neither behind.
    auto& reg = shell_.context().registry;
    reg.removeEL(shell_.context().stage, EventType::EnterFrame, Handler(this, &AboutPage::dragBeta));
    reg.removeEL(shell_.context().stage, EventType::MouseUp,
                 Handler(this, &AboutPage::dragBetaTesterListOff));
    shell_.blockers().hitBlockersOff("dragBetaTesterListOff");
    auto page = shell_.pages().getTheContent("about");
    if (!page || !page->find("betaTesterList")) return;
    auto list = page->child("betaTesterList");
    const stage::TweenOptions spring{.seconds = 0.25, .ease = stage::Ease::SineOut};
    if (betaListPastTop_)
        stage::tween(list, {{TweenProperty::Y, betaListTop}}, spring);
    else if (betaListPastBottom_)
        stage::tween(list, {{TweenProperty::Y, betaListBottom}}, spring);
}

void AboutPage::setUpPatchNotesPage() {
    auto page = shell_.pages().getTheContent("patch notes page");
    auto hit = page->child("hit");
    // Drawn fully transparent, it serves only to carry the click that goes back.
    hit->setAlpha(0);
    shell_.context().registry.addEL(hit, EventType::Click, Handler([this] { shell_.appGoBack(); }),
                                    "appGoBack");
}

}  // namespace vellane::shell

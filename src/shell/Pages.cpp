/*
 * Moves the shell from one page to another. setUpPage looks up the entry, updates the history and
 * then either changes only the bar over a map that stays up (mapVersionSwitch) or makes a new page
 * (buildPage). A built page is laid on its layer by addPage, then its registered set-up runs; for
 * a page off the map, the end of the fade calls killPrevPage, which drops the old page and lifts
 * the blockers. onMap_ is shared by these steps and decides which layer getTheContent reads, so it
 * must be right before a set-up runs.
 */
#include "shell/Pages.h"
#include "platform/io/Memory.h"

#include "core/Layers.h"
#include "core/events/ListenerRegistry.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Tween.h"
#include "shell/Blockers.h"
#include "shell/BottomBar.h"
#include "shell/BottomBarMotion.h"
#include "shell/ModalOverlay.h"
#include "shell/RightBar.h"

#include <algorithm>

namespace vellane::shell {

using stage::TweenProperty;

namespace {
// Calls a hook that may be unset. An empty one answers with a value-initialised result: false for
// a bool, an empty string for a QString.
template <typename F, typename... A>
auto call(const std::function<F>& f, A&&... args) {
    using R = typename std::function<F>::result_type;
    if (!f) return R();
    return f(std::forward<A>(args)...);
}

// Pages that are not put on the back list when they are left.
bool keepsNoHistory(PageKey key) {
    return isMapPage(key) || key == PageKey::gameTitlePage || key == PageKey::storyToolsEmail;
}
}  // namespace

// Pages and ModalOverlay each take a reference to the other, so one of them receives a reference
// to an object not yet constructed. The reference may be bound here but not used.
Pages::Pages(ShellContext& context, Blockers& blockers, BottomBar& bar, BottomBarMotion& barMotion,
             RightBar& rightBar, ModalOverlay& overlay)
    : ctx_(context),
      blockers_(blockers),
      bar_(bar),
      barMotion_(barMotion),
      rightBar_(rightBar),
      overlay_(overlay) {}

// A second registration under the same name replaces the first.
void Pages::registerSetUp(PageSetUp name, std::function<void()> setUp) {
    setUps_[name] = std::move(setUp);
}

// Tells whether setUpPage can build the page: the key is in the table, its set-up is registered
// and its content clip exists. The background is not tested, because makeBackground has a blank
// one to fall back on.
bool Pages::pageReady(PageKey key) const {
    const auto found = pageDict.find(key);
    if (found == pageDict.end()) return false;
    const PageEntry& entry = found->second;
    if (entry.setUp != PageSetUp::none && !setUps_.count(entry.setUp)) return false;
    return entry.content.isEmpty() || stage::ClipLibrary::shared().has(entry.content.toStdString());
}

stage::ClipPtr Pages::makeBackground(const QString& className) const {
    const auto& library = stage::ClipLibrary::shared();
    const QString name = library.has(className.toStdString()) ? className
                         : ctx_.layout.widescreenAspect       ? QStringLiteral("Blank_ws")
                                                              : QStringLiteral("Blank_pg");
    return library.create(name.toStdString());
}

// goingBackward leaves the history untouched; mV false forbids the map version and asks for a full
// page. An unknown key throws before any state has changed.
void Pages::setUpPage(PageKey key, double startAlpha, bool goingBackward, bool mV) {
    auto found = pageDict.find(key);
    if (found == pageDict.end()) throw std::logic_error("no page \"" + pageText(key).toStdString() + "\"");
    PageEntry& entry = found->second;
    const std::optional<PageKey> previous = currentPg_;
    // Asked before the change is announced: the chat leaves on it.
    const bool chatWasOn = call(hooks.chatOn);
    changing.notify();
    // Copied now, while the content and message are read from the entry after the set-up has run.
    // A set-up that rewrites its own entry therefore changes the message shown, but not the title.
    const QString bbTitle = entry.bbTitle;

    if (key == PageKey::titlePage) {
        entry.bbMessage = hooks.titleMessage ? hooks.titleMessage() : QString();
        toTitlePage.notify();
    } else if (key == PageKey::homePage) {
        entry.bbMessage = hooks.homeMessage ? hooks.homeMessage() : QString();
    }
    const auto use = call(hooks.usingMapFor);
    const std::optional<PageKey> mode = modes_.shown(use);
    // A map page borrows the bar of the mode shown on it, and the entry keeps the borrowed values.
    // Should pageDict[*mode] insert a key, entry stays valid, since std::map does not move its
    // elements.
    if (isMapPage(key) && mode) {
        const auto& modeEntry = pageDict[*mode];
        entry.bbContent = modeEntry.bbContent;
        entry.bbMessage = modeEntry.bbMessage;
        onMap_ = true;
    }
    if (key == PageKey::tilesetsPage && mode == PageKey::tileFiltering) mV = false;
    // The map stays up and only the bar changes. Asking for the mode already shown, or coming from
    // the chat, builds the full page instead.
    bool mapVersionOfButton = onMap_ && isMapVersion(key) && mode != key && !chatWasOn && mV;
    if (call(hooks.userRole) == core::Role::Player &&
        (key == PageKey::npcTokenPage || key == PageKey::foeTokenPage || key == PageKey::tilesetsPage))
        mapVersionOfButton = false;

    if (!goingBackward) {
        // A page is not listed twice in a row. Going from config to about pushes config; going on
        // to the home page pushes about and then clears the list.
        if (previous && (previousPg_.empty() || previousPg_.back() != *previous) &&
            !keepsNoHistory(*previous))
            previousPg_.push_back(*previous);
        if (!mapVersionOfButton && (key == PageKey::titlePage || key == PageKey::homePage))
            previousPg_.clear();
    }
    // During a mode switch the map itself remains the current page.
    if (!mapVersionOfButton) currentPg_ = key;
    goBack_ = false;

    // Listeners hear of it while onMap_ is still true. It is cleared before buildPage, so that the
    // new page's set-up finds its content in the pages layer.
    if (onMap_ && !isMapPage(key) && !mapVersionOfButton) {
        leftMap.notify();
        onMap_ = false;
    }
    if (mapVersionOfButton) {
        mapVersionSwitch(key, entry, use);
    } else {
        buildPage(key, entry, startAlpha, bbTitle, previous);
    }
    if (entry.bbUp)
        barMotion_.bottomBarOpen();
    else
        barMotion_.bottomBarClose();
    // In widescreen the right bar is left as it stands, except on the title page.
    if (entry.rbUp) {
        rightBar_.rightBarOpen();
    } else if (!ctx_.layout.widescreenAspect || currentPg_ == PageKey::titlePage) {
        rightBar_.rightBarClose();
    }
    if (isMapPage(key)) {
        // Asked again, since the set-up may have changed the mode.
        const std::optional<PageKey> shown = modes_.shown(use);
        mapModeShown.notify((shown && isTokenPage(*shown)) || call(hooks.tilePaintbrushEmpty));
    }
}

void Pages::mapVersionSwitch(PageKey key, const PageEntry& entry, net::MapUse use) {
    if (isTokenPage(key))
        mapModeShown.notify(true);
    else if (key == PageKey::tilesetsPage)
        mapModeShown.notify(call(hooks.tilePaintbrushEmpty));
    else
        mapModeShown.notify(false);
    QString title = call(hooks.mapTitle);
    // Holds for one switch only.
    if (switchtodice) {
        title = "BB";
        switchtodice = false;
    }
    bar_.setUpBB(title, entry.bbContent, entry.bbMessage, {}, true, true);
    modes_.push(use, key);
}

void Pages::buildPage(PageKey key, const PageEntry& entry, double startAlpha, const QString& bbTitle,
                      std::optional<PageKey> previous) {
    // Taps stay blocked until killPrevPage lifts this.
    blockers_.hitBlockersOn("setUpPage");
    auto page = makeBackground(entry.page);
    auto content = stage::ClipLibrary::make(entry.content.toStdString());
    if (!isTokenPage(key)) ctx_.fixTextFields(content);
    if (isMapPage(key)) {
        page->childAt(0)->setScale(core::Layout::appResizer);
        if (ctx_.layout.widescreenAspect) page->childAt(0)->setX(ctx_.layout.leftAlign());
    } else {
        // Must come before the content is added, so that the ground alone is measured.
        sizePage(page);
    }
    page->addChild(content);
    // The page goes on its layer before the set-up runs, so that getTheContent can find the new
    // content as the last child of the top page.
    addPage(page, startAlpha, key);
    if (auto setUp = setUps_.find(entry.setUp); setUp != setUps_.end() && setUp->second) setUp->second();

    if (!isMapPage(key)) {
        onMap_ = false;
        bar_.setUpBB(bbTitle, entry.bbContent, entry.bbMessage, {}, true, true);
        auto& maps = *ctx_.layers.maps;
        // Coming straight from the map, the maps stay visible as a cached bitmap; the next page
        // hides them. Map to chat keeps them, chat to config does not.
        if (!isMapPage(previous) && !goingbackfrommap) {
            maps.setVisible(false);
        } else {
            maps.setVisible(true);
            maps.setCacheAsBitmap(true);
            goingbackfrommap = false;
        }
    } else {
        ctx_.layers.maps->setVisible(true);
        ctx_.layers.maps->setCacheAsBitmap(false);
    }
    ctx_.fixTextFields(page);
}

// The page is scaled by r, so positions and sizes of the background inside it are in page units:
// divided by r when set, multiplied by r when compared with the area.
void Pages::sizePage(const stage::ClipPtr& page) const {
    const auto& l = ctx_.layout;
    constexpr double r = core::Layout::appResizer;
    page->setScale(r);
    page->setY(l.topAlign());
    auto background = page->childAt(0);
    const auto scaleBy = [&background](double k) {
        background->setScaleX(background->scaleX() * k);
        background->setScaleY(background->scaleY() * k);
    };
    // A ground smaller than the area grows until it covers it both ways: a
    // wide ground grown to the height can still fall short of a wider window.
    const double pageW = page->width(), pageH = page->height();
    if (pageW <= 0 || pageH <= 0) return;  // nothing to stretch
    // For an area of 1200 by 800 and a page of 1000 by 800, grow is 1.2 and the ground becomes
    // 1200 by 960.
    const double grow = std::max(l.appWidth / pageW, l.appHeight / pageH);
    if (grow > 1) {
        scaleBy(grow);
        background->setPosition(l.leftAlign() / r, l.topAlign() / r);
    }
    if (!l.widescreenAspect) return;
    const double bw = background->width() * r, bh = background->height() * r;
    if (bw <= l.appWidth || bh <= l.appHeight) return;
    // Larger both ways: shrink it until one side fits, the other centred.
    const double rw = bw / l.appWidth, rh = bh / l.appHeight;
    // The smaller ratio is divided out, so the other side still covers. A ground of 1500 by 1000
    // over 1000 by 800 gives 1.5 and 1.25; it shrinks to 1200 by 800 and its x moves 100 to the
    // left.
    if (rw < rh) {
        scaleBy(1 / rw);
        background->setX(l.leftAlign() / r);
    } else {
        scaleBy(1 / rh);
        background->setY((l.topAlign() - (background->height() * r - l.appHeight) / 2) / r);
        background->setX((l.leftAlign() - (background->width() * r - l.appWidth) / 2) / r);
    }
}

void Pages::addPage(const stage::ClipPtr& page, double startAlpha, PageKey key) {
    const bool instant = call(hooks.rememberMeSet) || firstTitleLoad;
    const double fadeTime = instant ? 0 : pageFadeInTime / 24;
    if (isMapPage(key)) {
        // The map page fades in once its build is done; the maps subsystem does that.
        ++numberOfMaps_;
        page->setName((key == PageKey::mapActual ? "THE-MAP-" : "GAME-MAP-") + std::to_string(numberOfMaps_));
        ctx_.layers.maps->addChild(page);
        // Stands in for the map in the pages layer, so that killPrevPage counts two children and
        // removes the old page.
        ctx_.layers.pages->addChild(stage::Clip::make("mapPlaceholder"));
    } else {
        page->setBlendMode(stage::BlendMode::Layer);
        page->setAlpha(startAlpha);
        ctx_.layers.pages->addChild(page);
        // Started even when the time is 0, because its end is what calls killPrevPage.
        stage::tween(page, {{TweenProperty::Alpha, 1}},
                     {.seconds = fadeTime,
                      .ease = stage::Ease::SineIn,
                      .onComplete = [this, alive = std::weak_ptr<bool>(alive_)] {
                          if (alive.expired()) return;
                          killPrevPage();
                      }});
    }
    if (key == PageKey::homePage) {
        // Cleared after the fade time was taken, so this first home page still appears at once.
        // The listeners below run before the page's own set-up.
        firstTitleLoad = false;
        homePageLaid.notify();
    }
    if (overlay_.cancelOverlayOn()) overlay_.removeCancelOverlay();
}

void Pages::killPrevPage() {
    auto& pages = *ctx_.layers.pages;
    // New pages are added on top, so the oldest is child 0. A lone page is the one showing and
    // stays.
    if (pages.numChildren() > 1) ctx_.registry.killChild(pages.childAt(0));
    // What the page left behind, and the work that led to the new one (a
    // map's rows, its pictures), is given back rather than kept for later.
    io::giveBackFreedMemory();
    blockers_.hitBlockersOff("killPrevPage");
    goBack_ = true;
}

// Returns the last child of the top page, or null if the layer or page is empty or the top is a
// map back page. It also changes the stage: a "rollOverlay" lying on top is removed first.
stage::ClipPtr Pages::getTheContent(const char*, bool onMapYes) {
    const auto& layer = (onMap_ || onMapYes) ? ctx_.layers.maps : ctx_.layers.pages;
    if (layer->numChildren() == 0) return nullptr;
    auto top = std::dynamic_pointer_cast<stage::Clip>(layer->childAt(layer->numChildren() - 1));
    if (!top || core::isMapBackPage(*top) || top->numChildren() == 0) return nullptr;
    auto last = top->childAt(top->numChildren() - 1);
    if (last->name() == "rollOverlay") {
        ctx_.registry.killChild(last);
        if (top->numChildren() == 0) return nullptr;
        last = top->childAt(top->numChildren() - 1);
    }
    return std::dynamic_pointer_cast<stage::Clip>(last);
}

}  // namespace vellane::shell

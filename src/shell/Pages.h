#pragma once

#include "core/hooks/RequiredHooks.h"
#include "core/hooks/Signal.h"
#include "core/play/Role.h"
#include "net/MapUse.h"
#include "shell/MapModes.h"
#include "shell/PageTable.h"
#include "shell/ShellContext.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vellane::shell {

class Blockers;
class BottomBar;
class BottomBarMotion;
class ModalOverlay;
class RightBar;

// What the page framework asks of the parts around it; any left empty gives the empty answer.
struct PageHooks {
    std::function<bool()> chatOn;
    std::function<QString()> titleMessage;
    std::function<QString()> homeMessage;
    std::function<bool()> rememberMeSet;  // "not sure yet" or true
    std::function<net::MapUse()> usingMapFor;
    std::function<core::Role()> userRole;
    std::function<QString()> mapTitle;  // the open map's or game's name
    std::function<bool()> tilePaintbrushEmpty;

    // The start-up wires these.
    void listUnset(core::UnsetHooks& unset) const {
        VELLANE_NEED_HOOKS(unset, "PageHooks", chatOn, titleMessage, homeMessage, rememberMeSet, usingMapFor,
                           userRole, mapTitle, tilePaintbrushEmpty);
    }
};

// The page table and the one way to change pages: each change builds the
// page from its classes, fades it in over the old one, runs its set-up by
// name and sets both bars as the table says.
class Pages {
public:
    Pages(ShellContext& context, Blockers& blockers, BottomBar& bar, BottomBarMotion& barMotion,
          RightBar& rightBar, ModalOverlay& overlay);

    PageDict pageDict = makePageDict();
    PageHooks hooks;
    // Before every change of page, while the page shown still stands (the
    // overview map closes, the upload queues go, the view's glide stops).
    core::Signal<> changing;
    // A change from a map page to a page off the map (the rulers, the gears
    // and the toolbar slide away; the game stops watching the map).
    core::Signal<> leftMap;
    // A change to the title page, before it is built: nobody is signed in there.
    core::Signal<> toTitlePage;
    // The home page has been laid on the pages layer.
    core::Signal<> homePageLaid;
    // A map page or a mode over it is shown: whether the map's tokens take
    // presses in it (else they are dimmed).
    core::Signal<bool> mapModeShown;

    // The set-up operations that the table's entries name.
    void registerSetUp(PageSetUp name, std::function<void()> setUp);
    // The page's entry, content class and set-up are all there: the part
    // that owns the page has been built.
    bool pageReady(PageKey key) const;

    void setUpPage(PageKey key, double startAlpha = 0, bool goingBackward = false, bool mV = true);
    void killPrevPage();
    stage::ClipPtr getTheContent(const char* whereFrom = "dunno", bool onMapYes = false);
    void formatPgTxt(const stage::ClipPtr& page) { ctx_.fixTextFields(page); }

    // The page shown; none before the first.
    std::optional<PageKey> currentPg() const { return currentPg_; }
    const std::vector<PageKey>& previousPg() const { return previousPg_; }
    std::vector<PageKey>& history() { return previousPg_; }
    bool goBack() const { return goBack_; }
    void setGoBack(bool on) { goBack_ = on; }
    bool onMap() const { return onMap_; }

    MapModes& mapModes() { return modes_; }
    const MapModes& mapModes() const { return modes_; }
    bool firstTitleLoad = true;
    bool goingbackfrommap = false;
    bool switchtodice = false;
    static constexpr double pageFadeInTime = 8;

private:
    void buildPage(PageKey key, const PageEntry& entry, double startAlpha, const QString& bbTitle,
                   std::optional<PageKey> previous);
    void sizePage(const stage::ClipPtr& page) const;
    void addPage(const stage::ClipPtr& page, double startAlpha, PageKey key);
    void mapVersionSwitch(PageKey key, const PageEntry& entry, net::MapUse use);
    stage::ClipPtr makeBackground(const QString& className) const;

    ShellContext& ctx_;
    Blockers& blockers_;
    BottomBar& bar_;
    BottomBarMotion& barMotion_;
    RightBar& rightBar_;
    ModalOverlay& overlay_;
    std::map<PageSetUp, std::function<void()>> setUps_;
    std::optional<PageKey> currentPg_;
    std::vector<PageKey> previousPg_;
    MapModes modes_;
    bool goBack_ = true;
    bool onMap_ = false;
    int numberOfMaps_ = 0;
    // Tweens outlive this object; their ends check it is still there.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vellane::shell

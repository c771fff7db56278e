#pragma once

// The token designer page, one for each kind: the token being designed, its
// name, the randomize button, the spot it returns to, Done, and a carousel
// of six sub-pages that each change one part of its look. A tap on a token
// of the bottom-bar list loads that design for editing; the list's create
// button starts a new one.

#include "core/hooks/RequiredHooks.h"
#include "core/hooks/Signal.h"
#include "tokens/TokenBuilder.h"
#include "tokens/TokenExport.h"
#include "tokens/TokenSaving.h"
#include "tokens/designer/DesignerRules.h"

#include <functional>
#include <memory>

namespace vellane::shell {
class Shell;
class Tutorials;
}  // namespace vellane::shell
namespace vellane::storage {
class Database;
}
namespace vellane::net {
class ImageLoader;
}

namespace vellane::core {
struct PlayState;
}

namespace vellane::tokens {

class TokenList;

struct DesignerHooks {
    // The page was opened by the name generator with this name.
    std::function<std::optional<QString>()> generatedName;
    // The first-visit tutorial of the page, when the user has not seen it.
    shell::Tutorials* tutorials = nullptr;
    // The right bar's guard against leaving an unsaved design.
    std::function<void()> makeAreYouSure;
    std::function<void()> removeAreYouSure;
    // The icons that the catalogue offers, by display order; their count.
    std::function<QString(int displayOrder)> iconName;
    std::function<int()> tilMax;
    net::ImageLoader* images = nullptr;
    std::function<bool()> useMaskingOn;
    std::function<bool()> tokenWobbleOn;
    // The open map or game, whose bar modes a page opened from it joins.
    const core::PlayState* playState = nullptr;

    // The token pages wire every one.
    void listUnset(core::UnsetHooks& unset) const {
        VELLANE_NEED_HOOKS(unset, "DesignerHooks", generatedName, tutorials, makeAreYouSure, removeAreYouSure,
                           iconName, tilMax, images, useMaskingOn, tokenWobbleOn, playState);
    }
};

class TokenDesigner {
public:
    TokenDesigner(shell::Shell& shell, TokenBuilder& builder, TokenSaver& saver, TokenList& list,
                  TokenExporter& exporter, DesignerHooks hooks);
    ~TokenDesigner();
    TokenDesigner(const TokenDesigner&) = delete;
    TokenDesigner& operator=(const TokenDesigner&) = delete;
    const DesignerHooks& hooks() const { return hooks_; }

    // An edited design was saved: its placed tokens take its look.
    core::Signal<std::int64_t, const TokenLook&, const QString&, const QString&> resaved;

    // The set-up of the shown page for a kind.
    void setUpTokenPg(TokenKind kind);
    // The create button of the list off the map, and the end of a save.
    void createNewToken();
    // A tap on a token of the list: that design goes into the designer.
    void clickBBToken(const stage::ClipPtr& listToken);
    // Done: saves the design as it stands.
    void doneTokenPg();
    void changeSubPage(int n, int previous);
    void returnTokenHome();
    // The list moved the chosen design to another place.
    void designSelectedMoved(int displayOrder);

    TokenKind whichTokenPage() const { return kind_; }
    bool guardArmed() const { return guardArmed_; }
    int iconPgInd = 0;
    int bbIconsPageSize = 0;
    // The icons one page of the picker holds: its holders in the library's
    // icon sub-page, which keeps its portrait layout on every screen.
    static int iconPickerPageSize();
    int selectedTokenSize = 0;
    int currentRingStyle = 0;

    // The press on the designer token: it follows the pointer within the page.
    void moveTokenOn(const stage::ClipPtr& token);

private:
    stage::ClipPtr content() const { return content_.lock(); }
    stage::ClipPtr designerToken() const { return builder_.buildingToken(); }
    void designAToken(const stage::ClipPtr& page);
    void fitDesignerToken();
    void setTokenNameField();
    void upOutTokenNameField();
    void showDone(bool active);
    void armGuard();
    void disarmGuard();
    void pushBottomBarHistory(TokenKind kind);

    // The sub-pages.
    void setUpSubPage(SubPage which, const stage::ClipPtr& sub);
    void setUpIconBtns(const stage::ClipPtr& sub);
    void fillIcons(const stage::ClipPtr& picker, int step);
    stage::ClipPtr iconThumbnail(const QString& fileName);
    void setUpTokenSizeStyle(const stage::ClipPtr& sub);
    void setUpParchmentBtns(const stage::ClipPtr& sub);
    void setUpRingBtns(const stage::ClipPtr& sub);
    void setUpTknDesc(const stage::ClipPtr& sub);
    void outTknDesc(const stage::ClipPtr& sub);
    void setUpDownloadTkn(const stage::ClipPtr& sub);
    stage::ClipPtr shownSubPage() const;

    // The designer drag.
    void moveToken();
    void moveTokenOffHandler();

    shell::Shell& shell_;
    TokenBuilder& builder_;
    TokenSaver& saver_;
    TokenList& list_;
    TokenExporter& exporter_;
    DesignerHooks hooks_;
    TokenKind kind_ = TokenKind::PC;
    int ind_ = 1;
    bool guardArmed_ = false;
    bool trimNames_ = false;
    bool doneActive_ = false;
    std::weak_ptr<stage::Clip> content_;
    QString descPlaceholder_;
    struct Drag {
        std::weak_ptr<stage::Clip> token;
        QPointF grab;
        bool on = false;
    } drag_;
};

}  // namespace vellane::tokens

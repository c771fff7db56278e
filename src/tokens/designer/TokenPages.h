#pragma once

// The token pages: the designer of each kind, the kind's list in the bottom
// bar, and the builder, saver and order keeper they share. The start-up
// builds one; the map code places tokens through the builder and learns
// from the list which design is chosen (see MapTokenHooks).

#include "core/hooks/RequiredHooks.h"
#include "core/hooks/Signal.h"
#include "tokens/TokenBuilder.h"
#include "tokens/TokenExport.h"
#include "tokens/TokenOrder.h"
#include "tokens/TokenSaving.h"
#include "tokens/designer/DesignerRules.h"

#include <functional>
#include <memory>

namespace vellane::shell {
class Shell;
class Tutorials;
}  // namespace vellane::shell
namespace vellane::core {
struct PlayState;
}
namespace vellane::net {
class ImageLoader;
}

namespace vellane::tokens {

class TokenDesigner;
class TokenList;

struct TokenServices {
    shell::Shell& shell;
    storage::Database& db;
    net::RestClient& rest;
    net::ImageLoader* images = nullptr;
    const stage::ClipLibrary& library;
    const core::PlayState& play;
    std::function<TokenSettings()> settings;
    std::function<bool()> realisticFog;
    std::function<std::int64_t()> currentUser;
    std::function<std::int64_t()> now;
    // The download sync, then `done`.
    std::function<void(std::function<void()> done)> syncServer;
    // A name from the story tools while they open a designer page with it.
    std::function<std::optional<QString>()> generatedName;
    // The first-visit tutorial of the designer; none: no tutorial.
    shell::Tutorials* tutorials = nullptr;
    std::function<void()> makeAreYouSure;
    std::function<void()> removeAreYouSure;
    ExportHooks exporting;

    // The start-up wires every one.
    void listUnset(core::UnsetHooks& unset) const {
        VELLANE_NEED_HOOKS(unset, "TokenServices", images, settings, realisticFog, currentUser, now,
                           syncServer, generatedName, tutorials, makeAreYouSure, removeAreYouSure);
    }
};

// What the map code tells the tokens; the pages built alone leave it empty.
struct MapTokenHooks {
    // Whether the fog of the open game shows the square centred there.
    std::function<bool(QPointF)> squareSeen;

    // The start-up wires it.
    void listUnset(core::UnsetHooks& unset) const { VELLANE_NEED_HOOKS(unset, "MapTokenHooks", squareSeen); }
};

class TokenPages {
public:
    explicit TokenPages(TokenServices services);
    ~TokenPages();
    TokenPages(const TokenPages&) = delete;
    TokenPages& operator=(const TokenPages&) = delete;

    // The one builder of token clips, for every part that shows tokens.
    TokenBuilder& builder() { return *builder_; }
    TokenList& list() { return *list_; }
    TokenDesigner& designer() { return *designer_; }
    TokenSaver& saver() { return *saver_; }

    // The service could not be reached and the request waits for the bar's
    // retry, calling neither of its callbacks: the input blockers that saves
    // and order changes raised come down, so that the page takes taps again.
    void requestGivenUp();

    // The kind of the list and designer last shown, and the design chosen in
    // the list (0 for none).
    TokenKind whichTokenPage() const;
    std::int64_t chosenDesign() const;

    // The hooks of the pages and of the parts they build.
    void listUnset(core::UnsetHooks& unset) const;

    MapTokenHooks mapHooks;

    // Over a map: a tap or a press on a token of the list (the clip carries
    // the design: tokenInfo's dbID, look, name, kind in `which`), a press on
    // a placed token that the user may move, a tap on another's.
    core::Signal<const stage::ClipPtr&> listTappedOnMap;
    core::Signal<const stage::ClipPtr&> listPressedOnMap;
    core::Signal<const stage::ClipPtr&> placedPressed;
    core::Signal<const stage::ClipPtr&> othersTapped;

private:
    void setUpPage(TokenKind kind);
    void saved(const SavedDesign& saved);
    TokenScene scene() const;
    std::optional<QString> randomIcon() const;

    TokenServices services_;
    mutable TokenSettings settings_;
    // Blockers raised for requests and not lowered yet; a late answer to a
    // request given up lowers none of anyone else's.
    int blockersRaised_ = 0;
    std::unique_ptr<TokenBuilder> builder_;
    std::unique_ptr<TokenSaver> saver_;
    std::unique_ptr<TokenOrder> order_;
    std::unique_ptr<TokenExporter> exporter_;
    std::unique_ptr<TokenList> list_;
    std::unique_ptr<TokenDesigner> designer_;
};

}  // namespace vellane::tokens

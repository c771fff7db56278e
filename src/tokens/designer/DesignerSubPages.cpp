// The designer's sub-pages: the icon picker, size and style, parchment and
// icon colour, ring metal, description and the picture export. Each set-up
// runs every time its sub-page is shown.

#include "tokens/designer/TokenDesigner.h"

#include "FWS/FwsMath.h"
#include "core/events/ListenerRegistry.h"
#include "core/text/Wording.h"
#include "net/ImageLoader.h"
#include "platform/stage/ClipLibrary.h"
#include "shell/Random.h"
#include "shell/Shell.h"

namespace vellane::tokens {

using stage::Clip;
using stage::ClipPtr;
using stage::EventType;
using stage::Handler;

namespace {
// Marks placeholder text; outTknDesc must restore the same alpha that setUpTknDesc gave.
constexpr double kPlaceholderAlpha = 0.45;

struct IconThumb {
    QString fileName;
};

bool named(const stage::DisplayObject& child, const char* prefix) {
    return QString::fromStdString(child.name()).startsWith(QLatin1String(prefix));
}
QString afterBtn(const stage::DisplayObject& child) {
    return QString::fromStdString(child.name()).mid(4);  // "btn_Red" gives "Red"
}
}  // namespace

// Called by setUpTokenPg and changeSubPage once the new sub-page is in its holder. There is no
// default case, so a new SubPage value needs its own case here.
void TokenDesigner::setUpSubPage(SubPage which, const ClipPtr& sub) {
    switch (which) {
        case SubPage::Icon:
            return setUpIconBtns(sub);
        case SubPage::SizeStyle:
            return setUpTokenSizeStyle(sub);
        case SubPage::ParchmentColour:
            return setUpParchmentBtns(sub);
        case SubPage::RingColour:
            return setUpRingBtns(sub);
        case SubPage::Description:
            return setUpTknDesc(sub);
        case SubPage::Download:
            return setUpDownloadTkn(sub);
    }
}

namespace {
// The page size is read off the artwork: the number of direct children named tIcon_ and something.
// fillIcons looks holders up by number from 0, so their names must run from tIcon_0 without a gap.
int iconHolders(const Clip& picker) {
    int holders = 0;
    for (const auto& child : picker.children())
        if (named(*child, "tIcon_")) ++holders;
    return holders;
}
}  // namespace

// Builds a throwaway copy of the first sub-page just to count its holders, so the page size can be
// had without the picker on show. It relies on entry 1 staying the icon sub-page.
int TokenDesigner::iconPickerPageSize() {
    return iconHolders(*stage::ClipLibrary::make(subPageEntry(1).page)->child("iconPicker"));
}

void TokenDesigner::setUpIconBtns(const ClipPtr& sub) {
    auto picker = sub->child("iconPicker");
    auto& registry = shell_.context().registry;
    // The page keeps its portrait layout on every screen, and so do its holders.
    bbIconsPageSize = iconHolders(*picker);
    // Weak, so that the arrows' handlers do not keep a picker alive after its sub-page is gone.
    std::weak_ptr<Clip> weak = picker;
    for (const auto& [arrow, step] : {std::pair{"iconFwd", +1}, std::pair{"iconBck", -1}})
        registry.addEL(picker->child(arrow), EventType::Click, Handler([this, weak, step = step] {
                           auto p = weak.lock();
                           if (!p) return;
                           // The index runs on without limit in both directions; wrapIcon brings
                           // it back into the circle. Page -1 of size 4 with 10 icons starts at
                           // -3, which wraps to 7, and shows 7 to 10.
                           iconPgInd += step;
                           fillIcons(p, step);
                       }),
                       "iconPage");
    // Step 0 draws the page at the current iconPgInd and drops no images, as iconsToDrop returns
    // nothing for it.
    fillIcons(picker, 0);
}

// Draws the page at iconPgInd, then looks after the image store: neighbours are requested ahead so
// that the next tap on an arrow finds them under way, and the page two behind is forgotten. The
// step tells which side is behind.
void TokenDesigner::fillIcons(const ClipPtr& picker, int step) {
    const int tilMax = core::callHook(hooks_.tilMax);
    const int s = bbIconsPageSize;
    // Without icons, holders or a way to name an icon, the picker keeps what it shows.
    if (tilMax <= 0 || s <= 0 || !hooks_.iconName) return;
    auto& registry = shell_.context().registry;
    for (const IconSlot& slot : iconPage(iconPgInd, s, tilMax)) {
        auto holder = picker->child("tIcon_" + std::to_string(slot.holder));
        // The child at the bottom is the placeholder or the previous thumbnail. It goes through
        // the registry rather than a plain removal, and the new thumbnail takes the same index,
        // below whatever else the holder contains.
        if (holder->numChildren() > 0) registry.killChild(holder->childAt(0));
        holder->addChildAt(iconThumbnail(hooks_.iconName(slot.number)), 0);
    }
    if (!hooks_.images) return;
    for (const int number : iconNeighbours(iconPgInd, s, tilMax))
        hooks_.images->loadImg({.fileName = "bbicons/" + hooks_.iconName(number), .progressBar = false});
    // The key must be the lower-cased path, folder included, or the entry would not be found and
    // the image would stay in memory.
    for (const int number : iconsToDrop(iconPgInd, step, s, tilMax))
        hooks_.images->loadedImgs.remove(("bbicons/" + hooks_.iconName(number)).toLower());
}

// Builds one picker button from two layers, a parchment texture and the icon symbol. The picture
// is filled in later by the loader; the click is wired at once and works before the picture is
// there.
ClipPtr TokenDesigner::iconThumbnail(const QString& fileName) {
    auto thumb = Clip::make("icon");
    thumb->setAlpha(0.9);
    // The whole thumbnail is the button: its texture takes no pointer and
    // its symbol may be only the texture's mask.
    thumb->setMouseChildren(false);
    thumb->data<IconThumb>().fileName = fileName;
    auto texture = stage::ClipLibrary::make("BBTokenIcon_Parch");
    texture->setName("iconTexture");
    auto symbol = Clip::make("iconSymbol");
    texture->setCacheAsBitmap(true);
    symbol->setCacheAsBitmap(true);
    thumb->addChild(texture);
    thumb->addChild(symbol);
    // With masking, the parchment shows through the shape of the symbol. Without it, the texture
    // is hidden and the symbol itself is drawn in the parchment tint.
    if (core::callHook(hooks_.useMaskingOn)) {
        texture->setMask(symbol);
    } else {
        texture->setVisible(false);
        symbol->setColorTransform(stage::ColorTransform::tint(iconTint("Parch")));
    }
    if (hooks_.images)
        hooks_.images->loadImg({.fileName = "bbicons/" + fileName,
                                .place =
                                    [weak = std::weak_ptr<Clip>(symbol)](const QImage& image) {
                                        // The image may arrive after the picker has turned the
                                        // page, so the symbol is held weakly and a late image for
                                        // a vanished thumbnail is ignored.
                                        if (auto s = weak.lock()) s->graphics().image(image, QPointF(0, 0));
                                    },
                                .progressBar = false});
    shell_.context().registry.addEL(thumb, EventType::Click, Handler([this, fileName] {
                                        if (auto token = designerToken())
                                            builder_.changeTokenIcon(fileName, *token);
                                    }),
                                    "changeTokenIcon");
    return thumb;
}

// Wires the size and style buttons by reading their names: "x2_1" means the second entry of
// tokenSizes and style index 1 of that size. Children with other names are passed over.
void TokenDesigner::setUpTokenSizeStyle(const ClipPtr& sub) {
    for (const auto& child : sub->children()) {
        const QString name = QString::fromStdString(child->name());
        // "x<digit>_<style index>"
        if (name.size() < 4 || name[0] != u'x' || name[2] != u'_') continue;
        // toInt gives 0 for a character that is no digit, and the range check below then skips the
        // child.
        const int digit = name.mid(1, 1).toInt();
        const int style = name.mid(3).toInt();
        if (digit < 1 || digit > static_cast<int>(tokenSizes.size())) continue;
        shell_.context().registry.addEL(child, EventType::Click, Handler([this, digit, style] {
                                            auto token = designerToken();
                                            if (!token) return;
                                            const QString size = QString::fromLatin1(tokenSizes[digit - 1]);
                                            const QStringList styles = ringStyles(size);
                                            // The list of styles depends on the size, so a button
                                            // whose index lies past its end does nothing. The
                                            // selection is stored only after this check.
                                            if (style >= styles.size()) return;
                                            selectedTokenSize = digit - 1;
                                            currentRingStyle = style;
                                            builder_.changeTokenSizeStyle(size, token, styles[style]);
                                            // Needed after the change of size, because the shown
                                            // width and the sizes used by the drag depend on it.
                                            fitDesignerToken();
                                        }),
                                        "changeTokenSizeStyle");
    }
}

// The two rows of buttons are walked side by side by child index, up to the end of the shorter
// one. Only the parchment child's name is tested, so the rows must list their buttons in the same
// order of children.
void TokenDesigner::setUpParchmentBtns(const ClipPtr& sub) {
    auto parchments = sub->child("parchmentColorChoices");
    auto symbols = sub->child("symbolColorChoices");
    auto& registry = shell_.context().registry;
    for (int i = 0; i < parchments->numChildren() && i < symbols->numChildren(); ++i) {
        const auto& parch = parchments->childAt(i);
        if (!named(*parch, "btn")) continue;
        const auto& symbol = symbols->childAt(i);
        // Alpha 0 leaves the button as an unseen touch area over the colours drawn on the page.
        parch->setAlpha(0);
        symbol->setAlpha(0);
        const QString parchColour = afterBtn(*parch), symbolColour = afterBtn(*symbol);
        registry.addEL(parch, EventType::Click, Handler([this, parchColour] {
                           if (auto token = designerToken())
                               builder_.changeTokenParchment(parchColour, *token);
                       }),
                       "clickParchColor");
        registry.addEL(symbol, EventType::Click, Handler([this, symbolColour] {
                           if (auto token = designerToken())
                               builder_.changeTokenIconColor(symbolColour, *token);
                       }),
                       "clickSymbolColor");
    }
}

// A tap changes the metal and the texture and keeps the ring style the token has at that moment,
// which is why the look is read inside the handler.
void TokenDesigner::setUpRingBtns(const ClipPtr& sub) {
    auto choices = sub->child("ringColorChoices");
    for (const auto& child : choices->children()) {
        if (!named(*child, "btn")) continue;
        child->setAlpha(0);
        const QString metal = afterBtn(*child);
        shell_.context().registry.addEL(
            child, EventType::Click, Handler([this, metal] {
                auto token = designerToken();
                if (!token) return;
                const TokenLook& look = tokenInfo(*token).look;
                // Every tap turns up another texture, even on the same metal.
                int texture = look.rTexture;
                // Draws again until the number differs from the present one, so tokenRTexture must
                // leave more than one texture to draw from.
                while (texture == look.rTexture)
                    texture =
                        static_cast<int>(fws::fwsMath::getRand(shell_.context().random, tokenRTexture, 1));
                builder_.changeTokenRing(look.rStyle, metal, texture, builder_.getRingTextureRotation(),
                                         *token);
            }),
            "clickRingColor");
    }
}

// Also run again by createNewToken and clickBBToken while the sub-page is on show, to display the
// description of the design now being edited.
void TokenDesigner::setUpTknDesc(const ClipPtr& sub) {
    auto token = designerToken();
    if (!token) return;
    auto field = sub->child("desc")->field("txt");
    // One text is picked per set-up and kept in descPlaceholder_, as the focus handlers recognise
    // the placeholder by comparing with exactly this string, after it has passed through words.
    descPlaceholder_ = shell_.context().words(shell::pickOne(shell_.context().random, [] {
        std::vector<QString> texts;
        for (const QString& t : defaultCharDescription()) texts.push_back(t);
        return texts;
    }()));
    const QString desc = tokenInfo(*token).tokenDesc;
    const QString shown = desc.isEmpty() ? descPlaceholder_ : desc;
    shell_.context().formatTxt(field, &shown);
    field->setAlpha(desc.isEmpty() ? kPlaceholderAlpha : 1);
    auto& registry = shell_.context().registry;
    std::weak_ptr<stage::TextField> weak = field;
    // Enter writes a new line; the placeholder goes while the user writes.
    registry.addEL(field, EventType::FocusIn, Handler([this, weak] {
                       auto f = weak.lock();
                       if (!f) return;
                       if (f->text() == descPlaceholder_) f->setText({});
                       f->setAlpha(1);
                   }),
                   "descFocusIn");
    std::weak_ptr<Clip> weakSub = sub;
    registry.addEL(field, EventType::FocusOut, Handler([this, weakSub] {
                       if (auto s = weakSub.lock()) outTknDesc(s);
                   }),
                   "outTknDesc");
}

void TokenDesigner::outTknDesc(const ClipPtr& sub) {
    auto field = sub->child("desc")->field("txt");
    // Only blanks go: a line break the user wrote is part of the description.
    const QString text = core::removeSpaces(field->text());
    if (text != field->text()) field->setText(text);
    // Once the placeholder is back, the comparison below fails and nothing is stored.
    if (text.isEmpty()) {
        field->setText(descPlaceholder_);
        field->setAlpha(kPlaceholderAlpha);
    }
    // An emptied field leaves the design's earlier description in place.
    if (field->text() != descPlaceholder_)
        if (auto token = designerToken()) tokenInfo(*token).tokenDesc = field->text();
}

void TokenDesigner::setUpDownloadTkn(const ClipPtr& sub) {
    shell_.context().registry.addEL(sub->child("downloadToken_btn"), EventType::Click, Handler([this] {
                                        auto token = designerToken();
                                        // Name and token are read at the tap, so the export
                                        // carries the latest name, which for an unnamed design is
                                        // the placeholder text.
                                        if (token) exporter_.saveTokenPNG(token, tokenInfo(*token).tokenName);
                                    }),
                                    "saveTokenPNG");
}

}  // namespace vellane::tokens

/*
 * Builds a token clip from a request and later swaps single layers of its look. makeToken picks a
 * frame that the clip library has, attaches the token's info, dresses the layers through the same
 * change methods that later edits use, scales the clip to the size asked for and lets the status
 * decide the finishing step. The info on the clip is the state these methods share: builtSize
 * names the art classes, while look keeps the values in use after fallbacks. Between calls the
 * builder itself remembers the designer's token and the last ring rotation.
 */
#include "tokens/TokenBuilder.h"

#include "FWS/FwsMath.h"
#include "core/events/ListenerRegistry.h"
#include "platform/stage/TextField.h"
#include "platform/stage/Tween.h"

#include <QFont>
#include <QFontMetricsF>

namespace vellane::tokens {

using stage::Clip;
using stage::ClipPtr;
using stage::EventType;

namespace {

QString sizeCode(int n) {
    return QStringLiteral("X%1").arg(n);
}

int stackIndexFor(int wanted, const Clip& dest) {
    // The clip must already be a child of dest: with no children the upper bound would be -1,
    // below the lower one, which std::clamp does not allow. With 4 children, kLast becomes 3.
    return std::clamp(wanted, 0, dest.numChildren() - 1);
}

// A handler that reaches the token without keeping it alive.
template <class F>
stage::Handler onToken(const ClipPtr& token, F f) {
    return stage::Handler([weak = std::weak_ptr<Clip>(token), f] {
        if (auto t = weak.lock()) f(t);
    });
}

}  // namespace

// The library, listeners, random source and settings are kept as references and must outlive the
// builder. A changed setting therefore counts from its next use, and scene is called anew for each
// token.
TokenBuilder::TokenBuilder(const stage::ClipLibrary& library, core::ListenerRegistry& listeners,
                           fws::RandomSource& random, const TokenSettings& settings,
                           std::function<TokenScene()> scene, TokenHooks hooks)
    : library_(library),
      listeners_(listeners),
      random_(random),
      settings_(settings),
      scene_(std::move(scene)),
      hooks_(std::move(hooks)) {}

int TokenBuilder::randomInt(int high, int low) {
    return static_cast<int>(fws::fwsMath::getRand(random_, high, low));
}

QString TokenBuilder::frameClass(QString& tSize, QString& rStyle) const {
    int n = sizeNumber(tSize);
    // A style that the library lacks gives way to the circle at the same size before the size
    // shrinks, and is not tried again lower down. With only X1 circles available, X3 Runic tries
    // X3Token_Runic, X3Token_Circle, X2Token_Circle and X1Token_Circle. On success both arguments
    // hold what was found; on failure tSize is untouched, but rStyle has become Circle.
    for (;;) {
        QString name = sizeCode(n) + QStringLiteral("Token_") + rStyle;
        if (library_.has(name.toStdString())) {
            tSize = sizeCode(n);
            return name;
        }
        if (rStyle != u"Circle")
            rStyle = QStringLiteral("Circle");
        else if (n > 1)
            --n;
        else
            return {};
    }
}

ClipPtr TokenBuilder::makeToken(TokenRequest request) {
    const TokenScene scene = scene_();
    QString built = request.look.tSize;
    QString style = request.look.rStyle;
    const QString frame = frameClass(built, style);
    if (frame.isEmpty()) throw std::runtime_error("the clip library has no token frames");
    const int requested = sizeNumber(request.look.tSize);

    ClipPtr token = library_.create(frame.toStdString());
    // The info has to be on the clip before the layers are dressed, because tokenInfo throws for a
    // clip without it.
    TokenInfo& info = token->data<TokenInfo>();
    info.newToken = request.newToken;

    TokenLook look = request.look;
    const bool placing = request.where == u"addATokenToTheMap" || request.where == u"moveTokenFromBB" ||
                         request.where == u"grabToken";
    // A foe gets a fresh ring only when it is put on a map. A rebuild passes
    // "changetokensizestyle" as where, so resizing keeps the ring.
    if (scene.onMap && request.which == u"foe" && placing && settings_.foeTokenRingRandomOn) {
        look.rTexture = randomInt(tokenRTexture, 1);
        look.rRotation = getRingTextureRotation();
    }
    look.rStyle = style;
    info.look = look;
    info.look.tSize = built;
    // The change methods below name their art by builtSize, so it must be set before they run.
    info.builtSize = sizeNumber(built);
    info.displayOrder = request.displayOrder;
    info.dbID = request.dbID;
    info.which = request.which;
    info.tokenOwner = request.tokenOwner != 0 ? request.tokenOwner : scene.currentUser;
    info.id = request.id;

    // Composited as one picture, so that fading the token fades it evenly.
    token->setBlendMode(stage::BlendMode::Layer);
    auto icon = token->child("tokenIcon");
    icon->child("symbol")->setCacheAsBitmap(true);
    icon->child("colour")->setCacheAsBitmap(true);

    changeTokenParchment(look.pColor, *token);
    changeTokenIconColor(look.iColor, *token);
    changeTokenIcon(look.tIcon, *token);
    changeTokenRing(look.rStyle, look.rColor, look.rTexture, look.rRotation, *token);

    info.tokenName = request.tokenName;
    info.tokenDesc = request.tokenDesc;
    token->setPosition(request.x, request.y);
    info.tStatus = request.status;

    info.look.tSize = sizeCode(requested);
    // Stretches the frame to make up for a size the library lacked: X3 asked and X1 built gives
    // scale 3 and a baseSize of 300. Both sizes are taken before the finishing step, which may
    // rescale the clip.
    token->setScale(static_cast<double>(requested) / info.builtSize);
    info.baseSize = tokenWidth(*token);
    info.pressSize = info.baseSize * (1 + sizeIncrease);

    if (request.dest) {
        request.dest->addChild(token);
        if (request.zPos) request.dest->setChildIndex(*token, stackIndexFor(*request.zPos, *request.dest));
    }

    switch (request.status) {
        case TokenStatus::Designing:
            finishDesigning(token);
            break;
        case TokenStatus::BB:
            finishList(token, request, scene);
            break;
        case TokenStatus::OnMap:
            finishOnMap(token, scene);
            break;
        case TokenStatus::Chat:
            token->setPosition(45, 45);
            token->setRotation(randomInt(25, 8));
            token->setCacheAsBitmap(true);
            break;
        case TokenStatus::MapDrag:
            // It only moves while it follows the pointer: one picture, blitted.
            token->setCacheAsBitmap(true);
            break;
        case TokenStatus::DiceSets:
            break;
    }
    return token;
}

void TokenBuilder::finishDesigning(const ClipPtr& token) {
    // Keeps the designer's token alive until the next one is built; randomizeToken works on it.
    buildingToken_ = token;
    if (hooks_.designerPress)
        listeners_.addEL(token, EventType::MouseDown, onToken(token, hooks_.designerPress), "moveTokenOn");
    token->setAlpha(0);
    stage::tween(token, {{stage::TweenProperty::Alpha, 1}},
                 {.seconds = 8.0 / 24, .ease = stage::Ease::SineIn});
}

void TokenBuilder::finishList(const ClipPtr& token, const TokenRequest& request, const TokenScene& scene) {
    TokenInfo& info = tokenInfo(*token);
    // The width comes before the name, because the caption undoes the scale that the token has at
    // that moment. A frame of builtSize 2 gets scale 0.4. The sizes set here replace those that
    // makeToken measured.
    setTokenWidth(*token, 80);
    info.baseSize = 80;
    info.pressSize = 84;
    addListName(token, info.tokenName);
    if (!scene.onMap) {
        if (hooks_.listTap)
            listeners_.addEL(token, EventType::Click, onToken(token, hooks_.listTap), "clickBBToken");
    } else {
        if (hooks_.listTapOnMap)
            listeners_.addEL(token, EventType::Click, onToken(token, hooks_.listTapOnMap), "clickBBTokenMap");
        if (hooks_.listPressOnMap)
            listeners_.addEL(token, EventType::MouseDown, onToken(token, hooks_.listPressOnMap),
                             "moveTokenFromBB");
    }
    if (request.zInd && request.dest)
        request.dest->setChildIndex(*token, stackIndexFor(*request.zInd, *request.dest));
    info.tokenOwner = scene.currentUser;
    if (info.dbID && *info.dbID == clickedBBToken && hooks_.addTMover) hooks_.addTMover(token);
}

// The name under a token of the list, in stage units whatever the token's
// scale, shortened with an ellipsis where it is wider than its place.
void TokenBuilder::addListName(const ClipPtr& token, const QString& tokenName) const {
    // Removed before the early return, so an empty name leaves the token without a caption.
    if (auto old = token->find("listName")) token->removeChild(*old);
    if (tokenName.isEmpty() || !library_.has("TokenListName")) return;
    auto caption = library_.create("TokenListName");
    caption->setName("listName");
    caption->setMouseEnabled(false);
    caption->setMouseChildren(false);
    const double scale = token->scaleX();
    // At token scale 0.4 the caption gets scale 2.5 and y 90, which the token shrinks back to 1
    // and 36.
    caption->setScale(1 / scale);
    caption->setY(kListNameY / scale);
    auto field = caption->field("txt");
    QFont font(field->format().font);
    font.setPixelSize(qRound(field->format().size));
    font.setBold(field->format().bold);
    field->setText(QFontMetricsF(font).elidedText(tokenName, Qt::ElideRight, field->boxWidth() - 6));
    token->addChild(caption);
}

bool TokenBuilder::seenInFog(const Clip& token, const TokenScene& scene) const {
    const QPointF at(token.x(), token.y());
    // An X2 token is centred where four squares meet, so one seen square of the four is enough. At
    // (200, 200) they are centred at (150, 150), (250, 150), (150, 250) and (250, 250). Other
    // sizes ask only for the square at their own position.
    if (tokenInfo(const_cast<Clip&>(token)).look.tSize != u"X2") return scene.squareSeen(at);
    for (QPointF d : {QPointF(-50, -50), QPointF(50, -50), QPointF(-50, 50), QPointF(50, 50)})
        if (scene.squareSeen(at + d)) return true;
    return false;
}

void TokenBuilder::finishOnMap(const ClipPtr& token, const TokenScene& scene) {
    TokenInfo& info = tokenInfo(*token);
    // A placed token is composed once (its masked icon, its ring) and then
    // blitted: a map of many tokens pans as lightly as one without.
    token->setCacheAsBitmap(true);
    // With realistic fog, or none, the token is left as it is. Otherwise, in an unseen square, the
    // cartographer gets it at half opacity and other users do not see it.
    if (scene.inGame && scene.fogOn && !scene.realisticFog) {
        if (seenInFog(*token, scene))
            token->setAlpha(1);
        else if (scene.cartographer)
            token->setAlpha(0.5);
        else
            token->setVisible(false);
    }
    // Multiplies the scale that makeToken set, so an X2 token on an X1 frame goes from 2 to 1.7.
    // baseSize keeps the value from before.
    token->setScale(token->scaleX() * 0.85);
    if (settings_.tokenWobbleOn) {
        if (doNotWobble)
            doNotWobble = false;
        else
            token->setRotation(randomInt(tokenRotation, -tokenRotation));
    }
    if (scene.cartographer || info.tokenOwner == scene.currentUser) {
        if (hooks_.mapPress)
            listeners_.addEL(token, EventType::MouseDown, onToken(token, hooks_.mapPress), "moveTokenOnMap");
        return;
    }
    // Someone else's token grows a little under the finger and names itself.
    auto restSize = std::make_shared<std::optional<double>>();
    listeners_.addEL(token, EventType::MouseDown,
                     onToken(token,
                             [restSize](const ClipPtr& t) {
                                 // The handlers share restSize. Only the first press fills it, so
                                 // presses without a release between them do not add up: from 0.85
                                 // the token goes to 0.935 each time.
                                 if (!*restSize) *restSize = t->scaleX();
                                 t->setScale(**restSize * 1.1);
                             }),
                     "growToken");
    auto shrink = [restSize](const ClipPtr& t) {
        if (*restSize) t->setScale(**restSize);
    };
    listeners_.addEL(token, EventType::MouseUp, onToken(token, shrink), "shrinkToken");
    listeners_.addEL(token, EventType::RollOut, onToken(token, shrink), "shrinkToken");
    if (hooks_.justClickToken)
        listeners_.addEL(token, EventType::Click, onToken(token, hooks_.justClickToken), "justClickToken");
}

QString TokenBuilder::builtSizeCode(const Clip& token) const {
    // Art follows the frame that was built, not the size asked for: an X3 token on an X1 frame
    // wears X1 layers.
    const TokenInfo* info = findTokenInfo(token);
    return sizeCode(info ? info->builtSize : 1);
}

ClipPtr TokenBuilder::layerArt(const QString& className) const {
    const std::string name = className.toStdString();
    // A missing class gives null, and the callers then leave the layer as it is.
    return library_.has(name) ? library_.create(name) : nullptr;
}

void TokenBuilder::replaceLayer(Clip& holder, stage::DisplayObjectPtr art) {
    if (holder.numChildren() > 0) listeners_.killChild(holder.childAt(0));
    holder.addChild(std::move(art));
}

void TokenBuilder::changeTokenParchment(const QString& pColor, Clip& token) {
    const QString colour = colourIndex(pColor) < 0 ? QString::fromLatin1(tokenPColors[0].name) : pColor;
    if (auto art = layerArt(builtSizeCode(token) + QStringLiteral("Parchment_") + colour))
        replaceLayer(*token.child("parchment"), art);
    tokenInfo(token).look.pColor = colour;
}

void TokenBuilder::changeTokenIconColor(const QString& iColor, Clip& token) {
    const QString colour = colourIndex(iColor) < 0 ? QString::fromLatin1(tokenPColors[0].name) : iColor;
    tokenInfo(token).look.iColor = colour;
    auto icon = token.child("tokenIcon");
    auto layer = icon->child("colour");
    auto symbol = icon->child("symbol");
    // Either the coloured layer shows through the symbol as its mask, or the symbol itself is
    // tinted. Each branch undoes the other's work, so a token can be recoloured after the setting
    // has changed.
    if (settings_.useMaskingOn) {
        layer->setVisible(true);
        if (auto art = layerArt(builtSizeCode(token) + QStringLiteral("TokenIcon_") + colour))
            replaceLayer(*layer, art);
        symbol->setColorTransform({});
        // The mask is the symbol holder, so changeTokenIcon can swap the picture inside it without
        // setting the mask again.
        layer->setMask(symbol);
    } else {
        layer->setMask(nullptr);
        layer->setVisible(false);
        symbol->setColorTransform(stage::ColorTransform::tint(iconTint(colour)));
    }
}

void TokenBuilder::changeTokenIcon(const QString& tIcon, Clip& token) {
    // Only a plain catalogue name may become part of the cache path.
    const QString name = isPlainIconName(tIcon) ? tIcon : QString::fromLatin1(makeTokenDefaultIcon);
    tokenInfo(token).look.tIcon = name;
    auto symbol = token.child("tokenIcon")->child("symbol");
    // Each call puts in an empty holder at once and gives the loader a weak pointer to it. A
    // picture that comes late is drawn into the holder it was requested for, or dropped if that is
    // gone, so it cannot land on a newer icon.
    ClipPtr holder = Clip::make("iconImage");
    replaceLayer(*symbol, holder);
    if (!hooks_.loadIcon) return;
    const QString file = builtSizeCode(token).toLower() + QStringLiteral("icons/") + name;
    hooks_.loadIcon(file, [weak = std::weak_ptr<Clip>(holder)](const QImage& image) {
        if (auto h = weak.lock()) h->graphics().image(image, QPointF(0, 0));
    });
}

void TokenBuilder::changeTokenRing(const QString& rStyle, const QString& rColor, int rTexture, int rRotation,
                                   Clip& token) {
    TokenInfo& info = tokenInfo(token);
    const QString size = builtSizeCode(token);
    // Each value that does not fit is replaced on its own: the style by Circle, the metal by the
    // first one, the texture by 1. Only a circle keeps its rotation; other styles are held at 0.
    const QString style = ringStyles(size).contains(rStyle) ? rStyle : QStringLiteral("Circle");
    const QString metal = metalIndex(rColor) < 0 ? QString::fromLatin1(tokenRColors[0]) : rColor;
    const int texture = rTexture >= 1 && rTexture <= tokenRTexture ? rTexture : 1;
    const int rotation = style == u"Circle" ? rRotation : 0;

    auto ring = token.child("ring");
    if (auto art = layerArt(size + style + u'_' + metal + QString::number(texture))) {
        const double w = art->width();
        // Puts the centre of the art on the holder's origin, so that the rotation set below turns
        // the ring in place. Art 100 wide goes to (-50, -50).
        art->setPosition(-w / 2, -w / 2);
        replaceLayer(*ring, art);
    }
    ring->setRotation(rotation);
    ring->setPosition(0, 0);
    if (auto bevel = layerArt(size + style + QStringLiteral("_Bevel")))
        replaceLayer(*token.child("bevel"), bevel);
    if (auto shadow = layerArt(size + style + QStringLiteral("_DropShadow")))
        replaceLayer(*token.child("dropShadow"), shadow);
    info.look.rStyle = style;
    info.look.rColor = metal;
    info.look.rTexture = texture;
    info.look.rRotation = rotation;
}

ClipPtr TokenBuilder::changeTokenSizeStyle(const QString& tSize, const ClipPtr& token,
                                           const QString& rStyle) {
    const TokenInfo old = tokenInfo(*token);
    if (old.look.tSize == tSize && old.look.rStyle == rStyle) return token;
    Clip* parent = token->parent();
    TokenLook look = old.look;
    look.tSize = tSize;
    look.rStyle = rStyle;
    // makeToken repeats the finishing step for the old status, so handlers are attached anew and
    // the caller must go on with the returned pointer. The old token stays in place while this
    // runs, and remains there if makeToken throws.
    ClipPtr rebuilt =
        makeToken({.look = look,
                   .tokenName = old.tokenName,
                   .tokenDesc = old.tokenDesc,
                   .status = old.tStatus,
                   .dest = token->parentPtr(),
                   .x = token->x(),
                   .y = token->y(),
                   .newToken = old.newToken,
                   .displayOrder = old.displayOrder,
                   .dbID = old.dbID,
                   .which = old.which,
                   .where = "changetokensizestyle",
                   .tokenOwner = old.tokenOwner,
                   .id = old.id,
                   .zPos = parent ? std::optional<int>(parent->childIndex(*token)) : std::nullopt});
    listeners_.killChild(token);
    return rebuilt;
}

int TokenBuilder::getRingTextureRotation() {
    int rotation = 0;
    // Draws again until the quarter turn differs from the last one: after 90, a 1 is rejected and
    // a 3 gives 270. A random source that kept repeating one value could hold this loop forever.
    do rotation = randomInt(3, 0) * 90;
    while (rotation == prevRingTextureRotation_);
    prevRingTextureRotation_ = rotation;
    return rotation;
}

void TokenBuilder::randomizeToken() {
    if (!buildingToken_) return;
    Clip& token = *buildingToken_;
    const QString parchment =
        QString::fromLatin1(tokenPColors[static_cast<std::size_t>(randomInt(11, 0))].name);
    const QString ink = QString::fromLatin1(tokenPColors[static_cast<std::size_t>(randomInt(11, 0))].name);
    const QString metal = QString::fromLatin1(tokenRColors[static_cast<std::size_t>(randomInt(7, 0))]);
    const int texture = randomInt(tokenRTexture, 1);
    const int rotation = getRingTextureRotation();
    changeTokenParchment(parchment, token);
    // An empty catalogue keeps the icon that the token has.
    if (auto icon = hooks_.randomIcon ? hooks_.randomIcon() : std::nullopt) changeTokenIcon(*icon, token);
    changeTokenIconColor(ink, token);
    changeTokenRing(tokenInfo(token).look.rStyle, metal, texture, rotation, token);
}

QString normalizeTokenName(const QString& tokenName, int tokenCount, int highestInstance) {
    // A lone Orc stays "Orc"; once a second is placed, they read "Orc 1" and "Orc 2".
    if (tokenCount > 1 || (tokenCount == 1 && highestInstance > 1))
        return tokenName + u' ' + QString::number(tokenCount);
    return tokenName;
}

}  // namespace vellane::tokens

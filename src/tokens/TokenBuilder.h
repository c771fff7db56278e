#pragma once

// The one way a token clip is made, and the operations that change one part
// of its look in place. Each look is a frame class of the clip library with
// a holder per layer; every layer is a library class named after the look
// ("X1Parchment_Red", "X1Runic_Gold3", ...).
//
//   builder.makeToken({.look = look, .tokenName = name, .status = TokenStatus::BB,
//                      .dest = strip, .x = 85 * order, .y = 60, .displayOrder = order});

#include "FWS/Random.h"
#include "platform/stage/ClipLibrary.h"
#include "tokens/TokenClip.h"

#include <QImage>

#include <functional>
#include <limits>

namespace vellane::core {
class ListenerRegistry;
}

namespace vellane::tokens {

// The user options that the builder reads (all on by default).
struct TokenSettings {
    bool useMaskingOn = true;
    bool tokenWobbleOn = true;
    bool foeTokenRingRandomOn = true;
};

// Where tokens are being built: the page, the fog of the open game, the user.
struct TokenScene {
    bool onMap = false;  // a map or game page is shown
    bool inGame = false;
    bool fogOn = false;  // the open game's fog of war is on
    bool realisticFog = true;
    bool cartographer = false;
    std::int64_t currentUser = 0;
    // Whether the fog's visibility grid holds the square centred there with
    // an alpha above 0. A scene without fog sees every square.
    std::function<bool(QPointF squareCentre)> squareSeen = [](QPointF) { return true; };
};

// What the rest of the application does with a token once it is built.
struct TokenHooks {
    // Brings a catalogue picture ("x1icons/bow.png") and hands it to `place`
    // once it has come; it may call back at once or never.
    std::function<void(const QString& fileName, std::function<void(const QImage&)> place)> loadIcon;
    // One random icon file name of the catalogue, or nothing when it is empty.
    std::function<std::optional<QString>()> randomIcon;
    std::function<void(const stage::ClipPtr&)> designerPress;   // press on the designer token
    std::function<void(const stage::ClipPtr&)> listTap;         // tap on a list copy off the map
    std::function<void(const stage::ClipPtr&)> listTapOnMap;    // tap on a list copy over a map
    std::function<void(const stage::ClipPtr&)> listPressOnMap;  // press on a list copy over a map
    std::function<void(const stage::ClipPtr&)> mapPress;        // press on a placed token one may move
    std::function<void(const stage::ClipPtr&)> justClickToken;  // tap on someone else's placed token
    std::function<void(const stage::ClipPtr&)> addTMover;       // the chosen list copy
};

// Everything makeToken needs of one token.
struct TokenRequest {
    TokenLook look;
    QString tokenName;
    QString tokenDesc;
    TokenStatus status = TokenStatus::Designing;
    stage::ClipPtr dest;
    double x = 0, y = 0;
    bool newToken = false;
    int displayOrder = 0;
    // List copies only: the stacking index to take (0 first; kLast or any
    // index beyond the top: on top); none leaves it on top.
    std::optional<int> zInd;
    std::optional<std::int64_t> dbID;
    QString which;
    QString where = "dunno";      // the calling operation, for the foe ring re-roll
    std::int64_t tokenOwner = 0;  // 0: the signed-in account
    std::int64_t id = 0;
    std::optional<int> zPos;  // the stacking index to take at once
};
inline constexpr int kLast = std::numeric_limits<int>::max();

class TokenBuilder {
public:
    TokenBuilder(const stage::ClipLibrary& library, core::ListenerRegistry& listeners,
                 fws::RandomSource& random, const TokenSettings& settings, std::function<TokenScene()> scene,
                 TokenHooks hooks);

    stage::ClipPtr makeToken(TokenRequest request);

    void changeTokenParchment(const QString& pColor, stage::Clip& token);
    void changeTokenIconColor(const QString& iColor, stage::Clip& token);
    void changeTokenIcon(const QString& tIcon, stage::Clip& token);
    void changeTokenRing(const QString& rStyle, const QString& rColor, int rTexture, int rRotation,
                         stage::Clip& token);
    // Rebuilds the token in its place when the size or the style differs;
    // gives the token that stands there afterwards.
    stage::ClipPtr changeTokenSizeStyle(const QString& tSize, const stage::ClipPtr& token,
                                        const QString& rStyle = "Circle");

    // The caption under a copy of the list, replacing the one it had.
    void addListName(const stage::ClipPtr& token, const QString& tokenName) const;

    // A quarter turn, never the one drawn last (the first is never 0).
    int getRingTextureRotation();
    // A random look for the designer token, keeping its size and style.
    void randomizeToken();

    // The last token built for the designer.
    const stage::ClipPtr& buildingToken() const { return buildingToken_; }
    // Set by the placement test: the next placed token stands upright.
    bool doNotWobble = false;
    // The design chosen in the list, 0 when none.
    std::int64_t clickedBBToken = 0;

    // The frame class that a size and style are built with, after falling
    // back to the circle and then to smaller sizes; empty when there is none.
    QString frameClass(QString& tSize, QString& rStyle) const;

private:
    void replaceLayer(stage::Clip& holder, stage::DisplayObjectPtr art);
    stage::ClipPtr layerArt(const QString& className) const;
    void finishDesigning(const stage::ClipPtr& token);
    void finishList(const stage::ClipPtr& token, const TokenRequest& request, const TokenScene& scene);
    static constexpr double kListNameY = 36;  // below the centre of a listed token, stage units
    void finishOnMap(const stage::ClipPtr& token, const TokenScene& scene);
    bool seenInFog(const stage::Clip& token, const TokenScene& scene) const;
    QString builtSizeCode(const stage::Clip& token) const;
    int randomInt(int high, int low);

    const stage::ClipLibrary& library_;
    core::ListenerRegistry& listeners_;
    fws::RandomSource& random_;
    const TokenSettings& settings_;
    std::function<TokenScene()> scene_;
    TokenHooks hooks_;
    stage::ClipPtr buildingToken_;
    int prevRingTextureRotation_ = 0;
};

// The name a placed token shows: its name, and its instance number when it
// is above 1, or when it is 1 while a later instance of the design exists
// (`highestInstance` is the highest count among the design's placements).
QString normalizeTokenName(const QString& tokenName, int tokenCount, int highestInstance);

}  // namespace vellane::tokens

// The dice roller as a player meets it in the whole application on the
// real service: its sub-pages, the lines that edit a set and what leaving
// the page stores, and rolls off and in the game, public and hidden.

#include "account/IdleLock.h"
#include "support/PlayerAtTable.h"

using vellane::core::PageKey;

namespace {

using vellane::testing::WholeApp;
namespace stage = vellane::stage;

class DiceInUse : public vellane::testing::PlayerAtTable {
protected:
    void openRoller() {
        ASSERT_TRUE(app->take("RB_diceSets"));
        ASSERT_TRUE(app->onPage(PageKey::dicesets));
        passTutorial();
        ASSERT_TRUE(app->until([&] { return line(0) && app->settled(); }));
        app->run(600);
    }
    stage::ClipPtr subPage() {
        return std::dynamic_pointer_cast<stage::Clip>(app->driver().find("diceSets_int"));
    }
    stage::ClipPtr list() { return sub(subPage(), "diceSets"); }
    stage::ClipPtr line(int i) { return sub(list(), "diceSet" + std::to_string(i)); }
    QString header() { return textOf(sub(subPage(), "pgID"), "idLine"); }
    // A tap that waits for what it starts to end.
    void tapAndSettle(const stage::DisplayObjectPtr& object, double ms = 800) {
        ASSERT_TRUE(object);
        ASSERT_TRUE(app->until([&] { return app->settled() && !app->app().layers().invisilock->visible(); }));
        app->driver().tap(object);
        app->run(ms);
        ASSERT_TRUE(app->until([&] { return app->settled(); }));
    }
    void arrow(const char* which) {
        tapAndSettle(sub(sub(subPage(), "pgID"), which), 1200);
        app->until([&] { return app->settled() && !app->requestsOut(); }, 10'000);
        app->run(600);
    }
    QString die(int i) {
        auto holder = sub(line(i), "dieHolder");
        for (const char* d : {"d2", "d4", "d6", "d8", "d10", "d12", "d20", "d100"})
            if (sub(holder, d)) return d;
        return "(no die)";
    }
    stage::ClipPtr rollOverlay() {
        return std::dynamic_pointer_cast<stage::Clip>(
            app->driver().exists("rollOverlay") ? app->driver().find("rollOverlay") : nullptr);
    }
    // A roll of the line, its overlay read and closed: who rolled, the total, the formula, the remark.
    QStringList roll(int i) {
        tapAndSettle(sub(line(i), "rollIt"), 1500);
        EXPECT_TRUE(app->until([&] { return rollOverlay() && !app->app().layers().invisilock->visible(); }));
        auto msg = sub(rollOverlay(), "msg");
        const QStringList read{oneLine(textOf(msg, "uRolled")), textOf(msg, "theRoll"), textOf(msg, "onWut"),
                               oneLine(textOf(msg, "lowHigh"))};
        if (!rollOverlay()) return read;
        pressAt(sub(rollOverlay(), "msg"));
        app->run(400);
        EXPECT_FALSE(rollOverlay()) << "a click on the overlay closes it";
        app->until([&] { return !app->requestsOut(); }, 10'000);
        return read;
    }
    void rename(int i, const QString& name) {
        tapAndSettle(sub(line(i), "rename_btn"), 200);
        auto field = line(i)->field("diceSetName");
        field->setText(name);
        app->stage().setFocus(nullptr);
        app->run(200);
    }
    // A set as the service keeps it for mira.
    QJsonObject storedSet(std::int64_t id) {
        const QJsonObject table = mira.answer({.method = vellane::net::Get,
                                               .page = mira.path("diceSets"),
                                               .conditional = {{"If-Modified-Since", "0"}}});
        for (const auto& v : table.value("results").toArray())
            if (v.toObject().value("id").toInteger() == id) return v.toObject();
        return {};
    }
    // The remark of a roll read off its overlay, as the chat's text carries it.
    static QString remark(const QStringList& read) { return read[3].isEmpty() ? QString() : "\r" + read[3]; }
    // A foe of the host's own placed on the game's map at the service, as
    // the host's device stores it; the device learns of it at the sign-in.
    void placeHostsFoe(const QString& name) {
        const auto design = host.answer({.method = vellane::net::Post,
                                         .page = host.path("tokens"),
                                         .body = QJsonObject{{"typeId", "foe"},
                                                             {"tokenName", name},
                                                             {"tIcon", "bow.png"},
                                                             {"lastModified", static_cast<qint64>(++clock)}}})
                                .value("tokenId")
                                .toInteger();
        ASSERT_GT(design, 0) << "the service made no design";
        const QJsonObject row =
            vellane::testing::gameTokenRow(game, 1, 1, "foe", design, host.id, ++clock, 100, 0);
        ASSERT_LT(
            host.call({.method = vellane::net::Put, .page = host.path("gameDataTest"), .body = row}).status,
            300);
    }
    stage::ClipPtr placedTokens() { return sub(app->app().layers().maps, "tokens"); }
    // The strip that the bottom bar shows, by its name.
    std::string barStrip() {
        auto parchment = sub(bar(), "parchment");
        if (!parchment || parchment->numChildren() == 0) return "(none)";
        return parchment->childAt(parchment->numChildren() - 1)->name();
    }
    QJsonArray rollsAt(vellane::testing::ServiceAccount& who) {
        QJsonArray out;
        for (const auto& r : roomAt(who))
            if (r.toObject().value("verb").toString() == "rolled") out.append(r);
        return out;
    }
};

TEST_F(DiceInUse, TheDefaultsStartWithOneSetWhoseEditsLeavingThePageStores) {
    enter();
    openRoller();
    EXPECT_EQ(header(), "Set Up Your Dice");
    EXPECT_EQ(oneLine(textOf(subPage(), "instr")),
              "These Dice Sets will apply to all new Characters. Use the arrows to change a Character's dice "
              "or roll in a game.");
    EXPECT_TRUE(oneLine(textOf(list())).contains("above or below a dice set's parts to change it. Ex: "))
        << textOf(list()).toStdString();
    EXPECT_EQ(textOf(line(0), "diceSetName"), "Dice Set 1");
    EXPECT_EQ(textOf(sub(line(0), "numDie")), "1d");
    EXPECT_EQ(textOf(sub(line(0), "amtBonus")), "+0");
    EXPECT_EQ(die(0), "d20");
    EXPECT_FALSE(WholeApp::present(sub(line(0), "delete_btn"))) << "the first set cannot be deleted";
    EXPECT_FALSE(WholeApp::present(sub(line(0), "visibleToggle"))) << "no visibility off a game";
    EXPECT_FALSE(line(1));

    struct Edit {
        const char* button;
        const char* shows;
        const char* value;
    };
    for (const Edit& e :
         {Edit{"numberDieDown", "numDie", "1d"}, Edit{"numberDieUp", "numDie", "2d"},
          Edit{"amountBonusDown", "amtBonus", "-1"}, Edit{"dieHolderDown", "", "d12"},
          Edit{"dieHolderUp", "", "d20"}, Edit{"dieHolderUp", "", "d100"}, Edit{"dieHolderUp", "", "d2"}}) {
        SCOPED_TRACE(e.button);
        tapAndSettle(sub(line(0), e.button));
        EXPECT_EQ(*e.shows ? textOf(sub(line(0), e.shows)) : die(0), e.value);
    }

    // A new set after the first, and gone again.
    tapAndSettle(sub(sub(list(), "addDiceSet"), "d6"), 1000);
    ASSERT_TRUE(line(1));
    EXPECT_EQ(textOf(line(1), "diceSetName"), "Dice Set 2");
    EXPECT_EQ(die(1), "d6");
    ASSERT_TRUE(WholeApp::present(sub(line(1), "delete_btn")));
    tapAndSettle(sub(line(1), "delete_btn"), 1000);
    EXPECT_FALSE(line(1));

    // A name of blanks keeps the old one; blanks around a name are trimmed.
    rename(0, "   ");
    EXPECT_EQ(textOf(line(0), "diceSetName"), "Dice Set 1");
    rename(0, "  Axe & Bob's ");
    EXPECT_EQ(textOf(line(0), "diceSetName"), "Axe & Bob's");

    EXPECT_TRUE(column("SELECT id FROM diceSets").isEmpty()) << "nothing is stored before a saving point";
    back();
    ASSERT_TRUE(app->onPage(PageKey::homePage));
    EXPECT_EQ(column("SELECT id || ' ' || dsName || ' ' || amt || 'd' || dieValue || ' ' || bonus || ' ' || "
                     "dieVisible || ' ' || tokenId FROM diceSets"),
              QStringList{"1 Axe <AMPERSAND> Bob<SINGLE-QUOTE>s 2d2 -1 1 -99"});
    // The service has it as typed, under the same id.
    ASSERT_TRUE(app->until([&] { return !app->requestsOut(); }, 10'000));
    const QJsonObject set = storedSet(1);
    EXPECT_EQ(set.value("dsName").toString(), "Axe & Bob's");
    EXPECT_EQ(set.value("tokenId").toInteger(), -99);
    EXPECT_EQ(set.value("amt").toInteger(), 2);
    EXPECT_EQ(set.value("dieValue").toInteger(), 2);
    EXPECT_EQ(set.value("bonus").toInteger(), -1);
    EXPECT_EQ(set.value("color").toInteger(), 0);
}

TEST_F(DiceInUse, TheArrowsRunFromTheDefaultsThroughTheCharactersAndTheGame) {
    enter();
    openRoller();
    struct Step {
        const char* arrow;
        const char* header;
    };
    for (const Step& s :
         {Step{"pgFwd", "Character Dice Sets"}, Step{"pgFwd", "Raid"}, Step{"pgFwd", "Set Up Your Dice"},
          Step{"pgBck", "Raid"}, Step{"pgBck", "Character Dice Sets"}}) {
        SCOPED_TRACE(std::string(s.arrow) + " to " + s.header);
        arrow(s.arrow);
        EXPECT_EQ(header(), s.header);
        if (QString(s.header) != "Set Up Your Dice") {
            EXPECT_EQ(oneLine(textOf(subPage(), "instr")), "No characters placed in game. Rolling as mira.");
        }
    }
}

TEST_F(DiceInUse, ARollOffTheGameShowsItsOverlayAndPostsNothing) {
    enter();
    openRoller();
    tapAndSettle(sub(list(), "viewAgain"));
    EXPECT_FALSE(rollOverlay()) << "nothing to view again before a roll";
    const QStringList read = roll(0);
    ASSERT_EQ(read.size(), 4);
    EXPECT_EQ(read[0], "You rolled");
    const int total = read[1].toInt();
    EXPECT_TRUE(total >= 1 && total <= 20) << read[1].toStdString();
    EXPECT_EQ(read[2], "on 1d20.");
    const QString help = oneLine(textOf(list()));
    EXPECT_TRUE(help.startsWith(QString("You rolled %1 with 1d20.").arg(total))) << help.toStdString();
    EXPECT_TRUE(help.endsWith("here to view the roll again.")) << help.toStdString();
    EXPECT_TRUE(rollsAt(host).isEmpty()) << "a roll off the game goes to no chat";

    // The roll again, as it was, after its line has changed.
    tapAndSettle(sub(line(0), "dieHolderDown"));
    tapAndSettle(sub(list(), "viewAgain"), 1000);
    ASSERT_TRUE(app->until([&] { return rollOverlay() && !app->app().layers().invisilock->visible(); }));
    EXPECT_EQ(oneLine(textOf(sub(rollOverlay(), "msg"), "uRolled")), "Your previous roll was");
    EXPECT_EQ(textOf(sub(rollOverlay(), "msg"), "theRoll"), read[1]);
    EXPECT_EQ(textOf(sub(rollOverlay(), "msg"), "onWut"), "on 1d20.");
    pressAt(sub(rollOverlay(), "msg"));
    app->run(400);
    EXPECT_TRUE(rollsAt(host).isEmpty());
    // The roll saved the first set.
    EXPECT_EQ(column("SELECT dsName || ' ' || tokenId FROM diceSets"), QStringList{"Dice Set 1 -99"});
}

TEST_F(DiceInUse, ARollInTheGameGoesToItsChatAndAHiddenOneToTheHostAlone) {
    enter();
    openRoller();
    arrow("pgBck");
    ASSERT_EQ(header(), "Raid");
    ASSERT_TRUE(app->until([&] { return line(0) && app->settled(); }));
    app->run(600);
    EXPECT_EQ(textOf(sub(line(0), "visibleToggle")), "Public Roll");

    const QStringList publicRoll = roll(0);
    ASSERT_TRUE(app->until([&] { return rollsAt(odo).size() == 1; }, 10'000));
    for (auto* who : {&host, &odo}) {
        const QJsonObject r = rollsAt(*who).last().toObject();
        EXPECT_EQ(r.value("text").toString(), publicRoll[1] + " with 1d20." + remark(publicRoll));
        EXPECT_EQ(r.value("fromId").toInteger(), mira.id);
        EXPECT_TRUE(r.value("toAll").toBool());
        EXPECT_FALSE(r.value("private").toBool());
    }

    tapAndSettle(sub(line(0), "visibleToggle_btn"));
    EXPECT_EQ(textOf(sub(line(0), "visibleToggle")), "Hidden");
    ASSERT_TRUE(app->until([&] { return shows(app->dialogButton()); }));
    EXPECT_EQ(textOf(app->dialogButton()), "Okay");
    EXPECT_EQ(overlayMessage(),
              "Hiding a dice set means that when you roll it, the result will only be visible to you and the "
              "game host.");
    ASSERT_TRUE(app->confirm());

    // Once a sign-in is enough for the reminder.
    tapAndSettle(sub(line(0), "visibleToggle_btn"));
    EXPECT_EQ(textOf(sub(line(0), "visibleToggle")), "Public Roll");
    tapAndSettle(sub(line(0), "visibleToggle_btn"));
    EXPECT_EQ(textOf(sub(line(0), "visibleToggle")), "Hidden");
    app->run(600);
    EXPECT_FALSE(overlayUp());

    const QStringList hiddenRoll = roll(0);
    EXPECT_TRUE(hiddenRoll[3].endsWith("(Hidden Roll)")) << hiddenRoll[3].toStdString();
    ASSERT_TRUE(app->until([&] { return rollsAt(host).size() == 2; }, 10'000));
    EXPECT_TRUE(rollsAt(host).last().toObject().value("private").toBool());
    EXPECT_FALSE(rollsAt(host).last().toObject().value("toAll").toBool());
    EXPECT_EQ(rollsAt(odo).size(), 1) << "odo never sees the hidden roll";
    EXPECT_EQ(column("SELECT dieVisible FROM diceSets WHERE tokenId = -1"), QStringList{"0"});
}

TEST_F(DiceInUse, AGamesTrayHoldsMirasPlacedCopiesAndTheChosenOneRollsIntoTheChat) {
    const auto ogre = placeToken("Ogre", 1, 1);
    placeToken("Ogre", 2, 2, ogre);
    placeToken("Boris", 3, 1);
    enter();
    openRoller();
    arrow("pgBck");
    ASSERT_EQ(header(), "Raid");
    ASSERT_TRUE(app->until([&] { return line(0) && app->settled() && !app->requestsOut(); }));
    app->run(800);
    auto holder = sub(subPage(), "dsTokenHolder");
    ASSERT_TRUE(holder);
    ASSERT_EQ(holder->numChildren(), 3);
    EXPECT_EQ(oneLine(textOf(list(), "tknNameField")), "Boris' Dice") << "sorted, the first is chosen";
    EXPECT_FALSE(WholeApp::present(sub(sub(subPage(), "dsTokenTray"), "fwdArrowHit")))
        << "three need no arrows";
    EXPECT_EQ(oneLine(textOf(subPage(), "instr")), "");

    // The second copy of the Ogre: its sets, its name, its number in the chat.
    tapAndSettle(holder->childAt(2), 1200);
    EXPECT_EQ(oneLine(textOf(list(), "tknNameField")), "Ogre 2's Dice");
    EXPECT_DOUBLE_EQ(holder->childAt(2)->alpha(), 1);
    EXPECT_DOUBLE_EQ(holder->childAt(0)->alpha(), 0.35);
    const QStringList read = roll(0);
    EXPECT_EQ(read[0], "Ogre 2 rolled");
    EXPECT_TRUE(oneLine(textOf(list())).startsWith(QString("Ogre 2 rolled %1 with 1d20.").arg(read[1])))
        << textOf(list()).toStdString();
    ASSERT_TRUE(app->until([&] { return rollsAt(host).size() == 1; }, 10'000));
    const QJsonObject r = rollsAt(host).last().toObject();
    EXPECT_EQ(r.value("text").toString(), read[1] + " with 1d20." + remark(read));
    EXPECT_EQ(r.value("fromTokenId").toInteger(), ogre);
    EXPECT_EQ(r.value("whichToken").toInteger(), 2);
    // The copy's sets are the design's, stored under it.
    EXPECT_EQ(column(QString("SELECT dsName FROM diceSets WHERE tokenId = %1").arg(ogre).toUtf8()),
              QStringList{"Dice Set 1"});
}

// The lock that a spell without input brings, coming while a new message
// pops up over the game's map with Boris' dice in the bar: the lock's words
// take the bar, and neither the dialog nor the dice stay within reach under
// the lock.
TEST_F(DiceInUse, TheIdleLockOverAPopupTakesTheBarAndLeavesTheDiceOutOfReach) {
    placeToken("Boris", 1, 1);
    enter();
    enterGame();
    auto tokens = std::dynamic_pointer_cast<stage::Clip>(app->driver().find("tokens"));
    ASSERT_TRUE(tokens && tokens->numChildren() == 1) << "Boris is not on the map";
    ASSERT_TRUE(app->tapWhenShown([&] { return tokens->childAt(0); }));
    auto edit = [&] { return sub(sub(bar(), "diceSetsBB"), "edit_btn"); };
    ASSERT_TRUE(app->until([&] { return edit() && shows(edit()); }, 5000)) << "no dice in the bar";
    say(host, "Look behind you.", QString::number(mira.id) + ":", true);
    ASSERT_TRUE(app->until([&] { return shows(app->dialogButton()); }, 15'000)) << "no popup";
    app->run(600);

    app->app().idleLock()->spellEnded.notify();  // the spell has run out
    ASSERT_TRUE(app->until([&] { return app->lockOpen(); }));
    app->run(1500);
    EXPECT_EQ(barTitle(), "Locked");
    EXPECT_TRUE(
        barMessage().startsWith("Greatness waits not on the idle, mira... The Vellane has locked itself"))
        << barMessage().toStdString();
    // A dialog left beneath the lock would take the bar's next tap and give
    // the dice back.
    EXPECT_FALSE(overlayUp()) << "a dialog stays up under the lock";
    EXPECT_FALSE(edit() && shows(edit())) << "the dice bar takes taps under the lock";
}

TEST_F(DiceInUse, AfterTheGamesMapTheRollerOpensOnTheGame) {
    enter();
    enterGame();
    ASSERT_TRUE(app->take("RB_diceSets"));
    ASSERT_TRUE(app->onPage(PageKey::dicesets));
    passTutorial();
    ASSERT_TRUE(app->until([&] { return line(0) && app->settled(); }));
    EXPECT_EQ(header(), "Raid");
    EXPECT_TRUE(WholeApp::present(sub(line(0), "visibleToggle")));
}

// The host taps his own foe for its dice, leaves for another page and comes
// back by the right bar's game icon: the game shows his foes again, and back
// leaves it for the page he came from, as the dice sets are not a mode to
// come back to.
TEST_F(DiceInUse, BackInTheGameByTheRightBarTheHostFindsHisFoesRatherThanATokensDice) {
    ASSERT_NO_FATAL_FAILURE(placeHostsFoe("Gaoler"));
    ASSERT_TRUE(app->signIn("host", "1234"));
    ASSERT_TRUE(app->onPage(PageKey::homePage));
    passTutorial();
    // The host goes in through the game's options.
    ASSERT_TRUE(app->take("RB_gameRoom"));
    ASSERT_TRUE(app->onPage(PageKey::gameRoom));
    passTutorial();
    ASSERT_TRUE(app->tapWhenShown([&] { return besideText("Raid", "enterGame_btn"); }));
    ASSERT_TRUE(app->onPage(PageKey::gameOptionsPage));
    passTutorial();
    ASSERT_TRUE(app->tapWhenShown([&] { return app->driver().find("enter_btn"); }));
    ASSERT_TRUE(app->onPage(PageKey::gameActual, 60'000)) << overlayMessage().toStdString();
    passTutorial();
    ASSERT_TRUE(app->until([&] { return placedTokens() && placedTokens()->numChildren() == 1; }))
        << "the foe is not on the map";
    ASSERT_TRUE(app->tapWhenShown([&] { return placedTokens()->childAt(0); }));
    ASSERT_TRUE(app->until([&] { return barStrip() == "diceSetsBB" && app->settled(); }))
        << barStrip() << " / " << barTitle().toStdString();
    EXPECT_EQ(barTitle(), "Gaoler's Dice");

    ASSERT_TRUE(app->take("RB_config"));
    ASSERT_TRUE(app->onPage(PageKey::config));
    ASSERT_TRUE(app->take("RB_gameRoom"));
    ASSERT_TRUE(app->onPage(PageKey::gameActual)) << app->page().toStdString();
    app->run(1000);
    EXPECT_EQ(barStrip(), "tokenList") << barTitle().toStdString();
    back();
    EXPECT_TRUE(app->onPage(PageKey::config, 10'000)) << app->page().toStdString();
}

}  // namespace

// An evening's game from three empty machines: a host and two players make
// their accounts, the host builds a map with rooms and designs tokens, hosts
// a game and invites both; they play under fog, chat and roll; the host
// exports the map; everyone quits, comes back the next morning and finds the
// table as it was left.

#include "Table.h"

#include "core/Layers.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QLineF>
#include <QScreen>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <limits>

namespace journey {
namespace {

// Takes the folders that the program asks the desktop to show.
class FolderWatch : public QObject {
    Q_OBJECT
public:
    explicit FolderWatch(QStringList& shown) : shown_(shown) {
        QDesktopServices::setUrlHandler("file", this, "show");
    }
    ~FolderWatch() override { QDesktopServices::unsetUrlHandler("file"); }
public slots:
    void show(const QUrl& url) { shown_ << url.toLocalFile(); }

private:
    QStringList& shown_;
};

class Evening : public ::testing::Test {
protected:
    Evening() {
        if (!service.ready()) throw std::runtime_error("vellane-service did not start");
        for (Person* p : {&host, &ann, &bryn}) p->pointAt(service.base());
        QDir().mkpath(shots);
    }

    // Starts everyone's application (again) on their own folder.
    void everyoneStarts() {
        seats.clear();
        for (Person* p : {&host, &ann, &bryn}) seats.push_back(std::make_unique<Seat>(*p, clock, screen()));
    }
    Seat& seat(const Person& p) {
        for (auto& s : seats)
            if (&s->person() == &p) return *s;
        throw std::logic_error("no seat");
    }

    // Moves the shared clock on while the event loop carries the answers,
    // until the condition holds; false after `realMs` of real time. The
    // clock runs at most a few times faster than real time, so that waiting
    // for the service does not count as an hour without a touch.
    bool until(const std::function<bool()>& condition, int realMs = 20'000) {
        QElapsedTimer real;
        real.start();
        const double start = clock.now();
        while (!condition()) {
            if (real.elapsed() > realMs) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (clock.now() - start > kPace * double(real.elapsed())) {
                QThread::msleep(1);
                continue;
            }
            clock.advance(20);
        }
        return true;
    }
    void settle(double ms = 800) {
        for (double t = 0; t < ms; t += 20) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            clock.advance(20);
        }
    }
    bool onPage(Seat& s, const QString& key) {
        return until([&] { return s.page() == key; });
    }
    // Waits until the object can take a press (it shows and nothing covers
    // it: a fade, a blocker, the intro). A first visit's tutorial in the way
    // is read and tapped away, as a newcomer would.
    stage::DisplayObjectPtr ready(Seat& s, const std::function<stage::DisplayObjectPtr()>& target,
                                  bool rollsAside = true) {
        std::string why;
        bool tutorPassed = false;
        const bool ok = until([&] {
            if (!tutorPassed && s.showing("tutor")) {
                tutorPassed = true;
                passTutorial(s);
            }
            // Another player's roll can come in at any moment and cover
            // the page, as it does at a real table: it is tapped away.
            if (rollsAside && s.showing("rollOverlay")) {
                s.driver().tap(s.find("rollOverlay"));
                settle(600);
                return false;
            }
            try {
                s.driver().pressPoint(target());
                return true;
            } catch (const stage::testing::DriverError& e) {
                why = e.what();
                return false;
            }
        });
        if (!ok) {
            shot(s, "cannot-tap");
            throw stage::testing::DriverError(why + " on " + s.page().toStdString());
        }
        return target();
    }
    stage::DisplayObjectPtr ready(Seat& s, std::string_view name) {
        return ready(
            s, [&] { return s.find(name); }, name != "rollOverlay");
    }
    void tap(Seat& s, std::string_view name, double settleMs = 600) {
        s.driver().tap(ready(s, name));
        settle(settleMs);
    }
    void tapObject(Seat& s, const stage::DisplayObjectPtr& target) {
        s.driver().tap(ready(s, [&] { return target; }));
        settle(800);
    }
    // The page's own carousel arrow, not a sheet's inside it.
    void pageArrow(Seat& s, const char* arrow) {
        auto page = s.find("gameName")->parent();
        ASSERT_TRUE(page);
        tapObject(s, page->child("pgID")->find(arrow));
    }
    void typeInto(Seat& s, std::string_view box, const QString& text) {
        auto holder = std::dynamic_pointer_cast<stage::Clip>(ready(s, box));
        ASSERT_TRUE(holder) << box << " is not a box";
        s.driver().type(holder->field("txt"), text);
        s.stage().setFocus(nullptr);
        settle(100);
    }
    void shot(Seat& s, const QString& step) {
        s.driver().saveScreenshot(QString("%1/%2-%3-%4.png")
                                      .arg(shots)
                                      .arg(++shotCount, 3, 10, QChar('0'))
                                      .arg(s.person().name.toLower(), step));
    }
    // A press on the first rune, then over the others in turn, a release.
    void swipe(Seat& s, const QString& code) {
        auto centre = [&](QChar rune) {
            auto hit = s.driver().find(("rune_" + QString(rune)).toStdString());
            return hit->localToGlobal(hit->localBounds().center());
        };
        QPointF at = centre(code.front());
        s.stage().pointerMove(at);
        s.stage().pointerDown(at);
        for (QChar rune : code.mid(1)) {
            const QPointF to = centre(rune);
            for (int step = 1; step <= 8; ++step) {
                s.stage().pointerMove(at + (to - at) * (step / 8.0));
                clock.advance(5);
            }
            at = to;
        }
        s.stage().pointerUp(at);
    }
    bool canPress(Seat& s, const stage::DisplayObjectPtr& object) {
        try {
            s.driver().pressPoint(object);
            return true;
        } catch (const stage::testing::DriverError&) {
            return false;
        }
    }
    bool canPress(Seat& s, std::string_view name) { return s.exists(name) && canPress(s, s.find(name)); }
    // A first visit's tutorial waits for a tap anywhere, once it has faded in.
    // A new message's popup may come over it: standing on top, the popup
    // takes the first tap and closes, and the tutorial the next.
    void passTutorial(Seat& s) {
        const auto popupOnTop = [&] {
            return s.showing("cancelOverlay") && canPress(s, "cancelOverlay") && !canPress(s, "tutor");
        };
        for (int i = 0; i < 4 && s.showing("tutor"); ++i) {
            if (!until([&] { return !s.showing("tutor") || canPress(s, "tutor") || popupOnTop(); }, 5000))
                break;
            if (!s.showing("tutor")) break;
            if (!canPress(s, "tutor")) {
                settle(400);  // the popup's fade-in, or the fade-out of a dialog that was closing
                if (popupOnTop()) {
                    shot(s, "popup-over-tutorial");
                    s.driver().tap("cancelOverlay");
                    settle(1000);
                }
                continue;
            }
            shot(s, "tutorial");
            s.driver().tap("tutor");
            settle(1000);
        }
        EXPECT_FALSE(s.showing("tutor")) << "a tutorial stays up on " << s.page().toStdString();
    }
    void openRightBar(Seat& s) {
        s.driver().drag(ready(s, "grab"), {-500, 0}, 12, 10);
        settle();
    }
    // Opens the right bar and rolls its column until the icon is in the window.
    void rightBarIcon(Seat& s, std::string_view icon) {
        openRightBar(s);
        const char* column = "root>Startup>rightBar>bar>parchment";
        // Each turn of the wheel waits until no blocker stands over the column.
        const auto turn = [&](int lines) {
            ready(s, column);
            s.driver().wheel(column, lines);
        };
        for (int i = 0; i < 40 && !canPress(s, icon); ++i) turn(-6);
        for (int i = 0; i < 80 && !canPress(s, icon); ++i) turn(6);
        tap(s, icon);
    }

    // Steps of the evening.
    void makeAccount(Seat& s);
    void checkOptions(Seat& s);
    void quit(Seat& s);
    void hostTheGame(Seat& s);
    void joinTheGame(Seat& s);
    void placeToken(Seat& s, QPointF at);
    void dragOnStage(Seat& s, QPointF from, QPointF to, double holdMs);
    void playUnderFog();
    void openChat(Seat& s);
    void say(Seat& s, const QString& text, const QString& secretlyTo = {});
    void chatter();
    void exportTheMap(Seat& s);
    void closeChat(Seat& s);
    void roll(Seat& s, QPointF token, bool hidden);
    void diceRolls();
    int tokensShown(Seat& s) {
        auto layer = s.exists("tokens") ? std::dynamic_pointer_cast<stage::Clip>(s.find("tokens")) : nullptr;
        return layer ? layer->numChildren() : -1;
    }
    // Where the token put down nearest `dropped` shows: a drop snaps it to its square.
    QPointF tokenNear(Seat& s, QPointF dropped) {
        auto layer = s.exists("tokens") ? std::dynamic_pointer_cast<stage::Clip>(s.find("tokens")) : nullptr;
        QPointF best = dropped;
        double nearest = std::numeric_limits<double>::max();
        for (const auto& token : layer ? layer->children() : std::vector<stage::DisplayObjectPtr>{}) {
            const QPointF at = token->bounds(nullptr).center();
            const double d = QLineF(at, dropped).length();
            if (d < nearest) nearest = d, best = at;
        }
        return best;
    }
    // A point of the map by its offset from the window's middle, given as it
    // falls on a 1920 x 1080 window (1.08 pixels to the unit of the layout)
    // and scaled to the units of this one, so that every layout meets the
    // same squares.
    QPointF onMap(Seat& s, QPointF fromMiddle) {
        const double unit = s.app().layers().app->scaleX() / 1.08;
        return QPointF(s.stage().size().width() / 2.0, s.stage().size().height() / 2.0) + fromMiddle * unit;
    }
    void buildTheGaol(Seat& s);
    void designToken(Seat& s, std::string_view icon, const QString& page, const QString& name);
    void comeBack(Seat& s);
    void mapAsLeft(Seat& s);
    void gameAsLeft(Seat& s);

    const QString kMapName = "The Drowned Gaol";
    const QString kGameName = "Night at the Gaol";
    const QString aloud = "Ready when you are. The cell door is open.";
    const QString secret = "I have the key to the barracks.";
    static constexpr double kPace = 4;
    // Every window fills the screen that the platform shows.
    static QSize screen() {
        const QScreen* shown = QGuiApplication::primaryScreen();
        return shown ? shown->size() : QSize(1920, 1080);
    }
    stage::VirtualClock clock;
    stage::ScopedClock installed{clock};
    vellane::testing::RealService service;
    Person host{.name = "Maren", .email = "maren@example.org", .passcode = "1357"};
    Person ann{.name = "Ann", .email = "ann@example.org", .passcode = "2468"};
    Person bryn{.name = "Bryn", .email = "bryn@example.org", .passcode = "3571"};
    std::vector<std::unique_ptr<Seat>> seats;
    QString shots = QCoreApplication::applicationDirPath() + "/../test-output/journey/" +
                    QString("%1x%2").arg(screen().width()).arg(screen().height());
    int shotCount = 0;
    QTemporaryDir saved;
    QStringList foldersShown;
    FolderWatch folderWatch{foldersShown};
};

void Evening::makeAccount(Seat& s) {
    SCOPED_TRACE(s.person().name.toStdString());
    const bool titled = until([&] { return s.page() == "title page"; }, 90'000);
    shot(s, "intro");
    ASSERT_TRUE(titled) << "the intro never handed over, on " << s.page().toStdString() << ": "
                        << s.texts().join(" | ").toStdString();
    settle(1500);
    shot(s, "title");
    EXPECT_TRUE(s.showing("login_btn"));
    tap(s, "createAcct_btn");
    ASSERT_TRUE(onPage(s, "create acct"));
    settle();
    shot(s, "create-account-word");
    tap(s, "coBtn");  // the page's word on accounts
    typeInto(s, "userName", s.person().name);
    typeInto(s, "email", s.person().email);
    typeInto(s, "emailAgain", s.person().email);
    shot(s, "create-account");
    tap(s, "enter_btn");
    ASSERT_TRUE(until([&] { return s.showing("runeHits"); })) << "no rune lock";
    settle();
    shot(s, "rune-lock-word");
    tap(s, "coBtn", 2000);  // "Got It!"
    swipe(s, s.person().passcode);
    settle(1500);
    shot(s, "rune-lock-set");
    EXPECT_EQ(s.textOf("coBtn"), "Set Code");
    tap(s, "coBtn");
    ASSERT_TRUE(until([&] { return s.showing("coBtn") && s.textOf("msg").contains("welcome email"); }))
        << s.texts().join(" | ").toStdString();
    shot(s, "welcome");
    tap(s, "coBtn");  // "Enter Vellane"
    ASSERT_TRUE(onPage(s, "home page"));
    passTutorial(s);
    shot(s, "home");
    EXPECT_TRUE(until([&] { return s.shows("Welcome to the Vellane, " + s.person().name); }));
}

void Evening::checkOptions(Seat& s) {
    SCOPED_TRACE(s.person().name.toStdString());
    rightBarIcon(s, "RB_config");
    ASSERT_TRUE(onPage(s, "config"));
    settle();
    // A new account is locked at sign-in and not remembered on its device.
    const auto toggle = ready(s, "rememberMe_toggle");
    shot(s, "remember-me");
    EXPECT_LT(toggle->alpha(), 1) << "Remember Me shows on";
    EXPECT_DOUBLE_EQ(s.driver().find("alwaysLock_toggle")->alpha(), 1) << "Lock on Sign In shows off";
    // Each of them wants to walk straight back in tomorrow.
    tap(s, "rememberMe_toggle");
    ASSERT_TRUE(until([&] { return s.showing("coBtn"); })) << "no word on what Remember Me does";
    tap(s, "coBtn");
    ASSERT_TRUE(until([&] { return toggle->alpha() == 1; })) << "Remember Me stays off";
    EXPECT_LT(s.driver().find("alwaysLock_toggle")->alpha(), 1) << "Lock on Sign In stays on";
}

// A press, held still for a moment (so that on the map it lays rather than
// pans), moved to another point and released there; stage units.
void Evening::dragOnStage(Seat& s, QPointF from, QPointF to, double holdMs) {
    s.stage().pointerMove(from);
    s.stage().pointerDown(from);
    clock.advance(holdMs);
    for (int step = 1; step <= 12; ++step) {
        clock.advance(10);
        s.stage().pointerMove(from + (to - from) * (step / 12.0));
    }
    s.stage().pointerUp(to);
    settle(600);
}

void Evening::buildTheGaol(Seat& s) {
    rightBarIcon(s, "RB_map");
    ASSERT_TRUE(onPage(s, "map room"));
    passTutorial(s);
    shot(s, "map-room");
    tap(s, "createNewMap_btn");
    ASSERT_TRUE(onPage(s, "map room 2"));
    settle();
    typeInto(s, "mapName", kMapName);
    shot(s, "new-map");
    tap(s, "enter_btn");
    ASSERT_TRUE(onPage(s, "map actual"));
    passTutorial(s);
    shot(s, "empty-map");

    // Two rooms, floors within walls, side by side.
    tap(s, "roommaker_btn");
    passTutorial(s);
    tap(s, "Prison Cell");
    dragOnStage(s, onMap(s, {-350, -250}), onMap(s, {-50, 100}), 300);
    tap(s, "Barracks");
    dragOnStage(s, onMap(s, {100, -250}), onMap(s, {450, 100}), 300);
    settle(1500);
    shot(s, "two-rooms");
    QSet<QString> laid;
    for (const auto& row : s.person().rows("mapData", "tileName")) laid << row["tileName"].toText();
    for (const char* tile : {"cracked-square", "stone-wall", "stone-wall-heavy", "bed-single"})
        EXPECT_TRUE(laid.contains(tile)) << tile << " is not on the map";
}

void Evening::designToken(Seat& s, std::string_view icon, const QString& page, const QString& name) {
    rightBarIcon(s, icon);
    ASSERT_TRUE(onPage(s, page));
    passTutorial(s);
    typeInto(s, "tokenName", name);
    shot(s, "design-" + name.toLower());
    tap(s, "done_btn", 1500);
    shot(s, "designed-" + name.toLower());
    ASSERT_TRUE(until([&] {
        const auto saved = s.person().rows("Tokens", "tokenName");
        return std::any_of(saved.begin(), saved.end(),
                           [&](const storage::Row& r) { return r["tokenName"].toText() == name; });
    })) << "the design was not saved";
}

void Evening::hostTheGame(Seat& s) {
    rightBarIcon(s, "RB_map");
    ASSERT_TRUE(onPage(s, "map room"));
    settle();
    shot(s, "map-room-with-map");
    EXPECT_TRUE(s.shows(kMapName));
    tap(s, "hostGame");
    ASSERT_TRUE(onPage(s, "game options page"));
    settle();
    shot(s, "game-options");
    typeInto(s, "gameName", kGameName);
    // The map is chosen; on to the fog, whose second mode is the darkness that lifts near the players.
    pageArrow(s, "pgFwd");
    shot(s, "game-options-2");
    ASSERT_TRUE(until([&] { return s.exists("fogOptions"); }));
    tap(s, "subPage/pgID/pgFwd");
    EXPECT_TRUE(s.shows("Encroaching Darkness"));
    tap(s, "fogOptions/hit");
    shot(s, "fog-of-war");
    pageArrow(s, "pgFwd");
    ASSERT_TRUE(until([&] { return s.exists("invitedPlayer_0"); }));
    typeInto(s, "invitedPlayer_0", ann.name);
    typeInto(s, "invitedPlayer_1", bryn.name);
    shot(s, "invite-players");
    tap(s, "enter_btn");
    ASSERT_TRUE(onPage(s, "game actual")) << s.texts().join(" | ").toStdString();
    settle(1500);
    shot(s, "hosting");
}

void Evening::joinTheGame(Seat& s) {
    SCOPED_TRACE(s.person().name.toStdString());
    rightBarIcon(s, "RB_gameRoom");
    ASSERT_TRUE(onPage(s, "game room"));
    ASSERT_TRUE(until([&] { return s.shows(kGameName); })) << "no invitation";
    settle(1500);
    shot(s, "invited");
    EXPECT_TRUE(s.shows(host.name));
    passTutorial(s);
    tapObject(s, s.besideText(kGameName, "enterGame_btn"));
    ASSERT_TRUE(onPage(s, "game title page"));
    settle();
    shot(s, "game-title");
    tap(s, "enter_btn");
    ASSERT_TRUE(onPage(s, "game actual"));
    settle(1500);
    shot(s, "joined");
}

// The first token of the list in the game's bottom bar, dragged onto the map.
void Evening::placeToken(Seat& s, QPointF at) {
    passTutorial(s);
    ASSERT_TRUE(until([&] {
        auto strip = s.exists("tokenList/addedContent")
                         ? std::dynamic_pointer_cast<stage::Clip>(s.find("tokenList/addedContent"))
                         : nullptr;
        return strip && strip->numChildren() > 0 && canPress(s, strip->childAt(0));
    })) << "no token in the bar";
    auto token = std::dynamic_pointer_cast<stage::Clip>(s.find("tokenList/addedContent"))->childAt(0);
    const QPointF from = s.driver().pressPoint(token);
    dragOnStage(s, from, at, 0);
}

void Evening::playUnderFog() {
    // The gaoler waits in the barracks; the two come in by the cell.
    placeToken(seat(host), onMap(seat(host), {250, -100}));
    shot(seat(host), "foe-placed");
    placeToken(seat(ann), onMap(seat(ann), {-250, -100}));
    placeToken(seat(bryn), onMap(seat(bryn), {-150, -100}));
    settle(2000);
    for (Person* p : {&host, &ann, &bryn}) shot(seat(*p), "tokens-placed");
    // Every screen shows the three; the players see them through the fog that lifts round their own.
    for (Person* p : {&host, &ann, &bryn})
        EXPECT_TRUE(until([&] { return tokensShown(seat(*p)) == 3; }))
            << p->name.toStdString() << " sees " << tokensShown(seat(*p)) << " tokens";
}

void Evening::openChat(Seat& s) {
    if (!s.showing("chatRB")) rightBarIcon(s, "RB_chat");
    ASSERT_TRUE(until([&] { return s.showing("chatRB"); })) << "the chat did not open";
    passTutorial(s);
    // The bar offers to write, even when a popup of a new message was up as the chat opened.
    ASSERT_TRUE(until([&] { return s.exists("bbButton"); }, 5000))
        << "the open chat's bar offers no way to write";
    settle(600);
}

// From the open game: the chat, the composer, a message to the group or, to
// one token, a secret one.
void Evening::say(Seat& s, const QString& text, const QString& secretlyTo) {
    openChat(s);
    ASSERT_FALSE(HasFatalFailure());
    if (!secretlyTo.isEmpty()) {
        tap(s, "bbButton", 1000);
        ASSERT_TRUE(until([&] { return s.shows(secretlyTo); }))
            << secretlyTo.toStdString() << " is not offered";
        tapObject(s, s.besideText(secretlyTo, "txt")->parentPtr());
        tap(s, "secretMsg", 1000);
        EXPECT_TRUE(s.shows("Secret"));
    }
    if (!canPress(s, "send_btn")) tap(s, "bbButton", 1000);
    typeInto(s, "descriptionTxt", text);
    shot(s, secretlyTo.isEmpty() ? "saying" : "whispering");
    tap(s, "send_btn", 1500);
}

void Evening::chatter() {
    say(seat(ann), aloud);
    ASSERT_FALSE(HasFatalFailure());
    say(seat(bryn), secret, "Gaoler");  // the host's own token
    ASSERT_FALSE(HasFatalFailure());
    for (Person* p : {&host, &bryn}) openChat(seat(*p));
    for (Person* p : {&host, &ann, &bryn}) {
        EXPECT_TRUE(until([&] { return seat(*p).shows(aloud); })) << p->name.toStdString() << " missed it";
        shot(seat(*p), "chat");
    }
    EXPECT_TRUE(until([&] { return seat(host).shows(secret); })) << "the host missed the secret";
    EXPECT_FALSE(seat(ann).shows(secret)) << "a secret reached a third player";
}

void Evening::closeChat(Seat& s) {
    if (!s.showing("chatRB")) return;
    rightBarIcon(s, "RB_chat");
    ASSERT_TRUE(until([&] { return !s.showing("chatRB"); })) << "the chat stays open";
    settle(800);
}

// A tap on one's own token on the map brings its dice to the bar; its first
// set rolls, openly or, set to hidden on the dice page, for the host alone.
void Evening::roll(Seat& s, QPointF token, bool hidden) {
    closeChat(s);
    ASSERT_FALSE(HasFatalFailure());
    token = tokenNear(s, token);
    s.stage().pointerMove(token);
    s.stage().pointerDown(token);
    s.stage().pointerUp(token);
    settle(1000);
    const bool bar = until([&] { return s.exists("diceSetsBB/diceSetBB0"); });
    if (!bar) shot(s, "no-dice-bar");
    const auto hit = s.stage().hitTest(token);
    ASSERT_TRUE(bar) << "no dice in the bar after a tap at " << token.x() << ", " << token.y() << " on "
                     << (hit ? hit->path() : std::string("nothing"));
    shot(s, "dice-bar");
    if (hidden) {
        tap(s, "diceSetsBB/edit_btn", 1000);
        ASSERT_TRUE(onPage(s, "dicesets"));
        tap(s, "visibleToggle_btn", 600);
        EXPECT_TRUE(s.textOf("msg").contains("only be visible to you and the game host"));
        tap(s, "coBtn");
        tap(s, "rollIt", 1500);
    } else {
        tap(s, "diceSetsBB/diceSetBB0/rollIt", 1500);
    }
    ASSERT_TRUE(until([&] { return s.exists("YouRolled_pgCNT"); })) << "no roll shown";
    shot(s, hidden ? "hidden-roll" : "roll");
    EXPECT_EQ(s.shows("(Hidden Roll)"), hidden);
    tap(s, "rollOverlay", 1000);
    EXPECT_TRUE(until([&] { return !s.showing("YouRolled_pgCNT"); })) << "the roll stays on screen";
}

void Evening::diceRolls() {
    roll(seat(ann), onMap(seat(ann), {-250, -100}), false);
    ASSERT_FALSE(HasFatalFailure());
    roll(seat(bryn), onMap(seat(bryn), {-150, -100}), true);
    ASSERT_FALSE(HasFatalFailure());
    const auto rolledBy = [](Seat& s, const QString& who) {
        const QStringList all = s.texts();
        return std::any_of(all.begin(), all.end(),
                           [&](const QString& t) { return t.contains(who) && t.contains("rolled"); });
    };
    openChat(seat(host));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(until([&] { return rolledBy(seat(host), "Ilse"); })) << "the host missed the open roll";
    EXPECT_TRUE(until([&] { return rolledBy(seat(host), "Odo"); })) << "the host missed the hidden roll";
    shot(seat(host), "rolls-in-chat");
    openChat(seat(ann));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(until([&] { return rolledBy(seat(ann), "Ilse"); }));
    settle(1500);
    EXPECT_FALSE(rolledBy(seat(ann), "Odo")) << "a hidden roll reached another player";
}

// The host saves a picture of the map: the map room, the map, its export
// page, the save dialog (answered as its user would) and the folder shown.
void Evening::exportTheMap(Seat& s) {
    rightBarIcon(s, "RB_map");
    ASSERT_TRUE(onPage(s, "map room"));
    ASSERT_TRUE(until([&] { return s.shows(kMapName); }));
    tapObject(s, s.besideText(kMapName, "loadMapBtn"));
    ASSERT_TRUE(onPage(s, "map actual"));
    settle(1000);
    tap(s, "goto_exportmap", 1000);
    ASSERT_TRUE(until([&] { return canPress(s, "downloadMap_btn"); })) << "no export page";
    shot(s, "export");
    tap(s, "downloadMap_btn");
    EXPECT_EQ(s.textOf("coBtn"), "Download");

    const QString chosen = QDir(saved.path()).filePath("gaol.jpg");
    int ticks = 0;
    QTimer answer;  // the modal dialog runs its own loop; this answers it from inside
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        // Anything else that stands (a question whether to overwrite, say)
        // or a dialog that will not take the name ends the wait, rather
        // than leaving the run in a modal loop for good.
        if (auto* other = qobject_cast<QDialog*>(modal); other && (!dialog || ++ticks > 200)) {
            other->reject();
            return;
        }
        if (!dialog) return;
        // The dialog fills in the proposed name again as it reads its folder,
        // so the whole path is typed into the name field and accepted at once.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (!name) return;
        name->setText(chosen);
        if (dialog->selectedFiles() == QStringList{chosen}) static_cast<QDialog*>(dialog)->accept();
    });
    answer.start(50);
    tap(s, "coBtn");
    ASSERT_TRUE(until([&] { return s.shows(kMapName + " has been downloaded successfully."); }, 60'000))
        << s.texts().join(" | ").toStdString();
    answer.stop();
    shot(s, "exported");
    EXPECT_TRUE(until([&] { return QFileInfo::exists(chosen); }, 10'000)) << "no file at the chosen place";
    QImage picture(chosen);
    EXPECT_FALSE(picture.isNull()) << "no picture was saved";
    EXPECT_GT(picture.width(), 500);
    EXPECT_EQ(foldersShown, QStringList{saved.path()});
}

void Evening::quit(Seat& s) {
    SCOPED_TRACE(s.person().name.toStdString());
    rightBarIcon(s, "RB_exit");
    shot(s, "leaving");
    EXPECT_EQ(s.textOf("coBtn"), "Exit");
    tap(s, "coBtn");
}

void Evening::comeBack(Seat& s) {
    SCOPED_TRACE(s.person().name.toStdString());
    ASSERT_TRUE(onPage(s, "home page")) << "no remembered sign-in: on " << s.page().toStdString();
    settle(1500);
    shot(s, "morning-home");
    EXPECT_TRUE(s.shows(s.person().name));
}

// The host finds the map as it was drawn.
void Evening::mapAsLeft(Seat& s) {
    rightBarIcon(s, "RB_map");
    ASSERT_TRUE(onPage(s, "map room"));
    ASSERT_TRUE(until([&] { return s.shows(kMapName); }));
    tapObject(s, s.besideText(kMapName, "loadMapBtn"));
    ASSERT_TRUE(onPage(s, "map actual"));
    settle(2000);
    shot(s, "morning-map");
    auto floors = std::dynamic_pointer_cast<stage::Clip>(s.find("blob"));
    ASSERT_TRUE(floors);
    EXPECT_GT(floors->numChildren(), 0) << "the rooms are gone from the screen";
}

// A player walks back into the game and finds the three tokens where they stood.
void Evening::gameAsLeft(Seat& s) {
    SCOPED_TRACE(s.person().name.toStdString());
    rightBarIcon(s, "RB_gameRoom");
    ASSERT_TRUE(onPage(s, "game room"));
    ASSERT_TRUE(until([&] { return s.shows(kGameName); })) << "the game is gone from the room";
    settle(1500);
    shot(s, "morning-game-room");
    tapObject(s, s.besideText(kGameName, "enterGame_btn"));
    ASSERT_TRUE(onPage(s, "game title page"));
    tap(s, "enter_btn");
    ASSERT_TRUE(onPage(s, "game actual"));
    EXPECT_TRUE(until([&] { return tokensShown(s) == 3; })) << tokensShown(s) << " tokens";
    settle(1500);
    shot(s, "morning-game");
    // Last night's words are still there, and the secret still only for whom it was meant.
    openChat(s);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(until([&] { return s.shows(aloud); })) << "last night's message is gone";
    EXPECT_EQ(s.shows(secret), &s.person() == &bryn);
    shot(s, "morning-chat");
}

TEST_F(Evening, FromThreeEmptyMachinesToTheTableAndBackTheNextMorning) {
    everyoneStarts();
    for (Person* p : {&host, &ann, &bryn}) {
        makeAccount(seat(*p));
        ASSERT_FALSE(HasFatalFailure());
        checkOptions(seat(*p));
        ASSERT_FALSE(HasFatalFailure());
    }
    designToken(seat(host), "RB_pc", "pc token page", "Wren");
    designToken(seat(host), "RB_foe", "foe token page", "Gaoler");
    buildTheGaol(seat(host));
    ASSERT_FALSE(HasFatalFailure());
    designToken(seat(ann), "RB_pc", "pc token page", "Ilse");
    designToken(seat(bryn), "RB_pc", "pc token page", "Odo");
    ASSERT_FALSE(HasFatalFailure());

    hostTheGame(seat(host));
    ASSERT_FALSE(HasFatalFailure());
    for (Person* p : {&ann, &bryn}) {
        joinTheGame(seat(*p));
        ASSERT_FALSE(HasFatalFailure());
    }
    playUnderFog();
    ASSERT_FALSE(HasFatalFailure());
    chatter();
    ASSERT_FALSE(HasFatalFailure());
    diceRolls();
    ASSERT_FALSE(HasFatalFailure());
    exportTheMap(seat(host));
    ASSERT_FALSE(HasFatalFailure());

    for (Person* p : {&host, &ann, &bryn}) quit(seat(*p));
    ASSERT_FALSE(HasFatalFailure());

    // The evening took a few minutes of the table's time, short of the hour
    // after which an untouched application asks whether anyone is there.
    EXPECT_LT(clock.now(), 30 * 60'000.0);

    // The next morning.
    everyoneStarts();
    for (Person* p : {&host, &ann, &bryn}) comeBack(seat(*p));
    ASSERT_FALSE(HasFatalFailure());
    mapAsLeft(seat(host));
    for (Person* p : {&ann, &bryn}) gameAsLeft(seat(*p));
}

}  // namespace
}  // namespace journey

#include "journey_test.moc"

int main(int argc, char** argv) {
    // Widgets, for the save dialog of the export.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication::setApplicationName("Vellane");
    // The export proposes a folder under the documents: a home of the test's own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// The designer page: a new design, its name, the carousel and its
// sub-pages, saving, and editing a design picked from the list.

#include "DesignFixture.h"

using vellane::core::PageKey;

namespace tokendesigntest {
namespace {

using Designer = DesignFixture;

// A design not yet saved has no dbID, and its Done button is dimmed to 0.35 with the reason
// written out. The kind of page decides the placeholder, the wording of the reason and the list in
// the bottom bar.
TEST_F(Designer, OpensWithANewUnnamedDesign) {
    open(PageKey::foeTokenPage);
    EXPECT_EQ(titleShown(), "Token Icon");
    EXPECT_EQ(subPage()->name(), "Token Icon");
    const TokenInfo& t = designed();
    EXPECT_EQ(t.look, tokens::TokenLook{});  // X1, Circle, Parch, Pewter 1, the question mark
    EXPECT_TRUE(t.newToken);
    EXPECT_FALSE(t.dbID);
    EXPECT_EQ(nameShown(), "Foe Character Name");
    EXPECT_DOUBLE_EQ(doneAlpha(), 0.35);
    EXPECT_EQ(page()->field("doneDim")->text(), "A Foe Character must be named to be saved.");
    EXPECT_EQ(shell.bottomBar().current().content, "tokenList-foe");
}

// Where the page fills a narrow window, the right bar's tab stands over its
// right edge: the icon picker's forward arrow keeps clear of it.
TEST_F(Designer, TheIconArrowsKeepClearOfTheRightBarsTab) {
    open(PageKey::pcTokenPage);
    ASSERT_EQ(subPage()->name(), "Token Icon");
    // Tab and arrows are both measured with nullptr as the target, so their boxes lie in one space
    // and can be compared.
    const QRectF tab = shell.rightBar().clip()->child("rbMain")->child("tab")->bounds(nullptr);
    for (const char* arrow : {"iconFwd", "iconBck"}) {
        const QRectF at = subPage()->child("iconPicker")->child(arrow)->child("hit")->bounds(nullptr);
        EXPECT_FALSE(at.intersects(tab)) << arrow << " meets the tab";
    }
}

TEST_F(Designer, DoneWaitsForAName) {
    open(PageKey::npcTokenPage);
    world.driver.type(page()->child("tokenName")->field("txt")->path(), "Od");
    // The field still has the focus here: Done lights up as the letters come, without waiting for
    // the typing to end.
    EXPECT_DOUBLE_EQ(doneAlpha(), 1);
    EXPECT_DOUBLE_EQ(page()->field("doneDim")->alpha(), 0);
    EXPECT_EQ(designed().tokenName, "Od");
    // One Backspace for each letter of "Od" empties the name, which must dim the button again.
    world.driver.key(stage::key::Backspace);
    world.driver.key(stage::key::Backspace);
    EXPECT_DOUBLE_EQ(doneAlpha(), 0.35);
    EXPECT_EQ(page()->field("doneDim")->text(), "A Non-Player Character must be named to be saved.");
    // An unnamed design is not saved.
    tapAndSettle(page()->child("done_btn"));
    // Waits well beyond the usual 600 ms, so that a save wrongly begun would have time to leave a
    // row.
    settle(2000);
    EXPECT_TRUE(rows("npc").empty());
}

// The tests here rely on the order: Token Icon, size and style, Parchment Colour, Ring Colour,
// Description, Token Download. One step back from the first must show the last, and one step
// forward from there the first again.
TEST_F(Designer, CarouselWrapsRoundItsSixSubPages) {
    open(PageKey::pcTokenPage);
    tapAndSettle(page()->child("pgID")->child("pgBck"));
    EXPECT_EQ(titleShown(), "Token Download");
    EXPECT_EQ(page()->child("subPage")->numChildren(), 1) << "the old sub-page goes once faded";
    EXPECT_EQ(subPage()->name(), "Token Download");
    tapAndSettle(page()->child("pgID")->child("pgFwd"));
    EXPECT_EQ(subPage()->name(), "Token Icon");
    // A blocker left up after a change of sub-page would keep later presses out.
    EXPECT_EQ(shell.blockers().depth(), 0);
}

TEST_F(Designer, AGeneratedNameArrivesReadyToSaveWithARandomLook) {
    // Set before the page opens, because the name is asked for as the new design is made.
    generatedName = "Kethra Vane";
    open(PageKey::pcTokenPage);
    EXPECT_EQ(nameShown(), "Kethra Vane");
    EXPECT_DOUBLE_EQ(doneAlpha(), 1);
    EXPECT_EQ(guardsRaised, 1) << "leaving would lose the name";
    // Chance does not touch size and style: a random look still starts as an X1 Circle.
    EXPECT_EQ(designed().look.tSize, "X1");
    EXPECT_EQ(designed().look.rStyle, "Circle");
}

TEST_F(Designer, SizeStyleRebuildsTheTokenAndRingTapsChangeTheTexture) {
    open(PageKey::pcTokenPage);
    tapAndSettle(page()->child("pgID")->child("pgFwd"));
    // Held as a shared pointer, so the old token stays alive and its address cannot be given to
    // the new one, which would spoil the comparison.
    const auto before = designerToken();
    tapAndSettle(subPage()->child("x1_1"));
    EXPECT_NE(designerToken(), before);
    EXPECT_EQ(designed().look.rStyle, "Runic");
    EXPECT_EQ(designed().look.rRotation, 0);
    const auto runic = designerToken();
    tapAndSettle(subPage()->child("x1_1"));
    EXPECT_EQ(designerToken(), runic) << "the same size and style change nothing";

    // Two more steps, from size and style past the parchment, reach the ring's colours.
    tapAndSettle(page()->child("pgID")->child("pgFwd"));
    tapAndSettle(page()->child("pgID")->child("pgFwd"));
    ASSERT_EQ(subPage()->name(), "Ring Colour");
    auto gold = subPage()->child("ringColorChoices")->child("btn_Gold");
    for (int i = 0; i < 6; ++i) {
        // Copied before the tap, as the tap changes the look. The check is that a texture differs
        // from the one just before it; the six need not all differ from one another.
        const int texture = designed().look.rTexture;
        tapAndSettle(gold, 50);
        EXPECT_EQ(designed().look.rColor, "Gold");
        EXPECT_NE(designed().look.rTexture, texture);
    }
}

// With masking on, the thumbnail's texture takes no pointer and its symbol
// is only a mask: the press must still reach the thumbnail as a whole.
TEST_F(Designer, ATapOnAnIconOfThePickerPutsItOnTheToken) {
    // Braced values are evaluated from left to right, so id and displayOrder come out equal:
    // archer 1, wolf-head 2, crown 3. The rows go in before the page opens, so that the picker
    // finds them.
    int order = 0;
    for (const char* icon : {"archer", "wolf-head", "crown"})
        db.insertDB(Db::App, 1, "tokenIconList", {"id", "name", "displayOrder"}, {++order, icon, order});
    open(PageKey::pcTokenPage);
    auto picker = subPage()->child("iconPicker");
    // Thumbnails are numbered from 0, so tIcon_1 is the second icon, wolf-head. The tap is aimed
    // at the thumbnail's first child, not at the thumbnail itself.
    tapAndSettle(picker->child("tIcon_1")->childAt(0));
    EXPECT_EQ(designed().look.tIcon, "wolf-head.png");
    tapAndSettle(picker->child("tIcon_2")->childAt(0));
    EXPECT_EQ(designed().look.tIcon, "crown.png");
}

TEST_F(Designer, AnEmptiedDescriptionKeepsTheEarlierOne) {
    open(PageKey::pcTokenPage);
    // Four steps forward from Token Icon lead to the description.
    for (int i = 0; i < 4; ++i) tapAndSettle(page()->child("pgID")->child("pgFwd"));
    ASSERT_EQ(subPage()->name(), "Description");
    auto field = subPage()->child("desc")->field("txt");
    // Read before any typing, to be compared with what the field shows once it is emptied.
    const QString placeholder = field->text();
    EXPECT_TRUE(tokens::defaultCharDescription().contains(placeholder) ||
                placeholder.contains("click"));  // desktop wording
    // Blanks around it go; a line break that the user wrote at its end stays.
    world.driver.type(field->path(), "  Raised by wolves.\n  ");
    world.stage.setFocus(nullptr);
    const QString kept = designed().tokenDesc;
    EXPECT_TRUE(kept.startsWith("Raised by wolves.")) << kept.toStdString();
    // The sentence has 17 characters and the line break makes 18; the blanks before and after are
    // gone.
    EXPECT_EQ(kept.size(), 18) << "the line break is kept";
    world.driver.tap(field);
    // Takes out all 18 characters, the line break among them, so the field is truly empty when it
    // loses the focus.
    for (int i = 0; i < 18; ++i) world.driver.key(stage::key::Backspace);
    world.stage.setFocus(nullptr);
    // The field shows its placeholder again while the design keeps the old text, so what is seen
    // and what is held differ here on purpose.
    EXPECT_EQ(field->text(), placeholder);
    EXPECT_EQ(designed().tokenDesc, kept);
}

TEST_F(Designer, SavesANewDesignThenEditsItFromTheList) {
    open(PageKey::pcTokenPage);
    const std::int64_t id = saveNamed("Tom's Bow & Arrow");
    ASSERT_GT(id, 0);
    // The row holds markers in place of the quote and the ampersand; the list further down must
    // show the plain characters again.
    EXPECT_EQ(rows("pc").front().tokenName, "Tom<SINGLE-QUOTE>s Bow <AMPERSAND> Arrow");
    // The service has the design too, at place 0 as the first of its kind.
    EXPECT_EQ(keptOrder("pc"), (std::map<std::int64_t, std::int64_t>{{id, 0}}));
    // The designer starts over; the list shows the saved design.
    EXPECT_TRUE(designed().newToken);
    EXPECT_EQ(nameShown(), "Player Character Name");
    ASSERT_EQ(listTokens().size(), 1u);
    EXPECT_EQ(tokenInfo(*listTokens()[0]).tokenName, "Tom's Bow & Arrow");

    tapAndSettle(listTokens()[0]);
    // The tap loads the saved design into the designer under its own id, so the next save changes
    // that row instead of adding one.
    EXPECT_EQ(pages->chosenDesign(), id);
    EXPECT_TRUE(listTokens()[0]->find("tMover"));
    EXPECT_FALSE(designed().newToken);
    EXPECT_EQ(designed().dbID, id);
    EXPECT_EQ(nameShown(), "Tom's Bow & Arrow");
    EXPECT_DOUBLE_EQ(doneAlpha(), 1);

    tapAndSettle(page()->child("pgID")->child("pgFwd"));
    tapAndSettle(page()->child("pgID")->child("pgFwd"));
    ASSERT_EQ(subPage()->name(), "Parchment Colour");
    tapAndSettle(subPage()->child("parchmentColorChoices")->child("btn_Red"));
    tapAndSettle(subPage()->child("symbolColorChoices")->child("btn_Teal"));
    EXPECT_EQ(designed().look.pColor, "Red");
    tapAndSettle(page()->child("done_btn"));
    // saveNamed() would wait in vain here, as the number of rows stays 1. The sign of the save is
    // the colour in the row, where Red is stored as 1, and Teal as 4.
    ASSERT_TRUE(until([&] { return rows("pc").front().pColor == 1 && shell.blockers().depth() == 0; }));
    EXPECT_EQ(rows("pc").size(), 1u);
    EXPECT_EQ(rows("pc").front().iColor, 4);
    settle();
    // The copy in the list must be refreshed by the save as well, not just the row.
    EXPECT_EQ(tokenInfo(*listTokens()[0]).look.pColor, "Red");
    EXPECT_TRUE(designed().newToken) << "after a save the designer starts a new design";
}

}  // namespace
}  // namespace tokendesigntest

namespace tokendesigntest {
namespace {
TEST_F(Designer, LeavingTheDescriptionWhileTypingKeepsWhatWasWritten) {
    open(PageKey::pcTokenPage);
    for (int i = 0; i < 4; ++i) tapAndSettle(page()->child("pgID")->child("pgFwd"));
    auto field = subPage()->child("desc")->field("txt");
    // The field keeps the focus, so the tap on the arrow is what ends the typing. The text must
    // reach the design before its sub-page goes.
    world.driver.type(field->path(), "Sells eels & tall tales.");
    tapAndSettle(page()->child("pgID")->child("pgFwd"));
    EXPECT_EQ(subPage()->name(), "Token Download");
    EXPECT_EQ(designed().tokenDesc, "Sells eels & tall tales.");
}
}  // namespace
}  // namespace tokendesigntest

namespace tokendesigntest {
namespace {
TEST_F(Designer, TheTokenFollowsADragAndGoesBackToItsSpot) {
    open(PageKey::pcTokenPage);
    auto token = designerToken();
    // Copied as numbers, because the token itself moves with the drag.
    const QPointF home(token->x(), token->y());
    world.driver.drag(token, QPointF(-60, 40), 10, 20);
    settle(100);
    // The drag is about 72 long, from 60 across and 40 down, so 20 leaves ample room for where the
    // token comes to rest.
    EXPECT_GT(std::hypot(token->x() - home.x(), token->y() - home.y()), 20);
    EXPECT_NEAR(tokens::tokenWidth(*token), designed().baseSize, 1e-6) << "dropped at its own size";
    tapAndSettle(page()->child("returnTokenHere"));
    // One tap on the empty spot brings the token back to where it stood, and upright.
    EXPECT_EQ(QPointF(token->x(), token->y()), home);
    EXPECT_EQ(token->rotation(), 0);
}
}  // namespace
}  // namespace tokendesigntest

/*
 * Drives text fields through the stage's pointer, key and input method entry points and checks the
 * text, caret, selection, clipboard and layout that result. An editing test puts an input field on
 * the stage and presses it before typing, because keys are sent to the stage and not to the field,
 * so the field needs the focus first. Text set by code takes another path and raises no change
 * event.
 */
#include "Fixtures.h"

#include <platform/stage/KeyCodes.h>
#include <platform/stage/TextField.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>

namespace vellane::stage::test {
namespace {

class TextTest : public StageTest {
protected:
    // With the default box the field covers 10 to 190 across and 10 to 40 down, so a press at
    // (195, 195) falls outside it.
    TextFieldPtr input(QRectF box = {10, 10, 180, 30}) {
        auto f = TextField::make("field");
        f->setType(TextField::Type::Input);
        f->setPosition(box.x(), box.y());
        f->setBoxSize(box.width(), box.height());
        f->setFormat({.font = "Liberation Sans", .size = 16});
        stage.root()->addChild(f);
        return f;
    }
    void press(const TextFieldPtr& f, QPointF local = {5, 10}) {
        const QPointF p = f->localToGlobal(local);
        stage.pointerDown(p);
        stage.pointerUp(p);
    }
    // The key code is looked up from the upper-case letter while the character goes along as
    // typed, so "a" arrives as the key of 'A' with the text "a".
    void type(const QString& s) {
        for (QChar c : s) {
            const auto codes = translateKey(c.toUpper().unicode(), QString(c), false);
            stage.keyDown(codes.keyCode, codes.charCode, QString(c));
        }
    }
    // Sends neither a character nor text, which leaves the field only the code and the modifiers
    // to act on.
    void key(std::uint32_t code, Modifiers m = {}) { stage.keyDown(code, 0, {}, m); }
};

TEST_F(TextTest, PlainTextIsMeasurableAtOnceAndCarriageReturnsBreakLines) {
    auto t = TextField::make();
    t->setFormat({.font = "Liberation Sans", .size = 20});
    t->setText("one");
    const double oneLine = t->textHeight();
    const double width = t->textWidth();
    EXPECT_GT(width, 10);
    EXPECT_GT(oneLine, 15);
    t->setText("one\rtwo");
    EXPECT_EQ(t->numLines(), 2);
    EXPECT_NEAR(t->textHeight(), 2 * oneLine, 2);
    t->setText("one\r\ntwo\nthree");
    EXPECT_EQ(t->numLines(), 3) << "\\r\\n is one break";
    t->setText("one one one");
    // The two spaces make this wider than three single words.
    EXPECT_GT(t->textWidth(), width * 3);
    t->setAutoSize(AutoSize::Center);
    // Measured after the switch to centring, so that only the change of text is tested.
    const double centre = t->x() + t->width() / 2;
    t->setText("a much longer line than before");
    EXPECT_NEAR(t->x() + t->width() / 2, centre, 1e-9) << "the centre stays";
    EXPECT_NEAR(t->boxWidth(), t->textWidth() + 4, 1e-9);
}

TEST_F(TextTest, WrappedTextBreaksAtTheBox) {
    auto t = TextField::make();
    t->setFormat({.font = "Liberation Sans", .size = 16});
    t->setWordWrap(true);
    t->setBoxSize(80, 100);
    t->setText("several words that cannot fit on one line");
    EXPECT_GT(t->numLines(), 2);
    // Text gets four units less than the box, as with the auto-sized box above: 80 - 4 = 76.
    EXPECT_LE(t->textWidth(), 76);
}

TEST_F(TextTest, TypingEditsWithFocusEventsAndChangesOnlyForTheUser) {
    auto f = input();
    std::vector<std::string> heard;
    for (auto type : {EventType::FocusIn, EventType::FocusOut, EventType::Change})
        f->addEventListener(type, Handler([&heard, type] { heard.emplace_back(eventTypeName(type)); }));
    f->setText("set by code");
    EXPECT_TRUE(heard.empty());
    f->setText("");
    press(f);
    EXPECT_EQ(stage.focus(), f);
    type("Helo");
    // The caret steps from 4 back to 3, so the missing "l" goes in before the "o".
    key(key::Left);
    type("l");
    EXPECT_EQ(f->text(), "Hello");
    key(key::End);
    key(key::Backspace);
    EXPECT_EQ(f->text(), "Hell");
    key(key::Home);
    key(key::Delete);
    EXPECT_EQ(f->text(), "ell");
    stage.pointerDown({195, 195});  // a press elsewhere takes the focus away
    EXPECT_EQ(stage.focus(), nullptr);
    EXPECT_EQ(heard.front(), "focusIn");
    EXPECT_EQ(heard.back(), "focusOut");
    // Four letters, one more letter, Backspace and Delete make seven; caret moves and setText add
    // none.
    EXPECT_EQ(std::ranges::count(heard, "change"), 7);
}

TEST_F(TextTest, SelectionClipboardAndUndo) {
    auto f = input();
    press(f);
    type("alpha beta");
    // Four steps back from the end at 10 leave 6 to 10 selected, the word "beta".
    key(key::Left, {.shift = true});
    key(key::Left, {.shift = true});
    key(key::Left, {.shift = true});
    key(key::Left, {.shift = true});
    EXPECT_EQ(f->selectionBegin(), 6);
    EXPECT_EQ(f->selectionEnd(), 10);
    key(key::A + 2, {.ctrl = true});  // copy
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "beta");
    type("gamma");  // typing replaces the selection
    EXPECT_EQ(f->text(), "alpha gamma");
    key(key::A + ('Z' - 'A'), {.ctrl = true});
    EXPECT_EQ(f->text(), "alpha beta") << "typed letters undo as one step";
    key(key::A + ('Z' - 'A'), {.shift = true, .ctrl = true});
    EXPECT_EQ(f->text(), "alpha gamma");
    key(key::A, {.ctrl = true});
    // Pastes the "beta" copied earlier over the whole text; typing and undo have not touched the
    // clipboard.
    key(key::A + ('V' - 'A'), {.ctrl = true});
    EXPECT_EQ(f->text(), "beta");
    key(key::Left, {.ctrl = true});
    EXPECT_EQ(f->caretIndex(), 0) << "a word back";
}

TEST_F(TextTest, LimitsRestrictionsAndLines) {
    auto f = input();
    f->setMaxChars(5);
    f->setRestrict("0123456789");
    press(f);
    // The refused "a" and "b" do not use up the limit: 1 to 5 fill it and 6 to 8 are dropped.
    type("12ab345678");
    EXPECT_EQ(f->text(), "12345");
    f->setText("");
    // Zero lifts the limit, as the three characters entered below show.
    f->setMaxChars(0);
    f->setRestrict({});
    key(key::Enter);
    EXPECT_EQ(f->text(), "") << "one line: Enter breaks nothing";
    f->setMultiline(true);
    type("a");
    key(key::Enter);
    type("b");
    EXPECT_EQ(f->text(), "a\rb");
    EXPECT_EQ(f->numLines(), 2);
    // From index 3, one character into the second line, Up lands one character into the first.
    key(key::Up);
    EXPECT_EQ(f->caretIndex(), 1);
}

TEST_F(TextTest, InputMethodComposesAtTheCaret) {
    auto f = input();
    press(f);
    type("ab");
    QInputMethodEvent composing("ka", {});
    stage.handleQtEvent(&composing);
    EXPECT_EQ(f->text(), "ab") << "the composition is shown, not yet typed";
    EXPECT_EQ(f->shownText(), "abka");
    // This event carries no composition text, so it ends the composition as it commits.
    QInputMethodEvent done;
    done.setCommitString(QString::fromUtf8("か"));
    stage.handleQtEvent(&done);
    EXPECT_EQ(f->text(), QString::fromUtf8("abか"));
    EXPECT_EQ(f->shownText(), f->text());
}

TEST_F(TextTest, PasswordsShowBulletsAndDoNotCopy) {
    auto f = input();
    f->setDisplayAsPassword(true);
    press(f);
    type("secret");
    EXPECT_EQ(f->shownText(), QString(6, QChar(0x2022)));
    // A known text put there first would be overwritten if the copy went through.
    QGuiApplication::clipboard()->setText("before");
    key(key::A, {.ctrl = true});
    key(key::A + 2, {.ctrl = true});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
}

}  // namespace
}  // namespace vellane::stage::test

/*
 * Holds an editable text, lays it out with QTextLayout and turns keys, input method text and
 * pointer positions into edits and caret moves. Typed text passes from handleKey or handlePreedit
 * through typeText and replaceSelection to edited, which records undo, changes the text and sends
 * Change. The layout is built lazily: changes mark it stale and the next reader rebuilds it. The
 * layout's string keeps one character for each one of the text, apart from the input method's text
 * inserted at the caret, so that indices serve for both. The caret and anchor are such indices and
 * together form the selection.
 */
#include "TextField.h"

#include "KeyCodes.h"
#include "Stage.h"

#include <QClipboard>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QTextCharFormat>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace vellane::stage {

namespace {

constexpr double kGutter = 2;  // pixels between the box and the text on every side
constexpr std::size_t kUndoDepth = 100;
const QChar kBullet(0x2022);

bool isBreak(QChar c) {
    return c == u'\r' || c == u'\n';
}

// Line breaks of every kind as the layout's own separator, one per break.
QString forLayout(const QString& text) {
    // The result is as long as the input, so a caret index means the same place in both. For
    // example "a\r\nb" becomes a, separator, zero-width space, b: four characters each, with b at
    // index 3.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            // "\r\n" is one break; keep the character count by showing the
            // second half as a zero-width character.
            out += QChar::LineSeparator;
            out += QChar(0x200B);
            ++i;
        } else {
            out += isBreak(c) ? QChar(QChar::LineSeparator) : c;
        }
    }
    return out;
}

QFont fontOf(const TextFormat& f) {
    QFont font(f.font);
    // The size is rounded to whole pixels and kept at 1 or more, because QFont does not accept a
    // pixel size of zero. A size of 12.6 gives 13, and 0.3 gives 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(f.size))));
    font.setBold(f.bold);
    font.setItalic(f.italic);
    if (f.letterSpacing != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, f.letterSpacing);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Faces whose digits are drawn from another face, by their family in lower case.
QHash<QString, QString>& figureFaces() {
    // One map shared by all fields. A change to it reaches a field only when that field is next
    // laid out.
    static QHash<QString, QString> faces;
    return faces;
}

bool isFigure(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The runs of digits of `text`, in the figure face of the format's family.
QList<QTextLayout::FormatRange> figureRuns(const QString& text, const TextFormat& format) {
    // Stays empty when no figure face is registered for the family. Otherwise "Lv 12/340" gives
    // two runs: start 3 with length 2, and start 6 with length 3.
    QList<QTextLayout::FormatRange> runs;
    const auto face = figureFaces().constFind(format.font.toLower());
    if (face == figureFaces().constEnd()) return runs;
    TextFormat figures = format;
    figures.font = *face;
    QTextCharFormat chars;
    chars.setFont(fontOf(figures), QTextCharFormat::FontPropertiesAll);
    for (qsizetype i = 0; i < text.size();) {
        if (!isFigure(text.at(i))) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && isFigure(text.at(end))) ++end;
        runs.append({static_cast<int>(i), static_cast<int>(end - i), chars});
        i = end;
    }
    return runs;
}

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

}  // namespace

// The family is stored in lower case to match the lookup in figureRuns; registering it again
// replaces the earlier face.
void TextField::drawFiguresOf(const QString& family, const QString& figures) {
    figureFaces().insert(family.toLower(), figures);
}

TextFieldPtr TextField::make(std::string name) {
    TextFieldPtr field(new TextField());
    if (!name.empty()) field->setName(std::move(name));
    return field;
}

TextField::TextField() {
    isTextField_ = true;
}
TextField::~TextField() = default;

void TextField::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    // The selection collapses to the old caret, pulled back into the new text: with the caret at 8
    // and a new text of 5 characters, both ends become 5. The undo steps hold whole earlier texts
    // and are dropped with it. No Change event is sent from here, unlike for edits by the user.
    caret_ = anchor_ = std::min<int>(caret_, static_cast<int>(text_.size()));
    undo_.clear();
    redo_.clear();
    relayoutSoon();
    // A shorter text from code must not stay scrolled as the longer one was.
    scrollToCaret();
}

void TextField::appendText(const QString& more) {
    setText(text_ + more);
}

void TextField::setFormat(const TextFormat& format) {
    if (format == format_) return;
    format_ = format;
    relayoutSoon();
}

void TextField::setType(Type type) {
    type_ = type;
    invalidate();
}
void TextField::setMultiline(bool on) {
    multiline_ = on;
    relayoutSoon();
}
void TextField::setWordWrap(bool on) {
    if (on == wordWrap_) return;
    wordWrap_ = on;
    relayoutSoon();
}
void TextField::setAutoSize(AutoSize mode) {
    autoSize_ = mode;
    relayoutSoon();
}
void TextField::setDisplayAsPassword(bool on) {
    password_ = on;
    relayoutSoon();
}
void TextField::setBackground(std::optional<QColor> colour) {
    background_ = colour;
    invalidate();
}
void TextField::setBorder(std::optional<QColor> colour) {
    border_ = colour;
    invalidate();
}

// Without auto size this only marks the layout stale. With auto size the text is measured at once,
// since the box must already have its new size when the caller goes on.
void TextField::relayoutSoon() {
    layoutDirty_ = true;
    applyAutoSize();
    invalidate();
}

QString TextField::shownText() const {
    // A password shows one bullet per character, so indices still match. Text being composed goes
    // in at the caret, which shifts everything behind it by its length; indexAt and caretRect
    // allow for that.
    QString shown = password_ ? QString(text_.size(), kBullet) : text_;
    if (!preedit_.isEmpty()) shown.insert(caret_, preedit_);
    return shown;
}

void TextField::relayout() const {
    // Repeated calls cost nothing until something marks the layout stale. Measurements such as
    // textW_ and textH_ are valid only after this has run, so readers go through it first.
    if (!layoutDirty_ && layout_) return;
    layoutDirty_ = false;
    const QString shown = forLayout(shownText());
    layout_ = std::make_unique<QTextLayout>(shown, fontOf(format_));
    layout_->setFormats(figureRuns(shown, format_));
    QTextOption option;
    option.setWrapMode(wordWrap_ ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    layout_->setTextOption(option);
    layout_->setCacheEnabled(true);
    // Without wrapping the line is made so wide that only a separator ends it. With wrapping a
    // width of at least 1 is kept even if the box is narrower than its gutters.
    const double wrapWidth = wordWrap_ ? std::max(1.0, boxW_ - 2 * kGutter) : 1e7;
    const QFontMetricsF metrics(layout_->font());
    double y = 0;
    textW_ = 0;
    layout_->beginLayout();
    const double inner = boxW_ - 2 * kGutter;
    for (QTextLine line = layout_->createLine(); line.isValid(); line = layout_->createLine()) {
        line.setLineWidth(wrapWidth);
        // Lines are aligned here, not by the layout, because an unwrapped line is far wider than
        // the box. With an inner width of 100 and a line of 60, the room is 40: centred text
        // starts at 20, right-aligned text at 40. A line wider than the box starts at 0.
        const double room = inner - line.naturalTextWidth();
        double x = 0;
        if (format_.align == TextAlign::Center) x = std::max(0.0, room / 2);
        if (format_.align == TextAlign::Right) x = std::max(0.0, room);
        line.setPosition(QPointF(x, y));
        y += line.height() + format_.leading;
        textW_ = std::max(textW_, line.naturalTextWidth());
    }
    layout_->endLayout();
    // Leading counts between lines but not after the last. Three lines of 20 with a leading of 5
    // bring y to 75, and the height is 70.
    textH_ = layout_->lineCount() > 0 ? y - format_.leading : metrics.height();
}

const QTextLayout& TextField::layout() const {
    relayout();
    return *layout_;
}

double TextField::textWidth() const {
    relayout();
    return text_.isEmpty() && preedit_.isEmpty() ? 0 : textW_;
}

double TextField::textHeight() const {
    relayout();
    return textH_;
}

int TextField::numLines() const {
    return std::max(1, layout().lineCount());
}

QPointF TextField::textOrigin() const {
    // The layout's zero point in the field's own coordinates. Hit testing subtracts it and the
    // caret rectangle adds it, so both must use this one method to agree.
    return QPointF(kGutter - scrollX_, kGutter + format_.drop - scrollY_);
}

double TextField::capitalsMiddle(const TextFormat& format) {
    const QFontMetricsF metrics(fontOf(format));
    // Distance from the top of a line to the middle of its capitals: an ascent of 20 and a cap
    // height of 14 give 13.
    return metrics.ascent() - metrics.capHeight() / 2;
}

void TextField::applyAutoSize() {
    if (autoSize_ == AutoSize::None) return;
    layoutDirty_ = true;
    const double w = textWidth() + 2 * kGutter;
    const double h = textHeight() + format_.drop + 2 * kGutter;
    // With word wrap the width belongs to the caller and only the height follows the text.
    if (!wordWrap_ && w != boxW_) {
        // Keep the named edge in place, in the parent's coordinates.
        const double dx = (w - boxW_) * scaleX();
        // If the box grows from 100 to 120 at scale 1, dx is 20: a centred field moves left by 10,
        // a right-aligned one by 20, and a left-aligned one stays.
        if (autoSize_ == AutoSize::Center) setX(x() - dx / 2);
        if (autoSize_ == AutoSize::Right) setX(x() - dx);
        boxW_ = w;
        // The lines were aligned within the old width, so they have to be placed again.
        layoutDirty_ = true;
    }
    boxH_ = h;
}

void TextField::setBoxSize(double w, double h) {
    w = std::max(0.0, w);
    h = std::max(0.0, h);
    if (w == boxW_ && h == boxH_) return;
    boxW_ = w;
    boxH_ = h;
    layoutDirty_ = true;
    // A new width breaks the lines differently, so the height is measured again and replaces the
    // one passed in.
    if (autoSize_ != AutoSize::None && wordWrap_) applyAutoSize();
    invalidate();
}

double TextField::width() const {
    return DisplayObject::width();
}
double TextField::height() const {
    return DisplayObject::height();
}

// The box takes the new size; the field is not scaled.
void TextField::setWidth(double w) {
    // The width is given in the parent's coordinates: 200 at a scale of 2 makes a box of 100. A
    // scale of 0 cannot be divided by, so the value is then taken as it is.
    setBoxSize(scaleX() != 0 ? w / std::abs(scaleX()) : w, boxH_);
}
void TextField::setHeight(double h) {
    setBoxSize(boxW_, scaleY() != 0 ? h / std::abs(scaleY()) : h);
}

QRectF TextField::localBounds() const {
    return QRectF(0, 0, boxW_, boxH_);
}

int TextField::selectionBegin() const {
    return std::min(caret_, anchor_);
}
int TextField::selectionEnd() const {
    return std::max(caret_, anchor_);
}

void TextField::setSelection(int begin, int end) {
    const int n = static_cast<int>(text_.size());
    // The begin may lie behind the end; the caret goes to the end given, so the order decides
    // which side later shift moves extend.
    anchor_ = std::clamp(begin, 0, n);
    caret_ = std::clamp(end, 0, n);
    // A moved caret ends the run of typing, so the next letter starts a new undo step.
    lastEditMergeable_ = false;
    scrollToCaret();
    invalidate();
}

int TextField::indexAt(QPointF local) const {
    const QTextLayout& l = layout();
    if (l.lineCount() == 0) return 0;
    // From here on the point is in layout coordinates. The line chosen is the last one whose top
    // is not below the point, so points above the text fall on the first line and points beneath
    // it on the last.
    const QPointF p = local - textOrigin();
    int line = 0;
    while (line + 1 < l.lineCount() && p.y() >= l.lineAt(line + 1).y()) ++line;
    const QTextLine tl = l.lineAt(line);
    // This index counts the composed text too. With the caret at 3 and 4 composed characters, 5
    // lies inside them and becomes 3, while 9 lies behind them and becomes 5.
    int index = tl.xToCursor(p.x(), QTextLine::CursorBetweenCharacters);
    // Positions inside the input method's text count as the caret.
    if (!preedit_.isEmpty() && index > caret_)
        index = std::max(caret_, index - static_cast<int>(preedit_.size()));
    return std::clamp(index, 0, static_cast<int>(text_.size()));
}

QRectF TextField::caretRect() const {
    const QTextLayout& l = layout();
    // The caret is drawn behind the composed text, although caret_ itself stays in front of it
    // until that text is committed.
    const int at = caret_ + static_cast<int>(preedit_.size());
    const QFontMetricsF metrics(l.font());
    if (l.lineCount() == 0) {
        double x = 0;
        if (format_.align == TextAlign::Center) x = (boxW_ - 2 * kGutter) / 2;
        if (format_.align == TextAlign::Right) x = boxW_ - 2 * kGutter;
        return QRectF(textOrigin() + QPointF(x, 0), QSizeF(1, metrics.height()));
    }
    const QTextLine line = l.lineForTextPosition(std::min(at, static_cast<int>(l.text().size())));
    const QTextLine tl = line.isValid() ? line : l.lineAt(l.lineCount() - 1);
    const double x = tl.cursorToX(at);
    return QRectF(textOrigin() + QPointF(x, tl.y()), QSizeF(1, tl.height()));
}

void TextField::scrollToCaret() {
    if (type_ != Type::Input) return;
    // The scroll is worked out afresh from the caret alone. It has to be zero first, because
    // caretRect contains the current scroll through textOrigin.
    scrollX_ = scrollY_ = 0;
    const QRectF c = caretRect();
    const double innerW = boxW_ - 2 * kGutter, innerH = boxH_ - 2 * kGutter;
    // With an inner width of 100 and the caret's right edge at 152, the gutter leaves 150 and the
    // scroll becomes 51, one pixel more than strictly needed.
    if (!multiline_ && !wordWrap_ && c.right() - kGutter > innerW)
        scrollX_ = c.right() - kGutter - innerW + 1;
    if (c.bottom() - kGutter > innerH) scrollY_ = c.bottom() - kGutter - innerH;
}

void TextField::focusChanged(bool focused) {
    if (focused == focused_) return;
    focused_ = focused;
    if (!focused) {
        // Unfinished input method text is dropped with the focus; it was part of the laid-out
        // string, which is therefore stale.
        preedit_.clear();
        layoutDirty_ = true;
    }
    invalidate();
}

QString TextField::allowed(const QString& typed) const {
    QString out;
    for (QChar c : typed) {
        // Line breaks depend on multiline_ alone. The restriction lists the characters let
        // through, and an empty one lets through everything.
        if (isBreak(c) && !multiline_) continue;
        if (!restrict_.isEmpty() && !isBreak(c) && !restrict_.contains(c)) continue;
        out += c;
    }
    return out;
}

void TextField::replaceSelection(const QString& typed) {
    if (type_ != Type::Input) return;
    QString insert = allowed(typed);
    const int begin = selectionBegin(), end = selectionEnd();
    if (maxChars_ > 0) {
        // The selected characters make room, as they are about to go. With a limit of 10, 8
        // characters and 3 of them selected, 5 may be inserted. A text already over the limit
        // gives a negative room, which counts as 0. A limit of 0 means none.
        const int room = maxChars_ - (static_cast<int>(text_.size()) - (end - begin));
        insert.truncate(std::max(0, room));
    }
    // An empty insertion with a selection goes on and deletes it, which is how Backspace, Delete
    // and cutting work.
    if (insert.isEmpty() && begin == end) return;
    QString next = text_;
    next.replace(begin, end - begin, insert);
    edited(next, begin + static_cast<int>(insert.size()), typed.size() == 1 && insert.size() == 1);
}

void TextField::edited(const QString& text, int caret, bool mergeable) {
    // Replacing a selection with the same characters only moves the caret: no undo step and no
    // Change event.
    if (text == text_) {
        setSelection(caret, caret);
        return;
    }
    // Typing letter after letter is undone as one step.
    if (!(mergeable && lastEditMergeable_) || undo_.empty()) {
        // The state before the edit is stored. Typing a, b and c in a row stores only the state
        // before a, so one undo removes all three. An empty list gets an entry in any case, or
        // there would be nothing to go back to.
        undo_.push_back({text_, caret_});
        if (undo_.size() > kUndoDepth) undo_.erase(undo_.begin());
    }
    lastEditMergeable_ = mergeable;
    // A new edit starts from the restored text, so the undone steps no longer follow from it.
    redo_.clear();
    text_ = text;
    caret_ = anchor_ = caret;
    relayoutSoon();
    scrollToCaret();
    // Sent last, when text, caret and scroll already agree, so listeners read the finished state.
    dispatchEvent(EventType::Change);
}

void TextField::restore(std::vector<Edit>& from, std::vector<Edit>& to) {
    if (from.empty()) return;
    // Undo and redo are this same exchange with the lists swapped: the present state goes onto one
    // list and the last state of the other takes its place. With nothing to restore, neither list
    // changes.
    to.push_back({text_, caret_});
    const Edit e = from.back();
    from.pop_back();
    text_ = e.text;
    caret_ = anchor_ = std::min<int>(e.caret, static_cast<int>(text_.size()));
    lastEditMergeable_ = false;
    relayoutSoon();
    scrollToCaret();
    dispatchEvent(EventType::Change);
}

int TextField::wordBoundary(int from, int direction) const {
    const int n = static_cast<int>(text_.size());
    int i = from;
    // Skips what is not a word, then the word itself. In "foo bar", going back from 7 gives 4 and
    // from 4 gives 0; going forward from 0 gives 3 and from 3 gives 7.
    if (direction < 0) {
        while (i > 0 && !isWordChar(text_.at(i - 1))) --i;
        while (i > 0 && isWordChar(text_.at(i - 1))) --i;
    } else {
        while (i < n && !isWordChar(text_.at(i))) ++i;
        while (i < n && isWordChar(text_.at(i))) ++i;
    }
    return i;
}

int TextField::verticalMove(int lines) const {
    const QTextLayout& l = layout();
    const QTextLine current = l.lineForTextPosition(caret_);
    if (!current.isValid()) return caret_;
    const int target = current.lineNumber() + lines;
    // Moving above the first line goes to the start of the text, and below the last line to its
    // end. Otherwise the caret keeps its horizontal place as nearly as the target line allows.
    if (target < 0) return 0;
    if (target >= l.lineCount()) return static_cast<int>(text_.size());
    const double x = current.cursorToX(caret_);
    return std::clamp(l.lineAt(target).xToCursor(x), 0, static_cast<int>(text_.size()));
}

// Returns whether the field used the key; a field that is not an input uses none.
bool TextField::handleKey(std::uint32_t keyCode, const QString& typed, bool shift, bool ctrl) {
    if (type_ != Type::Input) return false;
    const int n = static_cast<int>(text_.size());
    const bool hasSelection = caret_ != anchor_;
    auto moveTo = [&](int index) {
        caret_ = std::clamp(index, 0, n);
        // With shift the anchor stays, so the move extends the selection; without it the selection
        // collapses.
        if (!shift) anchor_ = caret_;
        lastEditMergeable_ = false;
        scrollToCaret();
        invalidate();
        return true;
    };
    // Each case in here returns, so a key held with ctrl does not reach the plain keys or the
    // typing below.
    if (ctrl) {
        switch (keyCode) {
            case key::A:
                setSelection(0, n);
                return true;
            // Letter codes are reached by their distance from A, which relies on the codes being
            // consecutive.
            case key::A + ('C' - 'A'):
                // A password is not put on the clipboard, but the key still counts as used.
                if (hasSelection && !password_)
                    QGuiApplication::clipboard()->setText(
                        text_.mid(selectionBegin(), selectionEnd() - selectionBegin()));
                return true;
            case key::A + ('X' - 'A'):
                if (hasSelection && !password_) {
                    QGuiApplication::clipboard()->setText(
                        text_.mid(selectionBegin(), selectionEnd() - selectionBegin()));
                    replaceSelection({});
                }
                return true;
            case key::A + ('V' - 'A'):
                replaceSelection(QGuiApplication::clipboard()->text());
                return true;
            case key::A + ('Z' - 'A'):
                shift ? restore(redo_, undo_) : restore(undo_, redo_);
                return true;
            case key::A + ('Y' - 'A'):
                restore(redo_, undo_);
                return true;
            case key::Left:
                return moveTo(wordBoundary(caret_, -1));
            case key::Right:
                return moveTo(wordBoundary(caret_, 1));
            case key::Home:
                return moveTo(0);
            case key::End:
                return moveTo(n);
            case key::Backspace:
                // Selects back to the start of the word and then deletes that selection, so it
                // becomes one ordinary undoable edit.
                if (!hasSelection) anchor_ = wordBoundary(caret_, -1);
                replaceSelection({});
                return true;
            default:
                return false;
        }
    }
    switch (keyCode) {
        case key::Left:
            // With a selection and no shift, the arrow goes to the selection's edge and not one
            // character beyond it.
            return moveTo(hasSelection && !shift ? selectionBegin() : caret_ - 1);
        case key::Right:
            return moveTo(hasSelection && !shift ? selectionEnd() : caret_ + 1);
        case key::Up:
            return multiline_ || wordWrap_ ? moveTo(verticalMove(-1)) : moveTo(0);
        case key::Down:
            return multiline_ || wordWrap_ ? moveTo(verticalMove(1)) : moveTo(n);
        case key::Home: {
            const QTextLine line = layout().lineForTextPosition(caret_);
            return moveTo(line.isValid() ? line.textStart() : 0);
        }
        case key::End: {
            const QTextLine line = layout().lineForTextPosition(caret_);
            int end = line.isValid() ? line.textStart() + line.textLength() : n;
            // A line's range can include its break. In "ab\rcd" the first line then ends at 3, and
            // stepping back to 2 keeps the caret on that line.
            if (end > 0 && end <= n && end > line.textStart() && isBreak(text_.at(end - 1))) --end;
            return moveTo(end);
        }
        case key::Backspace:
            if (!hasSelection && caret_ > 0) anchor_ = caret_ - 1;
            replaceSelection({});
            return true;
        case key::Delete:
            if (!hasSelection && caret_ < n) anchor_ = caret_ + 1;
            replaceSelection({});
            return true;
        case key::Enter:
            // In a single-line field Enter is left unused, so the caller can act on it.
            if (!multiline_) return false;
            replaceSelection(QStringLiteral("\r"));
            return true;
        case key::Escape:
        case key::Tab:
            return false;
        default:
            break;
    }
    // Keys that produce no text, or a control character, are not typing and stay unused.
    if (typed.isEmpty() || typed.at(0).category() == QChar::Other_Control) return false;
    typeText(typed);
    return true;
}

void TextField::typeText(const QString& typed) {
    Event e(EventType::TextInput);
    e.text = typed;
    // Listeners hear of the text before it goes in and can prevent it. Pasting and Enter go to
    // replaceSelection directly and do not send this event.
    dispatchEvent(e);
    if (!e.isDefaultPrevented()) replaceSelection(typed);
}

void TextField::handlePreedit(const QString& preedit, const QString& commit) {
    if (type_ != Type::Input) return;
    // Committed text goes in first and moves the caret, so that newly composed text is then shown
    // behind it.
    if (!commit.isEmpty()) typeText(commit);
    if (preedit != preedit_) {
        preedit_ = preedit;
        relayoutSoon();
        scrollToCaret();
    }
}

void TextField::handlePress(QPointF local, bool shift) {
    if (!selectable_ && type_ != Type::Input) return;
    caret_ = indexAt(local);
    // A press with shift keeps the anchor and so selects from there to the point pressed.
    if (!shift) anchor_ = caret_;
    lastEditMergeable_ = false;
    scrollToCaret();
    invalidate();
}

void TextField::handleDrag(QPointF local) {
    if (!selectable_ && type_ != Type::Input) return;
    const int at = indexAt(local);
    if (at == caret_) return;
    // Only the caret follows the drag; the anchor stays where the press left it.
    caret_ = at;
    scrollToCaret();
    invalidate();
}

void TextField::selectWordAt(QPointF local) {
    if (!selectable_ && type_ != Type::Input) return;
    const int at = indexAt(local);
    // The search back starts one character further on, so that a point right before a word finds
    // that word. In "foo bar" at index 4, going back from 5 gives 4 and forward from 4 gives 7,
    // which selects "bar".
    setSelection(wordBoundary(std::min<int>(at + 1, static_cast<int>(text_.size())), -1),
                 wordBoundary(at, 1));
}

}  // namespace vellane::stage

#pragma once

#include "DisplayObject.h"

#include <QColor>
#include <QString>

#include <memory>
#include <vector>

class QTextLayout;

namespace vellane::stage {

class TextField;
using TextFieldPtr = std::shared_ptr<TextField>;

enum class TextAlign { Left, Center, Right };

struct TextFormat {
    QString font = QStringLiteral("IM Fell English");
    double size = 20;  // pixels, in the field's coordinates
    QColor colour = QColor(0x2b, 0x1d, 0x12);
    bool bold = false;
    bool italic = false;
    TextAlign align = TextAlign::Left;
    double leading = 0;        // extra pixels between lines
    double letterSpacing = 0;  // extra pixels between letters
    double drop = 0;           // the lines stand this much lower in the box
    bool operator==(const TextFormat&) const = default;
};

// How a field's box follows its text. None keeps the box; the others size it
// to the text, keeping the left edge, the centre or the right edge in place.
enum class AutoSize { None, Left, Center, Right };

// A box of plain text. "\r", "\n" and "\r\n" each break a line. The text's
// size is known as soon as it is set (textWidth, textHeight), and width and
// height are the box, which setting them resizes rather than scales.
//
// An input field takes the keyboard focus on a press and behaves as a native
// field: caret, selection by pointer and keys, clipboard, undo and redo,
// input methods, a length limit, one or several lines. It sends Change after
// each edit by the user and FocusIn / FocusOut; setting the text from code
// sends nothing.
class TextField : public DisplayObject {
public:
    enum class Type { Dynamic, Input };

    static TextFieldPtr make(std::string name = {});
    // Text in `family` draws its digits in `figures` instead, for a face whose
    // own figures are old-style (a 1 that reads as I, a 0 as o): counts, dice
    // and codes within running text then read as numbers. For every field.
    static void drawFiguresOf(const QString& family, const QString& figures);
    // How far below the top of a line in this format the middle of its
    // capitals stands: where the eye finds the line in a button.
    static double capitalsMiddle(const TextFormat& format);
    ~TextField() override;

    const QString& text() const { return text_; }
    void setText(const QString& text);
    void appendText(const QString& more);

    const TextFormat& format() const { return format_; }
    void setFormat(const TextFormat& format);

    Type type() const { return type_; }
    void setType(Type type);
    bool multiline() const { return multiline_; }
    void setMultiline(bool on);  // input fields: Enter breaks a line
    bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool on);
    AutoSize autoSize() const { return autoSize_; }
    void setAutoSize(AutoSize mode);
    bool selectable() const { return selectable_; }
    void setSelectable(bool on) { selectable_ = on; }
    // 0: no limit. Applies to what the user types, not to setText.
    int maxChars() const { return maxChars_; }
    void setMaxChars(int n) { maxChars_ = n; }
    // Characters the user may type; empty allows all.
    const QString& restrict() const { return restrict_; }
    void setRestrict(QString allowed) { restrict_ = std::move(allowed); }
    bool displayAsPassword() const { return password_; }
    void setDisplayAsPassword(bool on);

    // A filled box behind the text and an outline around it (none by default).
    void setBackground(std::optional<QColor> colour);
    void setBorder(std::optional<QColor> colour);

    // The text's laid-out size, without the 2-pixel gutter on each side.
    double textWidth() const;
    double textHeight() const;
    int numLines() const;

    // The box, in the field's coordinates (the origin is its top-left corner).
    double boxWidth() const { return boxW_; }
    double boxHeight() const { return boxH_; }
    void setBoxSize(double w, double h);
    double width() const override;
    double height() const override;
    void setWidth(double w) override;
    void setHeight(double h) override;

    // Editing state, in characters.
    int caretIndex() const { return caret_; }
    int selectionBegin() const;
    int selectionEnd() const;
    void setSelection(int begin, int end);
    // Replaces the selection by the text, as the user's typing would (limits
    // and undo apply, Change is sent).
    void replaceSelection(const QString& text);

    QRectF localBounds() const override;

    // Called by the stage while the field has the focus.
    void focusChanged(bool focused);
    bool hasFocus() const { return focused_; }
    bool handleKey(std::uint32_t keyCode, const QString& typed, bool shift, bool ctrl);
    void handlePreedit(const QString& preedit, const QString& commit);
    void handlePress(QPointF local, bool shift);
    void handleDrag(QPointF local);
    void selectWordAt(QPointF local);
    QRectF caretRect() const;  // in the field's coordinates
    int indexAt(QPointF local) const;
    const QString& preedit() const { return preedit_; }
    // The text as shown: bullets for a password, the input method's text at the caret.
    QString shownText() const;
    // Laid out text, rebuilt when text, format or box change, its lines
    // aligned in the box; drawn from textOrigin().
    const QTextLayout& layout() const;
    QPointF textOrigin() const;
    std::optional<QColor> background() const { return background_; }
    std::optional<QColor> border() const { return border_; }

protected:
    TextField();

private:
    struct Edit {
        QString text;
        int caret;
    };
    void edited(const QString& text, int caret, bool mergeable);
    void restore(std::vector<Edit>& from, std::vector<Edit>& to);
    void typeText(const QString& typed);
    QString allowed(const QString& typed) const;
    int wordBoundary(int from, int direction) const;
    int verticalMove(int lines) const;
    void scrollToCaret();
    void relayoutSoon();
    void relayout() const;
    void applyAutoSize();

    QString text_;
    TextFormat format_;
    Type type_ = Type::Dynamic;
    bool multiline_ = false;
    bool wordWrap_ = false;
    AutoSize autoSize_ = AutoSize::None;
    bool selectable_ = true;
    int maxChars_ = 0;
    QString restrict_;
    bool password_ = false;
    std::optional<QColor> background_, border_;
    double boxW_ = 100, boxH_ = 100;
    int caret_ = 0, anchor_ = 0;
    bool focused_ = false;
    QString preedit_;
    std::vector<Edit> undo_, redo_;
    bool lastEditMergeable_ = false;
    mutable std::unique_ptr<QTextLayout> layout_;
    mutable bool layoutDirty_ = true;
    mutable double textW_ = 0, textH_ = 0;
    double scrollX_ = 0, scrollY_ = 0;
};

}  // namespace vellane::stage

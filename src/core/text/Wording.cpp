/*
 * Adapts a display text in two stages: tap words become click words on a desktop, then a
 * widescreen layout reflows the line breaks. The order matters, because the reflow searches the
 * text as already reworded. Line breaks are carriage returns throughout.
 */
#include "core/text/Wording.h"

#include <array>

namespace vellane::core {

namespace {

// Fields whose line breaks are part of what they show.
constexpr std::array neverReflowed{u"betaTesterList", u"acctNumber", u"secretMsg", u"rbTxt",
                                   u"importMapCode"};

// Captions that take two lines in widescreen, breaking at their first blank.
const QStringList& twoLineCaptions() {
    static const QStringList captions{"Delete Map",     "Duplicate Map",  "Enter Map",
                                      "Create Account", "Forgot Sign In", "Your Running List",
                                      "A Random List",  "Your Last Roll"};
    return captions;
}

bool isNeverReflowed(QStringView fieldName) {
    for (auto name : neverReflowed)
        if (fieldName == name) return true;
    return false;
}

QString joinSingleLineBreaks(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A lone break becomes a blank, while a pair is kept and stepped over as a unit: "a\rb"
        // gives "a b" and "a\r\rb" stays. Of three breaks in a row, the third becomes a blank.
        if (text[i] != '\r') {
            out += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '\r') {
            out += "\r\r";
            ++i;
        } else {
            out += ' ';
        }
    }
    // One pass from the left: three blanks become two.
    return out.replace("  ", " ");
}

void reflow(QString& text, bool addReturns) {
    if (text.startsWith(keepLinesMarker)) {
        text.remove(0, keepLinesMarker.size());
    } else if (addReturns) {
        // Joining must come first, or it would turn the breaks added next back into blanks. "Click
        // the tile. Click again" then breaks before the second Click only, as the first has no
        // blank before it.
        text = joinSingleLineBreaks(text);
        text.replace(" Tap", "\rTap").replace(" Click", "\rClick");
    }
    if (twoLineCaptions().contains(text)) {
        const auto blank = text.indexOf(' ');
        if (blank >= 0) text[blank] = '\r';
    }
}

}  // namespace

QString changeTapToClick(QString text, const WordingContext& context, bool addReturns,
                         QStringView fieldName) {
    if (context.desktop) {
        // The trailing blank in the pattern keeps words such as "tape" as they are.
        text.replace("tap ", "click ").replace("Tap ", "Click ");
        text.replace("tapping ", "clicking ").replace("Tapping ", "Clicking ");
    }
    if (context.widescreen && !isNeverReflowed(fieldName)) reflow(text, addReturns);
    // Needed where reflow did not run, as in a narrow layout or a never-reflowed field.
    const auto marker = text.indexOf(keepLinesMarker);
    if (marker >= 0) text.remove(marker, keepLinesMarker.size());
    return text;
}

QString removeSpaces(QString text) {
    while (text.endsWith(' ')) text.chop(1);
    while (text.startsWith(' ')) text.remove(0, 1);
    return text;
}

bool checkIfEven(long long n) {
    // Comparing with 0 also serves negative numbers: -3 % 2 is -1, which counts as odd.
    return n % 2 == 0;
}

}  // namespace vellane::core

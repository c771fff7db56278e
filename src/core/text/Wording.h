#pragma once

#include <QString>
#include <QStringList>

namespace vellane::core {

// How a text is worded for the device and reflowed for the layout.
struct WordingContext {
    bool desktop = true;      // "Tap" reads "Click"
    bool widescreen = false;  // single line breaks join, "Tap" and "Click" start a line
};

// A leading marker that keeps a text's line breaks in widescreen; it is
// never shown.
inline constexpr QStringView keepLinesMarker = u"?@--#?\r";

// The device wording and widescreen reflow of one text. `fieldName` is the
// instance name of the field that will show it, if any: some fields are
// never reflowed.
QString changeTapToClick(QString text, const WordingContext& context, bool addReturns = true,
                         QStringView fieldName = {});

// Text without leading and trailing blanks; other white space stays.
QString removeSpaces(QString text);

bool checkIfEven(long long n);

}  // namespace vellane::core

/*
 * Turns a key press into a key code and a character code. The key code is settled first, by range
 * arithmetic for letters, digits and F-keys and by table search for the rest. The character then
 * comes from the typed text, and only when that gives nothing printable may the key code supply
 * one. Nothing is stored between calls, and 0 stands for no code in both results.
 */
#include "KeyCodes.h"

#include <QList>
#include <Qt>

#include <array>
#include <utility>

namespace vellane::stage {

namespace {

// Qt keys with their codes here; letters, digits and F-keys are computed.
constexpr std::array<std::pair<int, std::uint32_t>, 42> kKeys{{
    {Qt::Key_Backspace, key::Backspace},
    {Qt::Key_Tab, key::Tab},
    {Qt::Key_Backtab, key::Tab},
    {Qt::Key_Return, key::Enter},
    {Qt::Key_Enter, key::Enter},
    {Qt::Key_Shift, key::Shift},
    {Qt::Key_Control, key::Control},
    {Qt::Key_Meta, key::Control},
    {Qt::Key_Alt, key::Alt},
    {Qt::Key_CapsLock, 20},
    {Qt::Key_Escape, key::Escape},
    {Qt::Key_Space, key::Space},
    {Qt::Key_PageUp, key::PageUp},
    {Qt::Key_PageDown, key::PageDown},
    {Qt::Key_End, key::End},
    {Qt::Key_Home, key::Home},
    {Qt::Key_Left, key::Left},
    {Qt::Key_Up, key::Up},
    {Qt::Key_Right, key::Right},
    {Qt::Key_Down, key::Down},
    {Qt::Key_Insert, key::Insert},
    {Qt::Key_Delete, key::Delete},
    {Qt::Key_Semicolon, 186},
    {Qt::Key_Colon, 186},
    {Qt::Key_Equal, 187},
    {Qt::Key_Plus, 187},
    {Qt::Key_Comma, 188},
    {Qt::Key_Less, 188},
    {Qt::Key_Minus, 189},
    {Qt::Key_Underscore, 189},
    {Qt::Key_Period, 190},
    {Qt::Key_Greater, 190},
    {Qt::Key_Slash, 191},
    {Qt::Key_Question, 191},
    {Qt::Key_QuoteLeft, 192},
    {Qt::Key_AsciiTilde, 192},
    {Qt::Key_BracketLeft, 219},
    {Qt::Key_Backslash, 220},
    {Qt::Key_BracketRight, 221},
    {Qt::Key_Apostrophe, 222},
    {Qt::Key_QuoteDbl, 222},
    {Qt::Key_Back, key::Back},
}};

// Shifted digits on a US layout, so that "!" still reports the key 1.
constexpr std::array<std::pair<int, std::uint32_t>, 10> kShiftedDigits{{
    {Qt::Key_Exclam, 49},
    {Qt::Key_At, 50},
    {Qt::Key_NumberSign, 51},
    {Qt::Key_Dollar, 52},
    {Qt::Key_Percent, 53},
    {Qt::Key_AsciiCircum, 54},
    {Qt::Key_Ampersand, 55},
    {Qt::Key_Asterisk, 56},
    {Qt::Key_ParenLeft, 57},
    {Qt::Key_ParenRight, 48},
}};

// Keypad keys get numbers apart from the main ones: 7 gives 96 + 7 = 103 here but 55 in keyCodeOf.
// The 0 returned for the rest, Enter among them, sends the caller on to the ordinary lookup.
std::uint32_t keypadCode(int qtKey) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return 96 + static_cast<std::uint32_t>(qtKey - Qt::Key_0);
    switch (qtKey) {
        case Qt::Key_Asterisk:
            return 106;
        case Qt::Key_Plus:
            return 107;
        case Qt::Key_Minus:
            return 109;
        case Qt::Key_Period:
            return 110;
        case Qt::Key_Slash:
            return 111;
        default:
            return 0;
    }
}

std::uint32_t keyCodeOf(int qtKey, bool keypad) {
    // This must come before the other lookups, which know the same Qt keys: plus is 107 from the
    // keypad and 187 otherwise, asterisk 106 and 56.
    if (keypad)
        if (auto code = keypadCode(qtKey)) return code;
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return key::A + static_cast<std::uint32_t>(qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return 48 + static_cast<std::uint32_t>(qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return key::F1 + static_cast<std::uint32_t>(qtKey - Qt::Key_F1);
    for (auto [qt, code] : kKeys)
        if (qt == qtKey) return code;
    for (auto [qt, code] : kShiftedDigits)
        if (qt == qtKey) return code;
    return 0;
}

}  // namespace

KeyCodes translateKey(int qtKey, const QString& text, bool keypad) {
    KeyCodes codes{.keyCode = keyCodeOf(qtKey, keypad)};
    // The character: what the key typed; Enter, Backspace, Tab and Escape
    // type their control characters; other keys type nothing.
    if (text.size() == 1 || (text.size() == 2 && text.at(0).isHighSurrogate())) {
        // A surrogate pair is two QChars but one character, so the text is decoded before its code
        // is taken.
        const char32_t c = text.toUcs4().value(0);
        // Control characters are dropped here: text holding character 1 with the A key leaves
        // keyCode 65 and charCode 0.
        if (c >= 32 && c != 127) codes.charCode = c;
    }
    if (codes.charCode == 0) {
        switch (codes.keyCode) {
            case key::Enter:
            case key::Backspace:
            case key::Tab:
            case key::Escape:
                codes.charCode = codes.keyCode;
                break;
            case key::Delete:
                // Delete's key code is 46, which as a character is a full stop, so it can't be
                // copied like the four above.
                codes.charCode = 127;
                break;
            default:
                break;
        }
    }
    return codes;
}

}  // namespace vellane::stage

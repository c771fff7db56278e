#pragma once

#include <QString>

#include <cstdint>

namespace vellane::stage {

// The key codes that the application's code speaks. They are the layer's own
// numbers, never Qt's key codes passed through: letters are their upper-case
// ASCII codes, digits 48..57, F1..F12 112..123, and so on (see KeyCodes.cpp).
namespace key {
inline constexpr std::uint32_t Backspace = 8, Tab = 9, Enter = 13, Shift = 16, Control = 17, Alt = 18,
                               Escape = 27, Space = 32, PageUp = 33, PageDown = 34, End = 35, Home = 36,
                               Left = 37, Up = 38, Right = 39, Down = 40, Insert = 45, Delete = 46, A = 65,
                               Z = 90, F1 = 112, F12 = 123;
// The system's back key on touch devices.
inline constexpr std::uint32_t Back = 16777238;
}  // namespace key

struct KeyCodes {
    std::uint32_t keyCode = 0;   // 0: a key the application has no code for
    std::uint32_t charCode = 0;  // the character typed, 0 for none
};

// Translates a Qt key (Qt::Key), the text it typed and whether it came from
// the keypad into the application's codes.
KeyCodes translateKey(int qtKey, const QString& text, bool keypad);

}  // namespace vellane::stage

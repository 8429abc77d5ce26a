#pragma once
#include <Qt>

namespace plat {

// The characters a window's key handler sees for Enter (either key), Esc,
// Backspace and the space bar, as the toolkit's key preview and the editors'
// key-press signals deliver them.
inline constexpr char16_t kEnter = 13;
inline constexpr char16_t kEscape = 27;
inline constexpr char16_t kBackspace = 8;
inline constexpr char16_t kSpace = 32;

// The character a window's key handler sees for a key: kEscape, kEnter, else 0.
constexpr int KeyCharOf(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Escape: return kEscape;
    case Qt::Key_Return:
    case Qt::Key_Enter: return kEnter;
    default: return 0;
    }
}

} // namespace plat

#pragma once

#include <cstdint>

namespace yf {

// Keyboard keys the game and the window know, by their meaning rather than a platform code.
enum class Key : uint8_t {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Space, Return, Escape, Tab, Backspace,
    LeftArrow, RightArrow, UpArrow, DownArrow,
    LeftShift, RightShift, LeftControl, RightControl,
    Count
};

// A letter (either case), a digit, space, tab, return or escape; Key::None for anything else.
constexpr Key KeyFromChar(char c) {
    if (c >= 'a' && c <= 'z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'a'));
    if (c >= 'A' && c <= 'Z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'A'));
    if (c >= '0' && c <= '9') return static_cast<Key>(static_cast<int>(Key::Alpha0) + (c - '0'));
    switch (c) {
        case ' ': return Key::Space;
        case '\t': return Key::Tab;
        case '\n':
        case '\r': return Key::Return;
        case 27: return Key::Escape;
        default: return Key::None;
    }
}

}  // namespace yf

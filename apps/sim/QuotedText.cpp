/*
 * Makes text printable by copying whole UTF-8 sequences and escaping the other bytes one at a
 * time.
 */
#include "sim/QuotedText.h"

#include <cstdio>

namespace yf::app {

namespace {

// Length of the UTF-8 sequence starting at text[i], or 0 when the bytes there are not one.
size_t Utf8Length(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    // The lead byte's high bits give the length: 0xC3 masked with 0xE0 is 0xC0, so 2; a stray
    // continuation byte such as 0x80 gives 0.
    size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || i + n > text.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // Overlong forms and surrogates are not text either.
    if (n == 2 && c < 0xC2) return 0;
    if (n == 3 && ((c == 0xE0 && byte(i + 1) < 0xA0) || (c == 0xED && byte(i + 1) >= 0xA0))) return 0;
    if (n == 4 && ((c == 0xF0 && byte(i + 1) < 0x90) || c > 0xF4 || (c == 0xF4 && byte(i + 1) >= 0x90))) return 0;
    return n;
}

}  // namespace

std::string QuotedText(std::string_view text, size_t maxBytes) {
    std::string out;
    size_t i = 0;
    // The limit is tested only where a sequence starts, so a character is not cut in half: with a
    // limit of 200, a 4-byte one at byte 199 is still shown whole.
    for (; i < text.size() && i < maxBytes;) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t n = Utf8Length(text, i);
        if (n == 0 || (n == 1 && (c < 0x20 || c == 0x7F))) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
            ++i;
            continue;
        }
        out.append(text.substr(i, n));
        i += n;
    }
    if (i < text.size()) out += "... (" + std::to_string(text.size()) + " bytes in all)";
    return out;
}

}  // namespace yf::app

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace yf::app {

// User text as messages show it: valid UTF-8 stays as it is; control characters and bytes that
// are not UTF-8 become \xNN, so a message never carries raw bytes to a terminal. At most
// `maxBytes` of the text are shown, then "... (N bytes in all)".
std::string QuotedText(std::string_view text, size_t maxBytes = 200);

// Splits text into lines at "\n", "\r\n" or a lone "\r"; calls fn(line) for each, in order. Text
// after the last line end is a line of its own when it is not empty.
template <class Fn>
void ForEachLine(std::string_view text, Fn&& fn) {
    size_t pos = 0;
    while (true) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            if (pos < text.size()) fn(text.substr(pos));
            return;
        }
        fn(text.substr(pos, end - pos));
        pos = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
}

}  // namespace yf::app

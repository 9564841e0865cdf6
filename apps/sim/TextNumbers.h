#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

namespace yf::app {

// Whole text as a finite decimal number ("0.25", "90", "1e-3"); nullopt otherwise. Locale-free,
// so a script reads the same everywhere.
inline std::optional<double> ParseNumber(std::string_view text) {
    double v = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || ptr != end || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Whole text as an unsigned decimal integer; nullopt otherwise (signs included).
inline std::optional<uint64_t> ParseUnsigned(std::string_view text) {
    uint64_t v = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return v;
}

}  // namespace yf::app

#pragma once

#include <memory>
#include <string_view>

#include <nlohmann/json.hpp>

namespace yf::content {

// Parses plain JSON into the same document nlohmann::json::parse gives, without its lexer's
// per-character bookkeeping. Plain: ASCII only, no \u escapes, numbers that convert without
// overflow or underflow, nesting up to kMaxDepth. Anything else (malformed text included) gives
// null, and the caller parses the text the ordinary way, which also says what is wrong.
class QuickJsonParser {
public:
    static constexpr int kMaxDepth = 256;
    static std::unique_ptr<nlohmann::json> Parse(std::string_view text);

private:
    explicit QuickJsonParser(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}
    bool Value(nlohmann::json& out, int depth);
    bool Object(nlohmann::json& out, int depth);
    bool Array(nlohmann::json& out, int depth);
    bool String(std::string& out);
    bool Number(nlohmann::json& out);
    bool Word(std::string_view word);
    void SkipSpace();

    const char* p_;
    const char* end_;
};

}  // namespace yf::content

#pragma once

#include <memory>
#include <string_view>

#include <nlohmann/json.hpp>

namespace yf::content {

// Parses plain JSON into the same document Json::parse gives (nlohmann::json or ordered_json),
// without its lexer's per-character bookkeeping. Plain: ASCII only, no \u escapes, numbers that convert without
// overflow or underflow, nesting up to kMaxDepth. Anything else (malformed text included) gives
// null, and the caller parses the text the ordinary way, which also says what is wrong.
template <class Json>
class BasicQuickJsonParser {
public:
    static constexpr int kMaxDepth = 256;
    static std::unique_ptr<Json> Parse(std::string_view text);

private:
    explicit BasicQuickJsonParser(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}
    bool Value(Json& out, int depth);
    bool Object(Json& out, int depth);
    bool Array(Json& out, int depth);
    bool String(std::string& out);
    bool Number(Json& out);
    bool Word(std::string_view word);
    // After an object's member or an array's element: a comma (more follow), the closer, or neither.
    enum class Next { MORE, CLOSED, BAD };
    Next AfterElement(char closer);
    void SkipSpace();

    const char* p_;
    const char* end_;
};

extern template class BasicQuickJsonParser<nlohmann::json>;
extern template class BasicQuickJsonParser<nlohmann::ordered_json>;
using QuickJsonParser = BasicQuickJsonParser<nlohmann::json>;
using QuickOrderedJsonParser = BasicQuickJsonParser<nlohmann::ordered_json>;

}  // namespace yf::content

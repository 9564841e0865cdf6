/*
 * Parses JSON text in one forward walk by recursive descent, with p_ as the only moving state.
 * Parse starts Value, which picks a method by the first character; Object and Array call back into
 * Value and let AfterElement decide whether to go on. A false from one method goes straight up
 * through its callers, and Parse then drops the half-built document.
 */
#include "platform/content/QuickJsonParser.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <system_error>

namespace yf::content {

template <class Json>
std::unique_ptr<Json> BasicQuickJsonParser<Json>::Parse(std::string_view text) {
    BasicQuickJsonParser parser(text);
    auto doc = std::make_unique<Json>();
    parser.SkipSpace();
    if (!parser.Value(*doc, 0)) return nullptr;
    parser.SkipSpace();
    // Text left after the value makes the whole input fail: "1 2" parses the 1, then stops here.
    if (parser.p_ != parser.end_) return nullptr;
    return doc;
}

template <class Json>
void BasicQuickJsonParser<Json>::SkipSpace() {
    // The four characters JSON allows between tokens.
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
}

// Expects p_ on the value's first character, so callers skip spaces first. On success p_ stands
// just past the value.
template <class Json>
bool BasicQuickJsonParser<Json>::Value(Json& out, int depth) {
    if (p_ == end_) return false;
    switch (*p_) {
        // The document starts at depth 0 and each bracket adds one: in "[[1]]" the arrays get 1
        // and 2. Depth 256 still passes, 257 fails, which bounds the recursion.
        case '{': return Object(out, depth + 1);
        case '[': return Array(out, depth + 1);
        case '"': {
            std::string s;
            if (!String(s)) return false;
            out = std::move(s);
            return true;
        }
        case 't':
            out = true;
            return Word("true");
        case 'f':
            out = false;
            return Word("false");
        case 'n':
            out = nullptr;
            return Word("null");
        // Number also turns away characters that start no value, as it needs a digit or a minus
        // sign.
        default: return Number(out);
    }
}

template <class Json>
bool BasicQuickJsonParser<Json>::Word(std::string_view word) {
    // The length is compared first so that the view never reaches past end_. What follows the word
    // is left to the caller: in "nullx" the x fails there.
    if (static_cast<size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
    p_ += word.size();
    return true;
}

template <class Json>
bool BasicQuickJsonParser<Json>::Object(Json& out, int depth) {
    if (depth > kMaxDepth) return false;
    ++p_;  // '{'
    out = Json::object();
    auto& members = out.template get_ref<typename Json::object_t&>();
    SkipSpace();
    if (p_ != end_ && *p_ == '}') {
        ++p_;
        return true;
    }
    for (;;) {
        // A trailing comma fails here: after "{"a":1," the next character is the closing brace,
        // not a quote.
        if (p_ == end_ || *p_ != '"') return false;
        std::string key;
        if (!String(key)) return false;
        SkipSpace();
        if (p_ == end_ || *p_ != ':') return false;
        ++p_;
        SkipSpace();
        // A repeated key keeps its last value, as nlohmann's own parser does.
        if (!Value(members[std::move(key)], depth)) return false;
        if (const Next next = AfterElement('}'); next != Next::MORE) return next == Next::CLOSED;
    }
}

template <class Json>
bool BasicQuickJsonParser<Json>::Array(Json& out, int depth) {
    if (depth > kMaxDepth) return false;
    ++p_;  // '['
    out = Json::array();
    auto& elements = out.template get_ref<typename Json::array_t&>();
    SkipSpace();
    if (p_ != end_ && *p_ == ']') {
        ++p_;
        return true;
    }
    // Most arrays in content are vectors and colours: room for four takes one allocation.
    elements.reserve(4);
    for (;;) {
        // The element is parsed in place. Its reference is not used after Value returns, so the
        // next emplace_back may move the storage.
        if (!Value(elements.emplace_back(), depth)) return false;
        if (const Next next = AfterElement(']'); next != Next::MORE) return next == Next::CLOSED;
    }
}

// Skips the spaces on both sides of a comma, so after MORE p_ is on the next element or at the end
// of the text.
template <class Json>
typename BasicQuickJsonParser<Json>::Next BasicQuickJsonParser<Json>::AfterElement(char closer) {
    SkipSpace();
    if (p_ == end_) return Next::BAD;
    if (*p_ == closer) {
        ++p_;
        return Next::CLOSED;
    }
    if (*p_ != ',') return Next::BAD;
    ++p_;
    SkipSpace();
    return Next::MORE;
}

// Copies whole runs of plain characters and breaks only at escapes. For a\nb it appends "a", then
// a newline, then "b" from the run that starts after the escape.
template <class Json>
bool BasicQuickJsonParser<Json>::String(std::string& out) {
    ++p_;  // '"'
    const char* run = p_;
    for (;;) {
        if (p_ == end_) return false;
        const unsigned char c = static_cast<unsigned char>(*p_);
        if (c == '"') {
            out.append(run, p_);
            ++p_;
            return true;
        }
        // Control characters are malformed; other bytes and \u escapes are left to nlohmann,
        // which checks the UTF-8 and joins surrogate pairs.
        if (c < 0x20 || c >= 0x80) return false;
        if (c != '\\') {
            ++p_;
            continue;
        }
        // Flushes the text before the backslash; the escaped character is added separately below.
        out.append(run, p_);
        if (++p_ == end_) return false;
        switch (*p_) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            default: return false;
        }
        run = ++p_;
    }
}

template <class Json>
bool BasicQuickJsonParser<Json>::Number(Json& out) {
    // The grammar first, as JSON has it: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
    const char* begin = p_;
    const char* q = p_;
    auto digit = [&] { return q != end_ && *q >= '0' && *q <= '9'; };
    if (q != end_ && *q == '-') ++q;
    if (!digit()) return false;
    // A leading zero ends the whole part, so "01" reads as 0 and the caller then fails on the 1.
    if (*q == '0') {
        ++q;
    } else {
        while (digit()) ++q;
    }
    bool integer = true;
    if (q != end_ && *q == '.') {
        integer = false;
        ++q;
        if (!digit()) return false;
        while (digit()) ++q;
    }
    if (q != end_ && (*q == 'e' || *q == 'E')) {
        integer = false;
        ++q;
        if (q != end_ && (*q == '+' || *q == '-')) ++q;
        if (!digit()) return false;
        while (digit()) ++q;
    }
    // As nlohmann stores them: a whole number without sign unsigned, with one signed, anything
    // else a double. A conversion that overflows or underflows is left to it.
    if (integer && *begin != '-') {
        uint64_t u = 0;
        auto [at, ec] = std::from_chars(begin, q, u);
        if (ec != std::errc() || at != q) return false;
        out = u;
    } else if (integer) {
        int64_t i = 0;
        auto [at, ec] = std::from_chars(begin, q, i);
        if (ec != std::errc() || at != q) return false;
        out = i;
    } else {
        double d = 0;
        auto [at, ec] = std::from_chars(begin, q, d);
        if (ec != std::errc() || at != q) return false;
        out = d;
    }
    // p_ moves only after a successful conversion; until then q does the scanning.
    p_ = q;
    return true;
}

// The method bodies are visible only here and the header declares these two instances extern, so
// another Json type needs its own line.
template class BasicQuickJsonParser<nlohmann::json>;
template class BasicQuickJsonParser<nlohmann::ordered_json>;

}  // namespace yf::content
